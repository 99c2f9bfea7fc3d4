# Shared by the browser tests: a fixture project with its npm packages, a
# small static file server and a headless Chromium that prints the page.
# Source it; a test exits with 77 (skipped) when a tool or the npm registry
# is missing.

browser_skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}

browser_require_tools() {
  command -v node >/dev/null || browser_skip "node is not installed"
  command -v npm >/dev/null || browser_skip "npm is not installed"
  browser_chromium=$(command -v chromium || command -v chromium-browser || true)
  [ -n "$browser_chromium" ] || browser_skip "chromium is not installed"
}

# browser_fixture FIXTURE_DIR DEST CACHE_DIR: copies the fixture to DEST
# with its package.json dependencies installed. The install is kept in
# CACHE_DIR under the hash of the package.json, so the registry is asked
# once per set of versions.
browser_fixture() {
  local fixture=$1 dest=$2 cache=$3
  local key
  key=$(sha256sum "$fixture/package.json" | cut -c1-16)
  local installed="$cache/npm-$key"
  if [ ! -d "$installed/node_modules" ]; then
    rm -rf "$installed.tmp"
    mkdir -p "$installed.tmp"
    cp "$fixture/package.json" "$installed.tmp/"
    (cd "$installed.tmp" && npm install --no-audit --no-fund --ignore-scripts --loglevel=error >npm.log 2>&1) ||
      browser_skip "npm install failed (no registry?): $(tail -3 "$installed.tmp/npm.log")"
    rm -rf "$installed"
    mv "$installed.tmp" "$installed"
  fi
  mkdir -p "$dest"
  cp -R "$fixture/." "$dest/"
  cp -R "$installed/node_modules" "$dest/"
}

# browser_serve_static ROOT: serves ROOT on a free port of 127.0.0.1, script
# files (.js .mjs .jsx .ts .tsx) as text/javascript; sets browser_port and
# browser_server_pid.
browser_serve_static() {
  local root=$1 portfile
  portfile=$(mktemp)
  node - "$root" >"$portfile" <<'JS' &
const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");
const root = path.resolve(process.argv[2]);
const types = {
  ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".jsx": "text/javascript",
  ".ts": "text/javascript", ".tsx": "text/javascript", ".json": "application/json", ".css": "text/css",
};
const server = http.createServer((req, res) => {
  const file = path.join(root, decodeURIComponent(new URL(req.url, "http://localhost").pathname));
  const inside = file === root || file.startsWith(root + path.sep);
  if (!inside || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { "content-type": types[path.extname(file)] || "application/octet-stream" });
  fs.createReadStream(file).pipe(res);
});
server.listen(0, "127.0.0.1", () => console.log(server.address().port));
JS
  browser_server_pid=$!
  for _ in $(seq 100); do
    [ -s "$portfile" ] && break
    sleep 0.1
  done
  browser_port=$(cat "$portfile")
  rm -f "$portfile"
  [ -n "$browser_port" ] || { echo "the static server did not start" >&2; return 1; }
}

# browser_dump_dom URL: the page's DOM after its scripts ran, on stdout.
browser_dump_dom() {
  local profile sandbox=()
  profile=$(mktemp -d)
  # Chromium refuses to run as root inside its sandbox.
  [ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
  timeout 120 "$browser_chromium" --headless --dump-dom --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync "${sandbox[@]}" \
    --user-data-dir="$profile" --virtual-time-budget=10000 "$1" 2>"$profile.log"
  local status=$?
  [ $status = 0 ] || tail -20 "$profile.log" >&2
  rm -rf "$profile" "$profile.log"
  return $status
}
