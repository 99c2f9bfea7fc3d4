// End to end: the built `tolvik --serve` on a fixture project, spoken to
// over real TCP connections.
#include <sys/stat.h>
#include <sys/time.h>

#include "server_process.h"

namespace tolvik::serve_test {
namespace {

// Each test gets its own server process, started in SetUp, so files that one test writes or edits
// do not depend on the order of tests. A failed start is an ASSERT and skips the test body.
class Serve : public ::testing::Test {
 protected:
  ServerProcess server;
  void SetUp() override { ASSERT_TRUE(server.start()); }
  std::string file(const std::string& rel) const { return readAll(server.root + "/" + rel); }
  // Parent directories are created first because ofstream does not make them. The temporary stream
  // closes at the end of its statement, so the bytes are in the file before the next request goes
  // out.
  void write(const std::string& rel, const std::string& text) const {
    stdfs::create_directories(stdfs::path(server.root + "/" + rel).parent_path());
    std::ofstream(server.root + "/" + rel, std::ios::binary) << text;
  }
};

TEST_F(Serve, PublicDirectory) {
  struct Case {
    std::string target, body, type;
  };
  // The targets cover the index page, a name without its extension, a directory with and without
  // the final slash, and a percent-encoded space.
  for (const Case& c : std::vector<Case>{
           {"/", file("public/index.html"), "text/html;charset=utf-8"},
           {"/about", "about\n", "text/html;charset=utf-8"},
           {"/docs/", "docs\n", "text/html;charset=utf-8"},
           {"/docs", "docs\n", "text/html;charset=utf-8"},
           {"/my%20file.txt", "space\n", "text/plain"},
       }) {
    Response r = request(get(c.target));
    EXPECT_EQ(r.status_line, "HTTP/1.1 200 OK\r\n") << c.target;
    EXPECT_EQ(r.body, c.body) << c.target;
    EXPECT_EQ(r.header("Content-Type"), c.type) << c.target;
    EXPECT_EQ(r.header("Content-Length"), std::to_string(c.body.size())) << c.target;
    if (c.type.starts_with("text/html")) {
      // HTML is marked no-cache and carries no tag, unlike the image in the next test, which can
      // be revalidated.
      EXPECT_EQ(r.header("Cache-Control"), "no-cache") << c.target;
      EXPECT_FALSE(r.has("ETag")) << c.target;
    }
  }
  // An extension means only that file is tried.
  EXPECT_EQ(request(get("/about.x")).raw, "HTTP/1.1 404 UH\r\n\r\n");
  // The log comes from another process and may trail the response, hence the wait instead of an
  // immediate comparison.
  EXPECT_TRUE(server.waitForOut("200 \u2013 GET /about as text/html;charset=utf-8\n"));
  EXPECT_TRUE(server.waitForOut("404 \u2013 GET /about.x as application/octet-stream\n"));
}

TEST_F(Serve, ImageBytesTagsAndHead) {
  std::string png = file("public/logo.png");
  Response r = request(get("/logo.png"));
  ASSERT_EQ(r.status_line, "HTTP/1.1 200 OK\r\n");
  std::string tag = r.header("ETag");
  ASSERT_TRUE(tag.starts_with("W/")) << tag;
  // The search starts at 2 to step over "W/"; the rest must be uppercase hexadecimal digits,
  // without quotes.
  EXPECT_EQ(tag.find_first_not_of("0123456789ABCDEF", 2), std::string::npos) << tag;
  // Comparing the raw bytes also fixes the header order and the absence of further headers.
  EXPECT_EQ(r.raw, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: keep-alive\r\nETag: " + tag +
                       "\r\nContent-Length: 10\r\n\r\n" + png);

  Response again = request(get("/logo.png", "GET", "If-None-Match: " + tag + "\r\n"));
  // The 304 repeats the type and the tag but has neither a Content-Length nor a body.
  EXPECT_EQ(again.raw, "HTTP/1.1 304 =>\r\nContent-Type: image/png\r\nConnection: keep-alive\r\nETag: " + tag + "\r\n\r\n");

  Response head = request(get("/logo.png", "HEAD"));
  // HEAD must give exactly the GET head, including the Content-Length of the body it leaves out.
  EXPECT_EQ(head.raw, r.raw.substr(0, r.raw.size() - png.size()));

  // Without keep-alive the header is left out; the connection closes anyway.
  Response close = request(get("/logo.png", "GET", "Connection: close\r\n"));
  EXPECT_FALSE(close.has("Connection"));
  EXPECT_EQ(close.body, png);

  // The same size with new bytes and a new time: a new tag, never a 304.
  write("public/logo.png", std::string("\x89PNG\r\n\x1a\n\x01\x02", 10));
  // Setting the time explicitly makes the edit visible even if the file system's clock is too
  // coarse to tell the two writes apart. The size stays at 10 bytes, so it cannot account for a
  // new tag.
  timeval later[2] = {{2000000000, 0}, {2000000000, 0}};
  ASSERT_EQ(utimes((server.root + "/public/logo.png").c_str(), later), 0);
  Response edited = request(get("/logo.png", "GET", "If-None-Match: " + tag + "\r\n"));
  EXPECT_EQ(edited.status_line, "HTTP/1.1 200 OK\r\n");
  EXPECT_NE(edited.header("ETag"), tag);
  EXPECT_TRUE(server.waitForOut("304 \u2013 GET /logo.png as image/png\n"));
}

TEST_F(Serve, RuntimeModule) {
  // The expected body is read from the source tree, so the comparison follows edits to the
  // runtime, provided the server was built from the same file.
  std::string runtime = readAll(std::string(TOLVIK_SOURCE_DIR) + "/src/bundler/runtime.embed.js");
  Response versioned = request(get("/__runtime.js?v=6c20b700cd52b930"));
  EXPECT_EQ(versioned.status_line, "HTTP/1.1 200 OK\r\n");
  EXPECT_EQ(versioned.body, runtime);
  EXPECT_EQ(versioned.header("Content-Type"), "text/javascript;charset=utf-8");
  EXPECT_EQ(versioned.header("Cache-Control"), "public, immutable, max-age=31556952");
  // Either query, v or dev, makes the response immutable. The plain URL below gets no
  // Cache-Control and relies on its tag.
  EXPECT_EQ(request(get("/__runtime.js?dev=1")).header("Cache-Control"), "public, immutable, max-age=31556952");
  Response plain = request(get("/__runtime.js"));
  EXPECT_EQ(plain.body, runtime);
  EXPECT_FALSE(plain.has("Cache-Control"));
  Response cached = request(get("/__runtime.js", "GET", "If-None-Match: " + plain.header("ETag") + "\r\n"));
  EXPECT_EQ(cached.status_line, "HTTP/1.1 304 =>\r\n");
  EXPECT_EQ(cached.body, "");
}

TEST_F(Serve, SourcesAreTranspiledOnRequest) {
  Response app = request(get("/src/App.tsx"));
  ASSERT_EQ(app.status_line, "HTTP/1.1 200 OK\r\n");
  EXPECT_EQ(app.header("Content-Type"), "text/javascript;charset=utf-8");
  EXPECT_EQ(app.header("Content-Length"), std::to_string(app.body.size()));
  // Import paths a browser can follow, packages with their version.
  EXPECT_NE(app.body.find("from \"/src/helper.ts\""), std::string::npos) << app.body;
  EXPECT_NE(app.body.find("from \"/src/data.json\""), std::string::npos) << app.body;
  EXPECT_NE(app.body.find("from \"/node_modules/@scope/pkg/index.js?v=2.0.0\""), std::string::npos) << app.body;
  // Type syntax must be gone from the output, since a browser cannot run it.
  EXPECT_EQ(app.body.find("interface"), std::string::npos) << app.body;
  EXPECT_EQ(app.body.find(": Props"), std::string::npos) << app.body;

  Response again = request(get("/src/App.tsx", "GET", "If-None-Match: " + app.header("ETag") + "\r\n"));
  EXPECT_EQ(again.status_line, "HTTP/1.1 304 =>\r\n");
  Response head = request(get("/src/App.tsx", "HEAD"));
  EXPECT_EQ(head.raw, app.raw.substr(0, app.raw.size() - app.body.size()));

  // A plain file of a scoped package imports its sibling with the version.
  Response pkg = request(get("/node_modules/@scope/pkg/index.js"));
  EXPECT_NE(pkg.body.find("from \"/node_modules/@scope/pkg/util.js?v=2.0.0\""), std::string::npos) << pkg.body;

  Response json = request(get("/src/data.json"));
  EXPECT_EQ(json.header("Content-Type"), "text/javascript;charset=utf-8");
  // JSON is sent as a JavaScript module, so that an import of it works in the browser.
  EXPECT_TRUE(json.body.starts_with("export default {")) << json.body;

  Response css = request(get("/src/style.css"));
  EXPECT_EQ(css.header("Content-Type"), "text/css;charset=utf-8");
  // The stylesheet must arrive byte for byte as it is on disk.
  EXPECT_EQ(css.body, file("src/style.css"));

  // An extension-less path resolves like an import.
  EXPECT_EQ(request(get("/src/helper")).header("Content-Type"), "text/javascript;charset=utf-8");
  EXPECT_TRUE(server.waitForOut("200 \u2013 GET /src/App.tsx as text/javascript;charset=utf-8\n"));
  EXPECT_TRUE(server.waitForOut("304 \u2013 GET /src/App.tsx as text/javascript;charset=utf-8\n"));
  EXPECT_TRUE(server.waitForOut("200 \u2013 HEAD /src/App.tsx as text/javascript;charset=utf-8\n"));
  // Checked after the waits above, when those requests have been logged, so that messages they
  // caused have had time to appear.
  EXPECT_EQ(server.err(), "");
}

TEST_F(Serve, MessagesGoToTheTerminal) {
  // A syntax error: nothing is sent, the messages are printed.
  EXPECT_EQ(request(get("/src/bad.tsx")).raw, "");
  // The newline directly after the path tells this log line from the usual form, which continues
  // with "as" and a type.
  EXPECT_TRUE(server.waitForOut("GET /src/bad.tsx\n"));
  EXPECT_TRUE(server.waitForErr("\n\nerror: "));
  EXPECT_TRUE(server.waitForErr("export const broken = (;\n"));

  // An import that does not resolve: the file is served with it as written.
  Response r = request(get("/src/unresolved.js"));
  EXPECT_EQ(r.status_line, "HTTP/1.1 200 OK\r\n");
  // The import path stays relative here, whereas resolved ones are rewritten to start at the root.
  EXPECT_NE(r.body.find("\"./missing\""), std::string::npos) << r.body;
  EXPECT_TRUE(server.waitForOut("GET /src/unresolved.js\n"));
  EXPECT_TRUE(server.waitForErr("error: Could not resolve: \"./missing\"\n"));
  EXPECT_EQ(r.body.find("Could not resolve"), std::string::npos);
}

TEST_F(Serve, RefusedRequests) {
  EXPECT_EQ(request(get("/x", "POST")).raw, "HTTP/1.1 404 UH\r\n\r\n");
  EXPECT_TRUE(server.waitForOut("404 \u2013 POST /x as application/octet-stream\n"));

  // Method names are case-sensitive: "Get" is not GET, and the connection ends without a single
  // byte of response.
  EXPECT_EQ(request(get("/", "Get")).raw, "");
  EXPECT_TRUE(server.waitForErr("FAIL [Get] - /: InvalidMethod\n"));

  std::string many = "GET / HTTP/1.1\r\n";
  // These lines are short, so it is the number of headers that gets the request refused; the next
  // case has one header that is too long.
  for (int i = 0; i < 101; i++) many += "X-H" + std::to_string(i) + ": v\r\n";
  EXPECT_EQ(request(many + "\r\n").raw, "HTTP/1.1 400 UH\r\n\r\n\r\n");
  EXPECT_TRUE(server.waitForErr("ERR: BadRequest\n"));

  EXPECT_EQ(request("GET / HTTP/1.1\r\nX-Big: " + std::string(40000, 'a') + "\r\n\r\n").raw,
            "HTTP/1.1 400 UH\r\n\r\n\r\n");
  EXPECT_TRUE(server.waitForErr("ERR: ShortRead\n"));

  EXPECT_EQ(request("\x01\x02 nonsense\r\n\r\n").raw, "HTTP/1.1 400 UH\r\n\r\n\r\n");

  // Two requests on one connection: only the first is answered.
  Response two = request(get("/about") + get("/docs/"));
  // The exact match leaves no room for the second response, whose body would be "docs\n".
  EXPECT_EQ(two.body, "about\n");
}

// The request is sent by hand so that a pause can fall in the middle of the word "Host". Without
// the pause, both pieces could reach the server in a single read and the test would prove nothing.
TEST_F(Serve, AHeadInTwoPiecesIsOneRequest) {
  Client c;
  ASSERT_TRUE(c.connected());
  c.send("GET /about HTTP/1.1\r\nHo");
  std::this_thread::sleep_for(300ms);
  c.send("st: localhost\r\n\r\n");
  Response r = parseResponse(c.receiveAll());
  EXPECT_EQ(r.status_line, "HTTP/1.1 200 OK\r\n");
  EXPECT_EQ(r.body, "about\n");
}

// The silent client connects first and sends nothing, so it is already waiting when the real
// request arrives. That request may be delayed but must finish within 9 seconds, and the silent
// connection must then be answered with a 400.
TEST_F(Serve, ASilentClientDoesNotHoldTheServer) {
  Client silent;
  ASSERT_TRUE(silent.connected());
  auto started = std::chrono::steady_clock::now();
  Response next = request(get("/about"));
  EXPECT_EQ(next.body, "about\n");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 9s);
  EXPECT_EQ(silent.receiveAll(1s), "HTTP/1.1 400 UH\r\n\r\n\r\n");
}

TEST_F(Serve, PathsStayInsideTheProject) {
  struct Case {
    std::string target, raw_or_body;
  };
  for (const Case& c : std::vector<Case>{
           {"/../../etc/passwd", "HTTP/1.1 404 UH\r\n\r\n"},
           {"/%2e%2e/%2e%2e/etc/passwd", "HTTP/1.1 404 UH\r\n\r\n"},
           {"/.env", "HTTP/1.1 404 UH\r\n\r\n"},
           {"/public/.env", "HTTP/1.1 404 UH\r\n\r\n"},
           {"/src/..%2F..%2Fx", "HTTP/1.1 404 UH\r\n\r\n"},
           {"/a%zz", "HTTP/1.1 404 UH\r\n\r\n"},
           {"/" + std::string(2000, 'a'), "HTTP/1.1 404 UH\r\n\r\n"},
       }) {
    // Comparing the raw response shows that these targets get the same bare 404 as an ordinary
    // unknown path, with nothing about the reason.
    EXPECT_EQ(request(get(c.target)).raw, c.raw_or_body) << c.target;
  }
  // Here the dot segments, plain or encoded, must lead to the project's own x. Climbing above the
  // root has no effect, and the doubled slash counts as one.
  for (std::string target : {"//x", "/../../x", "/%2e%2e/x", "/src/../x"}) {
    EXPECT_EQ(request(get(target)).body, "top x\n") << target;
  }
  // None of the targets above, including the malformed escape and the 2000-byte name, may end the
  // process.
  EXPECT_TRUE(server.running());
}

TEST_F(Serve, AFifoInThePublicDirectory) {
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here. The
  // later request for /about shows that the server did not get stuck on it.
  ASSERT_EQ(mkfifo((server.root + "/public/pipe").c_str(), 0644), 0);
  EXPECT_EQ(request(get("/pipe")).raw, "");
  EXPECT_TRUE(server.waitForErr("FAIL [GET] - /pipe: NotFile\n"));
  EXPECT_EQ(request(get("/about")).body, "about\n");
}

TEST_F(Serve, FilesCreatedWhileServingAreFound) {
  // Asking before the files exist matters: a lookup that remembered its failures, or the absent
  // src/fresh directory, would keep answering 404 after the writes.
  EXPECT_EQ(request(get("/src/later.ts")).raw, "HTTP/1.1 404 UH\r\n\r\n");
  EXPECT_EQ(request(get("/src/fresh/mod.ts")).raw, "HTTP/1.1 404 UH\r\n\r\n");
  EXPECT_EQ(request(get("/new.html")).raw, "HTTP/1.1 404 UH\r\n\r\n");
  write("src/later.ts", "export const later: number = 1;\n");
  write("src/fresh/mod.ts", "export const fresh: number = 2;\n");
  write("public/new.html", "new\n");
  // The ": number" annotation is gone, so the new file was transpiled and not just found.
  EXPECT_NE(request(get("/src/later.ts")).body.find("export const later = 1;"), std::string::npos);
  EXPECT_NE(request(get("/src/fresh/mod.ts")).body.find("export const fresh = 2;"), std::string::npos);
  EXPECT_EQ(request(get("/new.html")).body, "new\n");
}

TEST_F(Serve, ASecondServerOnThePortFails) {
  // The fixture's server already holds the port. The second process must exit with 1 and a single
  // error line, and the first must go on answering.
  EXPECT_EQ(server.run({"--serve", "src/App.tsx"}), 1);
  EXPECT_EQ(server.err("second"), "error: AddressInUse\n");
  EXPECT_EQ(request(get("/about")).body, "about\n");
}

}  // namespace
}  // namespace tolvik::serve_test
