// Printing into a descriptor streams the output in chunks: the bytes, the
// count and the failures must be those of printing the whole file at once.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "js_parser/parser_test_support.h"
#include "js_printer/js_printer.h"

namespace tolvik::js_printer {
namespace {

// Statements whose spacing depends on the bytes printed just before (a
// name after a keyword or a name, a sign after a sign, "<!--", a regular
// expression before "in"), with names of growing length so that chunk ends
// fall on every kind of byte.
std::string largeSource() {
  std::string text;
  for (int i = 0; text.size() < 400 * 1024; i++) {
    std::string name = "v" + std::string(static_cast<size_t>(i % 7), 'x') + std::to_string(i);
    text += name + " = typeof a in b instanceof c;\n";
    text += "if (" + name + " < !--e) f = /re/g in g - -h + +k;\n";
    text += "new " + name + ", void " + name + ", delete " + name + ".p;\n";
  }
  return text;
}

struct Printed {
  std::string bytes;
  Result<size_t> result = Error::None;
};

class StreamedPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = js_parser::testing::parseFile<false, false>(largeSource());
    ASSERT_EQ(file_->error, Error::None) << file_->messages();
    part_.stmts = file_->stmts;
    map_ = js_ast::Symbol::Map::initList(std::span<js_ast::Symbol>(file_->parser->symbols), file_->parser->namespace_aliases);
  }
  void TearDown() override { js_ast::resetStores(); }

  Tree tree() const { return Tree{std::span<const js_ast::Part>(&part_, 1), *file_->parser->import_records}; }

  std::string whole() {
    Buffer buffer;
    Writer writer(&buffer);
    EXPECT_TRUE(printInto(writer, tree(), map_, file_->source, Options{}, false).ok());
    return std::string(buffer.view());
  }

  Printed toDescriptor(int fd, bool common_js) {
    Printed out;
    FileWriterInternal ctx = FileWriterInternal::init(fd);
    out.result = common_js ? printCommonJS(ctx, tree(), map_, file_->source, Options{})
                           : printAst(ctx, tree(), map_, file_->source, Options{});
    off_t size = ::lseek(fd, 0, SEEK_END);
    if (size > 0) {
      out.bytes.resize(static_cast<size_t>(size));
      EXPECT_EQ(::pread(fd, out.bytes.data(), out.bytes.size(), 0), size);
    }
    return out;
  }

  decltype(js_parser::testing::parseFile<false, false>("")) file_;
  js_ast::Part part_;
  js_ast::Symbol::Map map_;
};

TEST_F(StreamedPrint, BytesAndCountEqualThoseOfTheWholeBuffer) {
  std::string expected = whole();
  ASSERT_GT(expected.size(), 4u * 64 * 1024);
  for (bool common_js : {false, true}) {
    int fd = ::memfd_create("printed", 0);
    ASSERT_GE(fd, 0);
    Printed printed = toDescriptor(fd, common_js);
    ::close(fd);
    std::string want = common_js ? expected + "\n\n" : expected;
    ASSERT_TRUE(printed.result.ok()) << common_js;
    EXPECT_EQ(printed.result.value(), want.size());
    EXPECT_TRUE(printed.bytes == want) << "streamed output differs (common_js " << common_js << ")";
  }
}

TEST_F(StreamedPrint, AFailedWriteIsTheDescriptorsErrorAsWithoutStreaming) {
  // A descriptor open for reading only: the first chunk cannot be written.
  int fd = ::memfd_create("printed", 0);
  ASSERT_GE(fd, 0);
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  int read_only = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(read_only, 0);
  Printed printed = toDescriptor(read_only, false);
  ::close(read_only);
  ::close(fd);
  ASSERT_FALSE(printed.result.ok());
  EXPECT_EQ(printed.result.error(), errorFromErrno(EBADF));
}

}  // namespace
}  // namespace tolvik::js_printer
