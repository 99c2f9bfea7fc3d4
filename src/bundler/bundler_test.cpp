/*
 * Checks the path from an entry point as typed to an item in the resolve queue: its text is
 * normalised against the top-level directory, resolved, and queued once under its absolute path.
 * The first two cases work on real files through a test project. The last drives the ring buffer
 * alone, with made-up paths.
 */
#include "bundler/bundler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "bundler/test_project.h"

namespace tolvik::bundler {
namespace {

using testing::TestProject;

TEST(Bundler, EntryPointsAreNormalisedAgainstTheTopLevelDirectory) {
  TestProject p;
  p.file("app/src/app.tsx", "");
  p.file("lib/x.js", "");
  // The top-level directory is app, not the project's root, so lib/x.js exists but lies outside
  // it.
  auto facade = fs::FileSystem::create(p.at("app"));
  ASSERT_TRUE(facade.ok());
  logger::Log log;
  api::TransformOptions opts;
  std::string cwd = p.at("app");
  opts.absolute_working_dir = cwd;
  auto b = NewBundler::initWithFs(**facade, log, opts, true);
  ASSERT_TRUE(b.ok());
  struct Case {
    std::string entry;
    std::string expected;
  };
  // Different spellings of one existing file give one text, and a file outside still gets the "./"
  // prefix. Names with no file behind them come back untouched.
  const Case cases[] = {
      {"src/app.tsx", "./src/app.tsx"},
      {"./src/app.tsx", "./src/app.tsx"},
      {"src/../src/app.tsx", "./src/app.tsx"},
      {p.at("app/src/app.tsx"), "./src/app.tsx"},
      {"../lib/x.js", "./../lib/x.js"},
      {"nothere.js", "nothere.js"},
      {"src/nothere.js", "src/nothere.js"},
  };
  for (const Case& c : cases) EXPECT_EQ((*b)->normalizeEntryPointPath(c.entry), c.expected) << c.entry;
}

TEST(Bundler, EntryPointsAreQueuedOnceAndFailuresReported) {
  TestProject p;
  p.file("src/a.js", "");
  p.file("src/b.js", "");
  // Five entries, but src/a.js appears three times in two spellings, so two items and one failure
  // are expected.
  std::vector<std::string_view> entries = {"src/a.js", "./src/a.js", "missing.js", "src/b.js", "src/a.js"};
  api::TransformOptions opts;
  opts.entry_points = entries;
  opts.resolve = api::ResolveMode::dev;
  auto b = p.bundler(opts);
  ASSERT_TRUE(b);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  b->enqueueEntryPoints(fds[1]);
  // With the write end closed, read() returns 0 instead of blocking if nothing was printed.
  close(fds[1]);
  char buf[512];
  ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  EXPECT_EQ(std::string(buf, n > 0 ? size_t(n) : 0), "Error resolving \"missing.js\": ModuleNotFound\n");
  ASSERT_EQ(b->resolve_queue.count(), 2u);
  // Entry points are keyed by their absolute path.
  EXPECT_TRUE(b->resolve_results->contains(p.at("src/a.js")));
  EXPECT_EQ(b->resolve_queue.readItem().path_pair.primary.text, p.at("src/a.js"));
  EXPECT_EQ(b->resolve_queue.readItem().path_pair.primary.text, p.at("src/b.js"));
}

TEST(ResolveQueue, FirstInFirstOutAcrossGrowthAndWrapAround) {
  ResolveQueue q;
  std::vector<std::string> names;
  for (int i = 0; i < 100; i++) names.push_back("/f" + std::to_string(i));
  size_t next_in = 0, next_out = 0;
  auto push = [&] {
    resolver::Result r;
    r.path_pair.primary = fs::Path::init(names[next_in++]);
    q.writeItem(r);
  };
  // Interleave so that the head moves before the buffer grows.
  for (int round = 0; round < 20; round++) {
    // Each round adds four and takes two. After three rounds the head is at slot 6 of 8 with six
    // items, wrapped round the end; the fourth round then grows the buffer to 16.
    for (int i = 0; i < 4; i++) push();
    for (int i = 0; i < 2; i++) EXPECT_EQ(q.readItem().path_pair.primary.text, names[next_out++]);
    size_t cap = q.capacity();
    // The queue wraps its indexes with capacity - 1 as a mask, which works only for powers of two:
    // 8 & 7 is 0, but 12 & 11 is 8.
    EXPECT_EQ(cap & (cap - 1), 0u) << cap;
  }
  while (!q.empty()) EXPECT_EQ(q.readItem().path_pair.primary.text, names[next_out++]);
  EXPECT_EQ(next_out, next_in);
}

}  // namespace
}  // namespace tolvik::bundler
