// Literal helpers: kinds by source text, string values, new string literals,
// integer literals as field indexes.
#include "lex/literals.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lex/char_class.hpp"
#include "support/text_print.hpp"

namespace marrow::lex {
namespace {

using namespace std::string_view_literals;

// The whole text has to be one literal for a kind to come back: a missing quote, a stray `#` or
// anything after the suffix makes it Invalid, as with `1.foo`. Prefix letters count in order, so
// `br` is accepted and `rb` is not. A leading minus is accepted before a number only, which is why
// `-1` is an Int while `-` alone and a negated string are Invalid.
TEST(Literals, KindBySourceText) {
  static constexpr struct {
    std::string_view text;
    LiteralKind kind;
  } CASES[] = {
      {R"("a")", LiteralKind::Str},
      {R"(r#"a"#)", LiteralKind::Str},
      {R"("a"suffix)", LiteralKind::Str},
      {R"(b"a")", LiteralKind::ByteStr},
      {R"(br"a")", LiteralKind::ByteStr},
      {R"(c"a")", LiteralKind::CStr},
      {R"(cr#"a"#)", LiteralKind::CStr},
      {"'a'", LiteralKind::Char},
      {R"('\'')", LiteralKind::Char},
      {"b'a'", LiteralKind::Byte},
      {"1", LiteralKind::Int},
      {"0x1f", LiteralKind::Int},
      {"1_000u8", LiteralKind::Int},
      {"0x1f32", LiteralKind::Int},  // hex digits, not a float suffix
      {"-1", LiteralKind::Int},
      {"1.0", LiteralKind::Float},
      {"1e3", LiteralKind::Float},
      {"1f32", LiteralKind::Float},
      {"2.", LiteralKind::Float},
      {"1.5E-3f64", LiteralKind::Float},
      {"-1.5", LiteralKind::Float},
      {"", LiteralKind::Invalid},
      {"abc", LiteralKind::Invalid},
      {R"("open)", LiteralKind::Invalid},
      {"'a", LiteralKind::Invalid},
      {"1.foo", LiteralKind::Invalid},
      {R"("a" b)", LiteralKind::Invalid},
      {R"("a"#)", LiteralKind::Invalid},
      {R"(r#"a"##)", LiteralKind::Invalid},
      {R"(rb"a")", LiteralKind::Invalid},
      {"c'a'", LiteralKind::Invalid},
      {"-", LiteralKind::Invalid},
      {R"(-"a")", LiteralKind::Invalid},
  };
  for (const auto& c : CASES) {
    // The casts to int let a failure print both kinds as plain numbers, without needing a printer
    // for the enum.
    EXPECT_EQ(static_cast<int>(literal_kind(c.text)), static_cast<int>(c.kind)) << c.text;
  }
}

// Values with a NUL inside are written with the `sv` suffix, which keeps the full length. Built
// from a plain `const char*`, the view would end at the first NUL and the case would test a
// shorter string.
TEST(Literals, StringValue) {
  static constexpr struct {
    std::string_view text;
    std::string_view value;
  } CASES[] = {
      {R"("plain")", "plain"},
      {R"("\n\r\t\\\0\'\"")", "\n\r\t\\\0'\""sv},
      {R"("\x41\x7F\u{48}\u{1F600}\u{1_F6_00}")", "A\x7FH😀😀"},
      {"\"a\\\n  \t b\"", "ab"},  // a line continuation skips the white space after it
      {"\"a\\\r\n  b\"", "ab"},
      {"\"a\r\nb\"", "a\nb"},  // CRLF reads as LF
      {"\"é字\"", "é字"},
      {"\"tab\there\nline\"", "tab\there\nline"},  // control characters written as they are
      {"\"a\0b\""sv, "a\0b"sv},
      {R"("")", ""},
      {R"(r"a\n")", R"(a\n)"},
      {R"(r##"a"#b"##)", R"(a"#b)"},
  };
  for (const auto& c : CASES) {
    Maybe<Text> v = string_value(c.text);
    // The check has to be an ASSERT because the next line dereferences the result. It leaves the
    // whole test at the first text without a value, so later cases do not run then.
    ASSERT_TRUE(static_cast<bool>(v)) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
  }

  static constexpr std::string_view NONE[] = {
      R"("a"suffix)",     R"(b"a")",    R"(c"a")",   "'a'",           "1",           R"("\q")",
      R"("\x80")",        R"("\x4")",   R"("\u{}")", R"("\u{D800}")", R"("\u{_1}")", R"("\u1234")",
      R"("\u{1234567}")", R"("\u{12")", "\"a\rb\"",  R"("open)",      R"(r#"a")",    "",
      "r\"a\rb\"",
  };
  for (std::string_view text : NONE) EXPECT_FALSE(static_cast<bool>(string_value(text))) << text;
}

// Bodies that need no unescaping take a shortcut; the errors stay.
TEST(Literals, ErrorsOfPlainLookingBodies) {
  static constexpr struct {
    std::string_view text;
    bool ok;
  } CASES[] = {
      {"\"plain\"", true}, {"\"a\0b\""sv, true}, {"c\"a\0b\""sv, false},  // a NUL in a C string
      {"c\"ab\"", true},   {"b\"ab\"", true},    {"r\"a\rb\"", false},    // a bare CR, raw or not
      {"\"a\rb\"", false}, {"'ab'", false},  // one character, however plain
      {"'a'", true},
  };
  // A result that tests false means no error was found, hence the negation.
  for (const auto& c : CASES) EXPECT_EQ(!literal_error(c.text), c.ok) << c.text;
}

TEST(Literals, MakeStringLiteral) {
  static constexpr struct {
    std::string_view value;
    std::string_view literal;
  } CASES[] = {
      {"", R"("")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\t\r\0"sv, R"("\n\t\r\0")"},
      {"\x01\x1F\x7F", R"("\u{1}\u{1f}\u{7f}")"},
      {"\xC2\x85", R"("\u{85}")"},  // a C1 control
      // Plain runs before, between and after escapes; 0xC2 that leads a
      // character other than a C1 control is written as it is.
      {"say \"hi\" now", R"("say \"hi\" now")"},
      {"x\xC2\x85y\xC2\xA9", "\"x\\u{85}y\xC2\xA9\""},
      {"\xC2\xA9 2024\tend", R"("© 2024\tend")"},
      {"é字😀'{}", R"("é字😀'{}")"},
  };
  for (const auto& c : CASES) {
    EXPECT_EQ(make_string_literal(c.value), c.literal);
    // Reading the new literal back must give the original bytes, so the escapes written here have
    // to stay within what string_value understands.
    EXPECT_EQ(string_value(make_string_literal(c.value)), Text(c.value));
  }
}

// The base prefix and the underscores are dropped, while leading zeros stay: `0x1f_u8` gives
// digits `1f`, base 16 and suffix `u8`. In `0x1f32` each character after the prefix is a hex
// digit, so no suffix is left. A minus sign is refused here, although literal_kind counts `-1` as
// an Int.
TEST(Literals, SplitIntLiteral) {
  static constexpr struct {
    std::string_view text;
    std::string_view digits;
    unsigned base;
    std::string_view suffix;
  } CASES[] = {
      {"0x1f_u8", "1f", 16, "u8"},      {"0u8", "0", 10, "u8"},       {"1_000", "1000", 10, ""},
      {"0b1010_i32", "1010", 2, "i32"}, {"0o17", "17", 8, ""},        {"007", "007", 10, ""},
      {"0x1f32", "1f32", 16, ""},       {"1usize", "1", 10, "usize"},
  };
  for (const auto& c : CASES) {
    Maybe<IntLiteral> v = split_int_literal(c.text);
    ASSERT_TRUE(static_cast<bool>(v)) << c.text;
    EXPECT_EQ(v->digits, c.digits) << c.text;
    EXPECT_EQ(v->base, c.base) << c.text;
    EXPECT_EQ(v->suffix, c.suffix) << c.text;
  }
  static constexpr std::string_view NONE[] = {
      "1e3", "1.0", "2.", "1f32", "0x", "0x_", "0b12", "0o8", R"("1")", "x", "-1", "",
  };
  for (std::string_view text : NONE)
    EXPECT_FALSE(static_cast<bool>(split_int_literal(text))) << text;
}

TEST(Literals, DecimalNumbers) {
  EXPECT_EQ(parse_u32("0"), 0u);
  EXPECT_EQ(parse_u32("007"), 7u);
  EXPECT_EQ(parse_u32("4294967295"), UINT32_MAX);
  // The second text is one past UINT32_MAX and has to fail instead of wrapping to 0. Signs and
  // underscores are refused as well.
  for (std::string_view bad : {"", "4294967296", "99999999999999999999", "1a", "+1", "1_0"}) {
    EXPECT_FALSE(static_cast<bool>(parse_u32(bad))) << bad;
  }
  // Other bases: the digits split_int_literal leaves, prefix and underscores gone.
  static constexpr struct {
    std::string_view digits;
    unsigned base;
    uint32_t value;
  } BASED[] = {
      {"ff", 16, 255}, {"FF", 16, 255}, {"ffffffff", 16, UINT32_MAX},
      {"777", 8, 511}, {"101", 2, 5},   {"0", 2, 0},
  };
  for (const auto& c : BASED) EXPECT_EQ(parse_u32(c.digits, c.base), c.value) << c.digits;
  // `100000000` in base 16 is 2 to the power 32, the first value that does not fit. The others
  // hold a digit equal to the base or above it, such as `8` in base 8.
  static constexpr struct {
    std::string_view digits;
    unsigned base;
  } NOT_BASED[] = {{"100000000", 16}, {"8", 8}, {"2", 2}, {"g", 16}, {"a", 10}};
  for (const auto& c : NOT_BASED) {
    EXPECT_FALSE(static_cast<bool>(parse_u32(c.digits, c.base))) << c.digits << " " << c.base;
  }
  EXPECT_EQ(decimal_text(0), "0");
  EXPECT_EQ(decimal_text(42), "42");
  EXPECT_EQ(decimal_text(UINT32_MAX), "4294967295");
}

// The value does not depend on a base: `f` is 15 even if the number being read is decimal, so the
// base needs its own check. `/` and `:` are the ASCII neighbours of `0` and `9`. `\x80` is
// negative where char is signed, and must still give -1.
TEST(CharClass, DigitValues) {
  static constexpr struct {
    char c;
    int value;
  } CASES[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
               {'g', -1}, {'G', -1}, {'_', -1}, {'/', -1}, {':', -1}, {'\x80', -1}};
  for (const auto& c : CASES) EXPECT_EQ(digit_value(c.c), c.value) << c.c;
}

// The decoder reads any sequence its lead byte announces; a missing or
// misplaced continuation byte gives length 0.
TEST(CharClass, DecodeUtf8) {
  static constexpr struct {
    std::string_view text;
    // A byte offset into the text, not a count of characters.
    size_t at;
    uint32_t value;
    uint32_t len;
  } CASES[] = {
      {"a", 0, 'a', 1},
      {"\xC3\xA9", 0, 0xE9, 2},
      {"x\xE5\x90\x8D", 1, 0x540D, 3},
      {"\xF0\x9F\xA6\x80", 0, 0x1F980, 4},
      {"\xE5\x90", 0, 0, 0},  // cut short
      {"\xC3"
       "a",
       0, 0, 0},              // not a continuation byte
      {"\xA9", 0, 0, 0},      // a continuation byte first
      {"\xC3\xA9", 1, 0, 0},  // inside a character
  };
  for (const auto& c : CASES) {
    // For C3 A9 the lead byte gives 3 and the next byte 0x29, and 3 * 64 + 0x29 is 0xE9, with
    // length 2.
    CodePoint cp = decode_utf8(c.text, c.at);
    EXPECT_EQ(cp.len, c.len) << c.at;
    // Length 0 is the sign of failure, and the value is not compared then, so callers should test
    // the length first.
    if (c.len != 0) {
      EXPECT_EQ(cp.value, c.value) << c.at;
    }
  }
}

}  // namespace
}  // namespace marrow::lex
