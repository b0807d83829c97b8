// Allocation failure, with the engine built without exceptions. This binary
// replaces the nothrow operator new, where base/alloc.cpp takes its memory,
// with one that refuses any request above an allocation limit (as the
// output-size tests give a stream a small limit instead of gigabytes of
// output). The checked requests (try_reserve, try_resize) must then report
// the failure and leave their owner as it was; every other request must end
// the process rather than go on with memory it does not have.
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "base/box.hpp"
#include "base/text.hpp"
#include "base/vec.hpp"
#include "entry/lib.hpp"
#include "support/entry_support.hpp"
#include "support/test_support.hpp"
#include "support/text_print.hpp"

namespace {

// Requests of more bytes than this fail. The standard library's own
// (throwing) operator new, which the tests and GoogleTest use, is not limited.
size_t limit = SIZE_MAX;

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size > limit) return nullptr;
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

// Sets the limit for one scope.
struct Limit {
  explicit Limit(size_t bytes) { limit = bytes; }
  ~Limit() { limit = SIZE_MAX; }
};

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
// allocation failure does): in a container's growth, in a Box, and in the
// middle of an expansion.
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
      {"an expansion",
       [] {
         std::unique_ptr<testing::Source> src = testing::lex_source(
             R"rs(#[error("read {0:?}: {1}")] pub struct E<'a, T: Clone>(&'a T, String);)rs");
         const std::string records = testing::input_records(src->tokens, src->map->span_count());
         uint8_t* out = nullptr;
         size_t len = 0;
         Limit limit(16);
         marrow_derive_error(reinterpret_cast<const uint8_t*>(records.data()), records.size(), &out,
                             &len);
       }},
  };
  for (const auto& c : CASES) {
    // By abort(), not by a fault after using memory it did not get.
    EXPECT_EXIT(c.run(), ::testing::KilledBySignal(SIGABRT), "") << c.name;
  }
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
