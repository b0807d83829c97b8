// The same input gives byte-identical output: twice in one process, and in a
// second process started afresh, with an address layout of its own (so that
// nothing may depend on where things sit in memory).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/sample_runs.hpp"

namespace marrow {
namespace {

constexpr const char* CHILD_VARIABLE = "MARROW_DETERMINISM_CHILD";

// Every sample's reply, each preceded by its length.
std::string all_replies() {
  std::string out;
  for (const std::string& records : testing::sample_records()) {
    const std::string reply = testing::reply_of(records);
    out += std::to_string(reply.size()) + "\n" + reply;
  }
  return out;
}

// Started with CHILD_VARIABLE set, this binary writes all_replies() to its
// standard output and exits before any test runs.
const bool child_done = [] {
  if (std::getenv(CHILD_VARIABLE) == nullptr) return false;
  const std::string replies = all_replies();
  std::fwrite(replies.data(), 1, replies.size(), stdout);
  std::fflush(stdout);
  _exit(0);
}();

// This test binary, as a path the shell can run (in the shell, /proc/self
// would be the shell).
std::string own_path() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::string replies_of_new_process() {
  const std::string command = std::string(CHILD_VARIABLE) + "=1 '" + own_path() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  return status == 0 ? out : "the child failed with status " + std::to_string(status);
}

TEST(Determinism, TwoRunsInOneProcessAgree) {
  const std::vector<std::string> records = testing::sample_records();
  for (size_t i = 0; i < records.size(); ++i) {
    ASSERT_FALSE(records[i].empty()) << "sample " << i << " does not lex";
    const std::string first = testing::reply_of(records[i]);
    const std::string second = testing::reply_of(records[i]);
    EXPECT_TRUE(first == second) << "sample " << i;
    EXPECT_EQ(first.substr(0, 2), "0:") << "sample " << i;
  }
}

TEST(Determinism, AFreshProcessAgrees) {
  const std::string here = all_replies();
  const std::string there = replies_of_new_process();
  ASSERT_GT(here.size(), 1000u);
  EXPECT_TRUE(here == there) << "the replies differ; the child wrote " << there.size()
                             << " bytes: " << there.substr(0, 200);
}

}  // namespace
}  // namespace marrow
