#include <gtest/gtest.h>

#include <string>

#include "base/box.hpp"
#include "base/diagnostic.hpp"
#include "base/maybe.hpp"
#include "base/result.hpp"
#include "base/vec.hpp"

namespace marrow {
namespace {

// Strings that outgrow the short-string buffer and strings that fit in it:
// moving either kind through a growth must keep the text.
std::string text_of(size_t i) {
  if (i % 2) return std::to_string(i);
  return std::string(40, static_cast<char>('a' + i % 26)) + std::to_string(i);
}

TEST(Vec, ElementsThatOwnMemorySurviveGrowthCopyAndMove) {
  Vec<std::string> v;
  for (size_t i = 0; i < 1000; ++i) v.push_back(text_of(i));
  ASSERT_EQ(v.size(), 1000u);
  for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i], text_of(i)) << i;

  Vec<std::string> copy = v;
  EXPECT_TRUE(copy == v);
  copy.back() = "changed";
  EXPECT_EQ(v.back(), text_of(999));
  EXPECT_TRUE(copy != v);

  Vec<std::string> moved = std::move(copy);
  EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from Vec is empty by contract
  EXPECT_EQ(moved.back(), "changed");
  moved.pop_back();
  EXPECT_EQ(moved.size(), 999u);
  EXPECT_EQ(moved.back(), text_of(998));

  moved = v;
  EXPECT_TRUE(moved == v);
  moved.assign(3, "x");
  EXPECT_TRUE(moved == (Vec<std::string>{"x", "x", "x"}));
  moved.back() = std::string(30, 'z');
  moved.assign(2, moved.back());  // an element of its own, ended by the assignment
  EXPECT_TRUE(moved == (Vec<std::string>{std::string(30, 'z'), std::string(30, 'z')}));
}

// Appending one of the vector's own elements when the append must grow the
// buffer: the element is read before the old buffer is moved and freed.
TEST(Vec, AppendingItsOwnElementSurvivesGrowth) {
  Vec<std::string> texts;
  texts.push_back(std::string(50, 'q'));
  while (texts.size() < texts.capacity()) texts.push_back("filler");
  texts.push_back(texts[0]);
  EXPECT_EQ(texts.back(), std::string(50, 'q'));
  EXPECT_EQ(texts[0], std::string(50, 'q'));

  Vec<uint64_t> numbers{0x1234567890abcdefu};
  while (numbers.size() < numbers.capacity()) numbers.push_back(1);
  numbers.push_back(numbers.front());
  EXPECT_EQ(numbers.back(), 0x1234567890abcdefu);
}

TEST(Vec, PlainElementsGrowAndAppendAsBytes) {
  Vec<uint32_t> v;
  v.reserve(2);
  EXPECT_GE(v.capacity(), 2u);
  for (uint32_t i = 0; i < 100; ++i) v.emplace_back(i * 3);
  Vec<uint32_t> tail{7, 8, 9};
  v.append(tail.begin(), tail.end());
  v.append(tail.begin(), tail.begin());  // empty range
  ASSERT_EQ(v.size(), 103u);
  EXPECT_EQ(v[99], 297u);
  EXPECT_EQ(v[100], 7u);
  EXPECT_EQ(v.back(), 9u);
  uint64_t sum = 0;
  for (uint32_t x : v) sum += x;
  EXPECT_EQ(sum, 3u * 4950u + 24u);
  v.clear();
  EXPECT_TRUE(v.empty());
  EXPECT_GE(v.capacity(), 103u);  // clearing keeps the buffer
}

// Assignment between full and empty values, both ways, with a value that owns
// memory: every state change must construct or destroy exactly once (the
// sanitizer and valgrind runs see a leak or a double free).
TEST(Maybe, AssignmentBetweenFullAndEmptyKeepsOneValue) {
  const std::string long_text(64, 'x');
  Maybe<std::string> a = long_text;
  Maybe<std::string> b;
  EXPECT_FALSE(static_cast<bool>(b));
  b = a;  // empty <- full
  ASSERT_TRUE(static_cast<bool>(b));
  EXPECT_EQ(*b, long_text);
  a = NOTHING;  // full <- empty
  EXPECT_FALSE(a);
  EXPECT_EQ(b.value_or("none"), long_text);
  EXPECT_EQ(a.value_or("none"), "none");
  Maybe<std::string> c = std::move(b);
  EXPECT_TRUE(c == long_text);
  c->append("y");
  EXPECT_EQ(c->size(), 65u);
  c.reset();
  EXPECT_FALSE(static_cast<bool>(c));
}

TEST(Box, OwnsOneValueAndHandsItOnWhenMoved) {
  Box<std::string> empty;
  EXPECT_FALSE(empty);
  Box<std::string> a(std::string(40, 'b'));
  ASSERT_TRUE(a);
  const std::string* where = a.get();
  Box<std::string> b = std::move(a);
  EXPECT_FALSE(a);  // NOLINT: a moved-from Box is empty by contract
  EXPECT_EQ(b.get(), where);
  a = std::move(b);  // back, into the emptied box
  EXPECT_EQ(a.get(), where);
  EXPECT_EQ(*a, std::string(40, 'b'));
  a.reset();
  EXPECT_EQ(a.get(), nullptr);
}

// A detail goes into the diagnostic's hole wherever the hole stands; the
// error keeps the diagnostic's kind.
TEST(Diagnostic, DetailFillsTheHole) {
  static constexpr Diagnostic AT_END = diagnostic("expected {}");
  static constexpr Diagnostic IN_MIDDLE = diagnostic("prefix `{}` is unknown");
  static constexpr Diagnostic AT_START = diagnostic("{} cannot be raw");
  static constexpr Diagnostic DEEP = diagnostic("too deep: {}", ErrorKind::NestingTooDeep);
  static constexpr struct {
    Diagnostic d;
    const char* detail;
    const char* message;
  } CASES[] = {
      {AT_END, "`>`", "expected `>`"},
      {IN_MIDDLE, "x", "prefix `x` is unknown"},
      {AT_START, "`self`", "`self` cannot be raw"},
      {AT_END, "", "expected "},
      {DEEP, "{}", "too deep: {}"},  // a detail is not searched for holes
  };
  for (const auto& c : CASES) {
    ExpansionError e = error_at(SpanId{3}, c.d, c.detail);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.kind, c.d.kind) << c.message;
    EXPECT_EQ(e.start.v, 3u);
    EXPECT_EQ(e.end.v, 3u);
  }
  ExpansionError plain = error_at(SpanId{1}, diagnostic("no hole here"));
  EXPECT_EQ(plain.message, "no hole here");
  EXPECT_EQ(plain.kind, ErrorKind::Other);
}

}  // namespace
}  // namespace marrow
