// Allocation failure, with the engine built without exceptions. This binary
// replaces the nothrow operator new, where base/alloc.cpp takes its memory,
// with one that refuses any request above an allocation limit (as the
// output-size tests give a stream a small limit instead of gigabytes of
// output), or every request once a number of them has been met. The checked
// requests (try_reserve, try_resize) must then report the failure and leave
// their owner as it was, and the entry must answer "out of memory" for the
// buffers it sizes by the input and the output; every other request must end
// the process rather than go on with memory it does not have.
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "base/box.hpp"
#include "base/message_store.hpp"
#include "base/result.hpp"
#include "base/text.hpp"
#include "base/vec.hpp"
#include "entry/lib.hpp"
#include "entry/wire.hpp"
#include "support/entry_support.hpp"
#include "support/test_support.hpp"
#include "support/text_print.hpp"

namespace {

// Requests of more bytes than this fail (once `unlimited_left` requests have
// been met whatever their size), and so does every request once
// `requests_left` have been met. The standard library's own (throwing)
// operator new, which the tests and GoogleTest use, is not limited.
size_t limit = SIZE_MAX;
size_t requests_left = SIZE_MAX;
size_t unlimited_left = 0;

// Every request, met or not, in order: the tests learn from an unlimited run
// which request is the one they mean to refuse.
constexpr size_t RECORDED = 1 << 16;
size_t request_sizes[RECORDED];
size_t requests_made = 0;

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (requests_made < RECORDED) request_sizes[requests_made] = size;
  ++requests_made;
  const bool unlimited = unlimited_left != 0;
  if (unlimited) --unlimited_left;
  if ((size > limit && !unlimited) || requests_left == 0) return nullptr;
  if (requests_left != SIZE_MAX) --requests_left;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace marrow {
namespace {

// Sets the limits for one scope: the most bytes a request may ask for after
// the first `unlimited` requests, and how many requests are met.
struct Limit {
  explicit Limit(size_t bytes, size_t requests = SIZE_MAX, size_t unlimited = 0) {
    limit = bytes;
    requests_left = requests;
    unlimited_left = unlimited;
  }
  ~Limit() {
    limit = SIZE_MAX;
    requests_left = SIZE_MAX;
    unlimited_left = 0;
  }
};

// The records of a derive whose output is mostly one long format string: the
// buffer of its output records is then the engine's largest request.
std::string long_message_records() {
  std::unique_ptr<testing::Source> src = testing::lex_source(
      "#[error(\"" + std::string(20000, 'm') + "\")] pub struct E { code: u32 }");
  return testing::input_records(src->tokens, src->map->span_count());
}

// The requests a run of the entry over `records` makes, without a limit, and
// how many of them the decoder makes.
struct Requests {
  size_t first;  // index in request_sizes
  size_t count;
  size_t decoder;
};
Requests requests_of_entry(const std::string& records) {
  // The templates are lexed on first use and kept: a first run makes those
  // requests, which later runs do not.
  EXPECT_EQ(testing::call_entry(records).status, 0);
  const uint8_t* data = reinterpret_cast<const uint8_t*>(records.data());
  const size_t before_decode = requests_made;
  EXPECT_TRUE(entry::decode_input(data, records.size()));
  const size_t decoder = requests_made - before_decode;
  const size_t first = requests_made;
  EXPECT_EQ(testing::call_entry(records).status, 0);
  return Requests{first, requests_made - first, decoder};
}

// A checked request that cannot be met reports it, and the owner keeps its
// elements, its bytes and its buffer; one that can be met, after it, works.
TEST(AllocationFailure, ACheckedRequestReportsItAndChangesNothing) {
  Vec<uint64_t> plain{1, 2, 3};
  Vec<Text> texts;
  texts.push_back(Text(std::string(40, 't')));
  texts.push_back("short");
  Text small = "abc";
  Text big(std::string(100, 'b'));
  const uint64_t* plain_data = plain.data();
  const Text* texts_data = texts.data();
  const char* big_data = big.data();
  {
    Limit limit(1000);
    EXPECT_FALSE(plain.try_reserve(1000 / sizeof(uint64_t) + 1));
    EXPECT_FALSE(texts.try_reserve(1000 / sizeof(Text) + 1));
    EXPECT_FALSE(small.try_reserve(1000));
    EXPECT_FALSE(big.try_reserve(2000));
    EXPECT_FALSE(small.try_resize(5000));
    EXPECT_FALSE(big.try_resize(1000));  // 1000 bytes and the NUL
    EXPECT_FALSE(big.try_resize(SIZE_MAX - 1));
    EXPECT_EQ(small.try_extend(5000), nullptr);
    EXPECT_EQ(big.try_extend(SIZE_MAX - 50), nullptr);  // more than size_t holds
  }
  // Byte counts that do not fit in size_t fail without a limit.
  EXPECT_FALSE(plain.try_reserve(SIZE_MAX / sizeof(uint64_t) + 2));
  EXPECT_FALSE(plain.try_reserve(SIZE_MAX));
  EXPECT_FALSE(texts.try_reserve(SIZE_MAX / sizeof(Text) + 2));
  EXPECT_FALSE(big.try_reserve(SIZE_MAX));

  EXPECT_TRUE(plain == (Vec<uint64_t>{1, 2, 3}));
  EXPECT_EQ(plain.data(), plain_data);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts.data(), texts_data);
  EXPECT_EQ(texts[0], std::string(40, 't'));
  EXPECT_EQ(texts[1], "short");
  EXPECT_EQ(small, "abc");
  EXPECT_EQ(big, std::string(100, 'b'));
  EXPECT_EQ(big.data(), big_data);

  Limit limit(1000);
  EXPECT_TRUE(plain.try_reserve(100));
  EXPECT_GE(plain.capacity(), 100u);
  EXPECT_TRUE(small.try_resize(999));
  EXPECT_EQ(small.size(), 999u);
  EXPECT_EQ(small.substr(0, 4), Str("abc\0", 4));
}

// Every unchecked request that fails ends the process (abort, as a Rust
// allocation failure does): in a container's growth, in a Box, in keeping an
// error's message, and in the middle of an expansion.
TEST(AllocationFailureDeathTest, AnUncheckedRequestEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static constexpr struct {
    const char* name;
    void (*run)();
  } CASES[] = {
      {"a vector's growth",
       [] {
         Vec<uint32_t> v;
         Limit limit(64);
         for (uint32_t i = 0; i < 100; ++i) v.push_back(i);
       }},
      {"a vector's reserve", [] { Vec<uint64_t>().reserve(SIZE_MAX / 8 + 2); }},
      {"a text's growth",
       [] {
         Text t;
         Limit limit(64);
         for (int i = 0; i < 100; ++i) t.push_back('x');
       }},
      {"a text's reserve", [] { Text().reserve(SIZE_MAX); }},
      {"a box",
       [] {
         Limit limit(8);
         Box<Text> b(Text("x"));
       }},
      {"an error's message",
       [] {
         MessageStore store;
         Limit limit(8);
         (void)error_at(CALL_SITE, diagnostic("expected {}"), "`;`");
       }},
      {"an expansion",
       [] {
         std::unique_ptr<testing::Source> src = testing::lex_source(
             R"rs(#[error("read {0:?}: {1}")] pub struct E<'a, T: Clone>(&'a T, String);)rs");
         const std::string records = testing::input_records(src->tokens, src->map->span_count());
         // The decoder's checked requests are met; the expansion's first fails.
         const size_t before = requests_made;
         ASSERT_TRUE(
             entry::decode_input(reinterpret_cast<const uint8_t*>(records.data()), records.size()));
         const size_t decode_requests = requests_made - before;
         uint8_t* out = nullptr;
         size_t len = 0;
         Limit limit(SIZE_MAX, decode_requests);
         marrow_derive_error(reinterpret_cast<const uint8_t*>(records.data()), records.size(), &out,
                             &len);
       }},
  };
  for (const auto& c : CASES) {
    // By abort(), not by a fault after using memory it did not get.
    EXPECT_EXIT(c.run(), ::testing::KilledBySignal(SIGABRT), "") << c.name;
  }
}

// The entry's checked buffers: the decoded tokens, sized by the input, and the
// output records, sized by the output. When either cannot be had the entry
// answers status 1 with "out of memory", as it answers "output too large",
// and the process goes on.
TEST(AllocationFailure, TheEntryReportsInputAndOutputBeyondTheLimit) {
  const std::string records = long_message_records();
  const Requests run = requests_of_entry(records);
  ASSERT_GT(run.count, run.decoder + 1);
  ASSERT_LE(run.first + run.count, RECORDED);
  // The last request of a run is the output records' buffer; every other
  // after the decoder's is smaller, so a size limit between the two refuses
  // that one alone.
  const size_t output_request = request_sizes[run.first + run.count - 1];
  size_t largest_other = 0;
  for (size_t i = run.first + run.decoder; i + 1 < run.first + run.count; ++i) {
    if (request_sizes[i] > largest_other) largest_other = request_sizes[i];
  }
  ASSERT_GT(output_request, largest_other) << "the output is no longer the largest request";

  const struct {
    const char* name;
    size_t bytes;
    size_t requests;
    size_t unlimited;
  } CASES[] = {
      // The decoder reserves room for the tokens of the whole input at once.
      {"the input beyond a size limit", records.size() / 2, SIZE_MAX, 0},
      {"the input's first request refused", SIZE_MAX, 0, 0},
      {"the output beyond a size limit", largest_other, SIZE_MAX, run.decoder},
      {"the output's request refused", SIZE_MAX, run.count - 1, 0},
  };
  for (const auto& c : CASES) {
    testing::EntryReply reply;
    {
      Limit limit(c.bytes, c.requests, c.unlimited);
      reply = testing::call_entry(records);
    }
    EXPECT_EQ(reply.status, 1) << c.name;
    EXPECT_EQ(reply.bytes.substr(0, 100), "out of memory") << c.name;
  }
  // Nothing is left behind that changes the next run.
  EXPECT_EQ(testing::call_entry(records).status, 0);
}

// The limit of the death test's cases is what ends it: the same work without
// one completes.
TEST(AllocationFailure, TheSameWorkWithoutALimitCompletes) {
  Vec<uint32_t> v;
  for (uint32_t i = 0; i < 100; ++i) v.push_back(i);
  Text t;
  for (int i = 0; i < 100; ++i) t.push_back('x');
  Box<Text> b(Text("x"));
  EXPECT_EQ(v.size() + t.size(), 200u);
  EXPECT_EQ(*b, "x");
  {
    MessageStore store;
    EXPECT_EQ(error_at(CALL_SITE, diagnostic("expected {}"), "`;`").message, "expected `;`");
  }

  std::unique_ptr<testing::Source> src = testing::lex_source(
      R"rs(#[error("read {0:?}: {1}")] pub struct E<'a, T: Clone>(&'a T, String);)rs");
  const std::string records = testing::input_records(src->tokens, src->map->span_count());
  uint8_t* out = nullptr;
  size_t len = 0;
  EXPECT_EQ(marrow_derive_error(reinterpret_cast<const uint8_t*>(records.data()), records.size(),
                                &out, &len),
            0);
  marrow_free(out);
}

}  // namespace
}  // namespace marrow
