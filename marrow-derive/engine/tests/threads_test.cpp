// Expansions on many threads at once give what they give one at a time: the
// engine keeps no state between calls, and the tables it shares (lexed
// templates, the scanner's states) are only read once built. scripts/sanitize
// runs this suite under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/sample_runs.hpp"

namespace marrow {
namespace {

constexpr size_t THREADS = 16;
constexpr size_t ROUNDS = 4;

// A bigger input besides the samples, so that threads overlap for longer.
std::string many_variants() {
  std::string text = "pub enum Many<T> {";
  for (int i = 0; i < 200; ++i) {
    const std::string n = std::to_string(i);
    text += " #[error(\"v" + n + " {0} {value}\")] V" + n + "(T, #[source] std::io::Error),";
  }
  return text + " }";
}

TEST(Threads, ConcurrentExpansionsMatchSerialOnes) {
  std::vector<std::string> inputs = testing::sample_records();
  {
    const std::string text = many_variants();
    source::SourceMap text_map(text);
    Result<lex::TokenStream> tokens = source::lex(text, &text_map);
    ASSERT_TRUE(tokens);
    inputs.push_back(testing::input_records(*tokens, text_map.span_count()));
  }
  // Each thread starts at another input, so that different inputs (and the
  // first use of each template) meet on different threads at once.
  std::atomic<bool> go{false};
  std::vector<std::vector<std::string>> seen(THREADS);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (size_t round = 0; round < ROUNDS; ++round) {
        for (size_t k = 0; k < inputs.size(); ++k) {
          seen[t].push_back(testing::reply_of(inputs[(t + k) % inputs.size()]));
        }
      }
    });
  }
  go.store(true);
  for (std::thread& th : threads) th.join();

  std::vector<std::string> serial;
  for (const std::string& records : inputs) serial.push_back(testing::reply_of(records));
  for (size_t t = 0; t < THREADS; ++t) {
    ASSERT_EQ(seen[t].size(), ROUNDS * inputs.size());
    for (size_t j = 0; j < seen[t].size(); ++j) {
      const size_t input = (t + j % inputs.size()) % inputs.size();
      EXPECT_TRUE(seen[t][j] == serial[input]) << "thread " << t << ", input " << input;
    }
  }
}

}  // namespace
}  // namespace marrow
