// base/'s text types: the Str view, the owning Text, the fixed Array.
#include "base/text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/array.hpp"
#include "base/str.hpp"
#include "base/vec.hpp"
#include "support/text_print.hpp"

namespace marrow {
namespace {

constexpr size_t NPOS = Str::NPOS;

// A literal's length is known while compiling, so tables of Str can be
// constexpr; an embedded NUL ends a NUL-terminated text but not a sized one.
static_assert(Str("abc").size() == 3);
static_assert(Str("").empty());
static_assert(Str("a\0b", 3).size() == 3 && Str("a\0b").size() == 1);
static_assert(Str("abcdef").substr(2, 3)[0] == 'c');

// A position past the end gives an empty view instead of an error. In the six bytes of "abcdef", a
// count of 10 from position 4 is cut to "ef", and position 7 yields nothing.
TEST(Str, SubstrClampsPositionAndCount) {
  static constexpr struct {
    size_t pos, count;
    const char* expected;
  } CASES[] = {
      {0, NPOS, "abcdef"}, {2, NPOS, "cdef"}, {2, 2, "cd"},    {4, 10, "ef"}, {6, NPOS, ""},
      {6, 1, ""},          {7, 1, ""},        {100, NPOS, ""}, {0, 0, ""},
  };
  const Str s = "abcdef";
  for (const auto& c : CASES) {
    const Str sub = s.substr(c.pos, c.count);
    EXPECT_EQ(sub, c.expected) << c.pos << "," << c.count;
    // Never outside the original bytes, even when clamped.
    EXPECT_GE(sub.data(), s.data());
    EXPECT_LE(sub.data() + sub.size(), s.data() + s.size());
  }
}

// Captureless lambdas convert to plain function pointers, so one constexpr table can cover the
// char, text, reverse and first-other searches. An empty text is found wherever the search starts,
// up to and including the end (6 in "abcabc"), but not from 7.
TEST(Str, FindsReportPositionsOrNpos) {
  static constexpr struct {
    const char* name;
    size_t (*find)(Str);
    size_t expected;
  } CASES[] = {
      {"char", [](Str s) { return s.find('b'); }, 1},
      {"char from its own position", [](Str s) { return s.find('b', 1); }, 1},
      {"char from after it", [](Str s) { return s.find('b', 2); }, 4},
      {"char missing", [](Str s) { return s.find('z'); }, NPOS},
      {"char from past the end", [](Str s) { return s.find('a', 99); }, NPOS},
      {"text", [](Str s) { return s.find(Str("ca")); }, 2},
      {"text, first of two", [](Str s) { return s.find(Str("bc")); }, 1},
      {"text at the very end", [](Str s) { return s.find(Str("bc"), 2); }, 4},
      {"text after a false start", [](Str s) { return s.find(Str("bab")); }, NPOS},
      {"text longer than the rest", [](Str s) { return s.find(Str("bcx")); }, NPOS},
      {"empty text", [](Str s) { return s.find(Str(""), 2); }, 2},
      {"empty text at the end", [](Str s) { return s.find(Str(""), 6); }, 6},
      {"empty text past the end", [](Str s) { return s.find(Str(""), 7); }, NPOS},
      {"last char", [](Str s) { return s.rfind('b'); }, 4},
      {"last char missing", [](Str s) { return s.rfind('z'); }, NPOS},
      {"first other", [](Str s) { return s.find_first_not_of('a'); }, 1},
      {"first other from", [](Str s) { return s.find_first_not_of('a', 3); }, 4},
      {"no other", [](Str) { return Str("___").find_first_not_of('_'); }, NPOS},
  };
  const Str s = "abcabc";
  for (const auto& c : CASES) EXPECT_EQ(c.find(s), c.expected) << c.name;
  // The bytes past a sized view are not part of it.
  EXPECT_EQ(Str("abcX", 3).find('X'), NPOS);
  // The 'c' at index 2 matches, but the 'X' needed next lies outside the three bytes, so a search
  // that read on would wrongly report 2.
  EXPECT_EQ(Str("abcX", 3).find(Str("cX")), NPOS);
  EXPECT_TRUE(Str("a.b").contains('.'));
  // The literal's terminating NUL is not part of the view, so searching for a NUL finds nothing.
  EXPECT_FALSE(Str("ab").contains('\0'));
}

TEST(Str, ComparesBytesUnsignedWithAPrefixFirst) {
  static constexpr struct {
    Str a, b;
    int order;  // sign of compare()
  } CASES[] = {
      {"", "", 0},
      {"abc", "abc", 0},
      {"ab", "abc", -1},
      {"abd", "abc", 1},
      {"", "a", -1},
      {"\xff", "a", 1},  // not a signed char
      {Str("a\0b", 3), Str("a\0c", 3), -1},
      {Str("a\0", 2), "a", 1},
  };
  for (const auto& c : CASES) {
    const int got = c.a.compare(c.b);
    // Only the sign of compare() is promised, so any positive result is reduced to 1 and any
    // negative one to -1 before the check.
    EXPECT_EQ((got > 0) - (got < 0), c.order) << c.a << " vs " << c.b;
    // Swapping the operands must flip the sign, and the operators below must agree with compare()
    // on every row.
    EXPECT_EQ(c.b.compare(c.a) < 0, c.order > 0);
    EXPECT_EQ(c.a == c.b, c.order == 0);
    EXPECT_EQ(c.a != c.b, c.order != 0);
    EXPECT_EQ(c.a < c.b, c.order < 0);
  }
}

TEST(Str, PrefixSuffixAndTrimming) {
  const Str s = "r#match";
  EXPECT_TRUE(s.starts_with("r#"));
  EXPECT_TRUE(s.starts_with(""));
  EXPECT_TRUE(s.starts_with('r'));
  EXPECT_FALSE(Str("").starts_with('r'));
  EXPECT_FALSE(s.starts_with("r#matches"));
  EXPECT_TRUE(s.ends_with("match"));
  EXPECT_FALSE(s.ends_with("r#"));
  EXPECT_FALSE(Str("ch").ends_with("match"));

  Str t = s;
  t.remove_prefix(2);
  EXPECT_EQ(t, "match");
  t.remove_suffix(2);
  EXPECT_EQ(t, "mat");
  // Three bytes, "mat", are left here. Removing ten has to stop at empty, as an unclamped
  // subtraction would wrap the unsigned size round to a huge one.
  t.remove_prefix(10);
  EXPECT_TRUE(t.empty());
  t = s;
  t.remove_suffix(10);
  EXPECT_TRUE(t.empty());
}

// Tools and tests hold standard strings; they convert to Str and compare.
TEST(Str, TakesTheStandardStrings) {
  const std::string owned(40, 'x');
  const std::string_view view = "abc";
  const Str a = owned, b = view;
  // The same address shows that the conversion borrows the string's bytes, so the string must
  // outlive the view.
  EXPECT_EQ(a.data(), owned.data());
  EXPECT_EQ(a.size(), 40u);
  EXPECT_EQ(b, "abc");
  EXPECT_TRUE(Text("abc") == view);
  EXPECT_TRUE(view == Str("abc"));
  // And back, when asked.
  const Str part = Str("a\0bc", 4).substr(1);
  // The part starts with a NUL, so a conversion that measured up to the terminator would give an
  // empty string; the size has to be carried over.
  EXPECT_EQ(std::string(part), std::string("\0bc", 3));
  EXPECT_EQ(std::string_view(part).size(), 3u);
  const Text owned_text(std::string(30, 'o') + std::string("\0", 1));
  EXPECT_EQ(std::string(owned_text), std::string(30, 'o') + std::string("\0", 1));
  EXPECT_EQ(std::string_view(owned_text).data(), owned_text.data());
}

// Lengths either side of the inner buffer: every operation must keep the
// bytes and the NUL after them, whichever buffer they are in.
Text text_of(size_t n) {
  // Built one byte at a time, so the longer lengths pass through growth on the way. The letters
  // cycle through the alphabet, which makes a lost or shifted byte show up.
  Text t;
  for (size_t i = 0; i < n; ++i) t.push_back(static_cast<char>('a' + i % 26));
  return t;
}
// The same pattern held by std::string, as a reference that does not depend on Text.
std::string expected_of(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}
constexpr size_t LENGTHS[] = {0, 1, Text::SMALL - 1, Text::SMALL, Text::SMALL + 1, 100};

// A failed size check leaves only this helper, before the bytes are compared; the calling test
// goes on, and `what` tells which step failed.
void expect_holds(const Text& t, const std::string& expected, const char* what) {
  ASSERT_EQ(t.size(), expected.size()) << what;
  EXPECT_EQ(std::string(t.data(), t.size()), expected) << what;
  EXPECT_EQ(t.c_str()[t.size()], '\0') << what;
  EXPECT_GE(t.capacity(), t.size()) << what;
}

TEST(Text, CopyMoveAndAssignKeepTheBytesInEitherBuffer) {
  for (size_t n : LENGTHS) {
    SCOPED_TRACE(n);
    const std::string expected = expected_of(n);
    Text t = text_of(n);
    expect_holds(t, expected, "built");

    Text copy = t;
    expect_holds(copy, expected, "copy");
    // Length 0 is exempt, since two empty texts have no bytes that need separate storage.
    EXPECT_TRUE(n == 0 || copy.data() != t.data()) << "a copy owns its bytes";

    Text moved = static_cast<Text&&>(copy);
    expect_holds(moved, expected, "moved");
    expect_holds(copy, "", "moved from");
    copy.append("reused");  // a moved-from text is a usable empty one
    expect_holds(copy, "reused", "reused");

    // Pairs every old length with every new one. The target goes from m bytes to n by copy and
    // back to m by move, so assignment is tried both within one kind of buffer and across the two.
    for (size_t m : LENGTHS) {
      Text target = text_of(m);
      target = t;
      expect_holds(target, expected, "copy-assigned");
      Text other = text_of(m);
      target = static_cast<Text&&>(other);
      expect_holds(target, expected_of(m), "move-assigned");
      expect_holds(other, "", "move-assigned from");
    }
    // The reference makes source and target the same object without spelling out a
    // self-assignment, which compilers may warn about.
    Text& self = moved;
    moved = self;
    expect_holds(moved, expected, "self-assigned");
    // This asks more than the standard library does of its own strings, whose value after a
    // self-move is unspecified: here the bytes must stay.
    moved = static_cast<Text&&>(self);
    expect_holds(moved, expected, "self-moved");
  }
}

// Appending or assigning a text's own bytes, with and without growth: the
// source is read before the old buffer is freed.
TEST(Text, OwnBytesSurviveAppendAndAssign) {
  for (size_t n : LENGTHS) {
    SCOPED_TRACE(n);
    const std::string expected = expected_of(n);
    Text t = text_of(n);
    t.append(t);
    expect_holds(t, expected + expected, "doubled");
    const std::string doubled = expected + expected;
    t.append(t.substr(1, 3));
    // Str's substr clamps, but std::string's throws when the position is past the end, so the
    // expected side must avoid position 1 of an empty string. For n = 1 the text is "aa" by now
    // and the slice is the single byte "a".
    expect_holds(t, doubled + (n == 0 ? "" : doubled.substr(1, 3)), "its own slice");

    Text u = text_of(n);
    // The source is a view into u itself, one byte along, so the two ranges overlap and the bytes
    // must be moved in a way that allows for it.
    u = u.substr(1);
    expect_holds(u, n == 0 ? "" : expected.substr(1), "assigned its own tail");
    Text full = text_of(n);
    while (full.size() < full.capacity()) full.push_back('q');
    // How many 'q's were added depends on the capacity, so the expected bytes are recorded from
    // the filled text instead of being computed from n.
    const std::string before(full.data(), full.size());
    full.append(full.substr(0, 2));  // grows, reading the old buffer
    expect_holds(full, before + before.substr(0, 2), "its own bytes appended at capacity");
  }
}

TEST(Text, ResizeReserveAndClear) {
  Text t = "abc";
  t.resize(40);
  expect_holds(t, std::string("abc") + std::string(37, '\0'), "lengthened with NULs");
  t.resize(2);
  expect_holds(t, "ab", "shortened");
  const size_t capacity = t.capacity();
  t.clear();
  expect_holds(t, "", "cleared");
  EXPECT_EQ(t.capacity(), capacity) << "clearing keeps the buffer";
  t.reserve(1000);
  EXPECT_GE(t.capacity(), 1000u);
  // Taken after reserve and before the pushes. The text is empty here, so the 1000 pushes exactly
  // use up what was asked for, and the terminating NUL must have room beyond that.
  const char* buffer = t.data();
  for (int i = 0; i < 1000; ++i) t.push_back('x');
  EXPECT_EQ(t.data(), buffer) << "reserved room takes 1000 bytes without moving";
  t.pop_back();
  expect_holds(t, std::string(999, 'x'), "popped");
  t.append(3, '-');
  // 999 bytes plus 3 dashes make 1002, so the last six, from 996, are three of each.
  EXPECT_EQ(t.substr(996), "xxx---");
  EXPECT_TRUE(t.try_resize(5));
  expect_holds(t, "xxxxx", "try_resize");
  // try_extend has already counted the three new bytes in the size and returns the address of the
  // first, for the caller to fill. The assert stops the test before the memcpy if that address is
  // wrong.
  char* extended = t.try_extend(3);
  ASSERT_EQ(extended, t.data() + 5);
  std::memcpy(extended, "abc", 3);
  expect_holds(t, "xxxxxabc", "try_extend");
}

// The largest value in base 2 takes 64 digits, the longest result a 64-bit number can have in any
// base, so it tests the room kept for digits. Zero must still give one digit.
TEST(Text, AppendsNumbersInAnyBase) {
  static constexpr struct {
    uint64_t n;
    unsigned base;
    const char* expected;
  } CASES[] = {
      {0, 10, "0"},
      {7, 10, "7"},
      {10, 10, "10"},
      {4294967295u, 10, "4294967295"},
      {UINT64_MAX, 10, "18446744073709551615"},
      {0x10ffff, 16, "10ffff"},
      {0, 16, "0"},
      {5, 2, "101"},
      {UINT64_MAX, 2, "1111111111111111111111111111111111111111111111111111111111111111"},
  };
  for (const auto& c : CASES) {
    // The leading "#" shows that the digits go after what the text already holds.
    Text t = "#";
    t.append_number(c.n, c.base);
    EXPECT_EQ(t, Text("#") + c.expected) << c.n << " base " << c.base;
  }
  EXPECT_EQ(decimal_text(1234), "1234");
}

TEST(Text, ConcatenatesAndComparesWithViewsAndLiterals) {
  const Text name = "field";
  EXPECT_EQ("r_" + name, "r_field");
  EXPECT_EQ(name + "_" + Text(std::string(20, 'y')), "field_" + std::string(20, 'y'));
  Text built;
  built += "ab";
  built += 'c';
  // The sized view passes on just "x", so the result is "abcx"; the bytes after it in the literal
  // must not follow.
  built += Str("xyz", 1);
  EXPECT_EQ(built, "abcx");
  EXPECT_TRUE(built != "abc");
  EXPECT_TRUE(Text("abc") < built);
  // Text's own constructors: a sized one keeps an embedded NUL.
  EXPECT_EQ(Text("a\0b", 3).size(), 3u);
  EXPECT_EQ(Text(Str("abc").substr(1)), "bc");
}

// Vec moves non-trivial elements one by one as it grows: texts held inside
// their own object must point at their new place afterwards.
TEST(Text, SurvivesGrowthOfAVec) {
  Vec<Text> v;
  for (size_t i = 0; i < 300; ++i) v.push_back(text_of(i % 40));
  for (size_t i = 0; i < v.size(); ++i) {
    // Reading through c_str() stops at the first NUL, so this also checks that each terminator
    // came along. Element 43, for example, must read "abc".
    ASSERT_EQ(std::string(v[i].c_str()), expected_of(i % 40)) << i;
  }
  Vec<Text> copy = v;
  EXPECT_TRUE(copy == v);
}

constexpr Array<uint8_t, 256> make_table() {
  // The braces zero every entry, so bytes the function does not set, such as 'a', read as 0.
  Array<uint8_t, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = 1;
  t['_'] = 2;
  return t;
}
constexpr Array<uint8_t, 256> TABLE = make_table();
static_assert(TABLE['5'] == 1 && TABLE['_'] == 2 && TABLE['a'] == 0 && TABLE[255] == 0);
static_assert(TABLE.size() == 256);

TEST(Array, IteratesItsElements) {
  int sum = 0;
  for (uint8_t x : TABLE) sum += x;
  // Ten digits at 1 each and the underscore at 2 make 12; the other entries add nothing.
  EXPECT_EQ(sum, 12);
  static constexpr const char* WORDS[] = {"a", "b", "c"};
  static_assert(count_of(WORDS) == 3);
}

}  // namespace
}  // namespace marrow
