// The lexer against the token streams rustc's proc_macro gives for the same
// text: one `kind text [joint]` entry per token, then spans and errors as
// line:column.
#include "source/lexer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lex/unicode.hpp"
#include "source/token_dump.hpp"

namespace marrow::lex {
namespace {

using source::lex;
using source::LineCol;
using source::SourceMap;

// The dump of `text` lexed without a map, with the span ids cut and the lines
// joined by " | "; "error: message" when lexing fails.
std::string tokens_of(std::string_view text) {
  Result<TokenStream> r = lex(text, nullptr);
  if (!r) return "error: " + std::string(r.error().message);
  std::string d(dump(*r));
  std::string out;
  for (size_t at = 0; at < d.size();) {
    size_t nl = d.find('\n', at);
    std::string_view line = std::string_view(d).substr(at, nl - at);
    line = line.substr(0, line.rfind(" @"));
    if (!out.empty()) out += " | ";
    out += line;
    at = nl + 1;
  }
  return out;
}

std::string line_col(const SourceMap& map, uint32_t offset) {
  LineCol lc = map.line_col(offset);
  return std::to_string(lc.line) + ":" + std::to_string(lc.column);
}

// "L:C-L:C message" of the error lexing `text` with a map, or "ok".
std::string error_of(std::string_view text) {
  SourceMap map(text);
  Result<TokenStream> r = lex(text, &map);
  if (r) return "ok";
  const ExpansionError& e = r.error();
  return line_col(map, map.begin(e.start)) + "-" + line_col(map, map.end(e.end)) + " " +
         std::string(e.message);
}

struct Case {
  std::string_view text;
  std::string_view tokens;
};

void check(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(tokens_of(c->text), c->tokens) << "text: " << c->text;
  }
}

TEST(Lexer, IdentifiersPunctuationAndLifetimes) {
  static constexpr Case CASES[] = {
      // A lifetime is a joint `'` and an identifier; what precedes it is
      // joint only to punctuation, and a lifetime is none.
      {"&'a T", "punct & | punct ' joint | ident a | ident T"},
      {"'a: loop { break 'a; }",
       "punct ' joint | ident a | punct : | ident loop | open { | ident break | "
       "punct ' joint | ident a | punct ; | close }"},
      {"'static '_ 'r#a",
       "punct ' joint | ident static | punct ' joint | ident _ | punct ' joint | ident r#a raw"},
      {"r#type r#fn x_1 _ _0",
       "ident r#type raw | ident r#fn raw | ident x_1 | ident _ | ident _0"},
      {"é 字 ñandú 𝑥 x\xCC\x81", "ident é | ident 字 | ident ñandú | ident 𝑥 | ident x\xCC\x81"},
      // identifier characters that Unicode 15.0's data lacks: U+1E6C0 (17.0), U+0897 (16.0)
      {"\xF0\x9E\x9B\x80 a\xE0\xA2\x97", "ident \xF0\x9E\x9B\x80 | ident a\xE0\xA2\x97"},
      {"::<>..=",
       "punct : joint | punct : joint | punct < joint | punct > joint | punct . joint | "
       "punct . joint | punct ="},
      {"a+=b x=-1",
       "ident a | punct + joint | punct = | ident b | ident x | punct = joint | "
       "punct - | literal 1"},
      {"='c' =&'a", "punct = | literal 'c' | punct = joint | punct & | punct ' joint | ident a"},
      // A comment parts punctuation.
      {"+//c\n- -/*c*/- -/", "punct + | punct - | punct - | punct - | punct - joint | punct /"},
      {"$ # ! ? @ ~ ^ % | ; ,",
       "punct $ | punct # | punct ! | punct ? | punct @ | punct ~ | punct ^ | punct % | "
       "punct | | punct ; | punct ,"},
      {"#![a]", "punct # joint | punct ! | open [ | ident a | close ]"},
      {"f(a, [b]) {}",
       "ident f | open ( | ident a | punct , | open [ | ident b | close ] | close ) | open { | "
       "close }"},
  };
  check(std::begin(CASES), std::end(CASES));
}

// The identifier tables at their edges: the first and last code point of a
// range and their neighbours, both tables' first and last ranges, and code
// points past every table.
TEST(Lexer, IdentifierTablesAtTheirEdges) {
  struct Case {
    uint32_t c;
    bool start, continues;
  };
  const Case cases[] = {
      {0x80, false, false},      // first code point above ASCII
      {0xA9, false, false},      // before the first start range
      {0xAA, true, true},        // the first start range, one code point
      {0xAB, false, false},      //
      {0xB7, false, true},       // the first continue-only range
      {0xF8, true, true},        // a range 0xF8-0x2C1: its ends
      {0x2C1, true, true},       //
      {0x2C2, false, false},     // after it
      {0x2FF, false, false},     // before the combining marks
      {0x300, false, true},      // 0x300-0x36F, continue only
      {0x36F, false, true},      //
      {0x370, true, true},       // the next start range
      {0x1F600, false, false},   // an emoji
      {0x33479, true, true},     // the end of the last start range
      {0x3347A, false, false},   // after it
      {0xE0100, false, true},    // the last continue-only range
      {0xE01EF, false, true},    //
      {0xE01F0, false, false},   // after every range
      {0x10FFFF, false, false},  // the last code point
  };
  for (const Case& t : cases) {
    EXPECT_EQ(is_xid_start(t.c), t.start) << std::hex << t.c;
    EXPECT_EQ(is_xid_continue(t.c), t.continues) << std::hex << t.c;
  }
}

TEST(Lexer, Literals) {
  static constexpr Case CASES[] = {
      {"1 1usize 0x1F_u8 0b1010 0o17 1_000 1i128",
       "literal 1 | literal 1usize | literal 0x1F_u8 | literal 0b1010 | literal 0o17 | "
       "literal 1_000 | literal 1i128"},
      {"2. 1e3 1.5E-3f64 1f32 1.0e+10 0.1_2",
       "literal 2. | literal 1e3 | literal 1.5E-3f64 | literal 1f32 | literal 1.0e+10 | "
       "literal 0.1_2"},
      // Where a number stops, as in rustc: `x.0.1` reads `0.1` as one float.
      {"x.0.1", "ident x | punct . | literal 0.1"},
      {"1..2", "literal 1 | punct . joint | punct . | literal 2"},
      {"1.foo 1.e3", "literal 1 | punct . | ident foo | literal 1 | punct . | ident e3"},
      {"t.0 .1", "ident t | punct . | literal 0 | punct . | literal 1"},
      {R"('a' '\'' '\u{1F600}' b'\xff' 'é' '"')",
       R"(literal 'a' | literal '\'' | literal '\u{1F600}' | literal b'\xff' | )"
       R"(literal 'é' | literal '"')"},
      {R"("a\"b" "\\" "x"suffix "\u{48}\x41\0")",
       R"(literal "a\"b" | literal "\\" | literal "x"suffix | literal "\u{48}\x41\0")"},
      {R"(b"x" c"z" r"r\" r#"a"b"# br##"x"## cr"c" 'c'u8 b'b'x)",
       R"(literal b"x" | literal c"z" | literal r"r\" | literal r#"a"b"# | )"
       R"(literal br##"x"## | literal cr"c" | literal 'c'u8 | literal b'b'x)"},
      // A raw string ends at the first quote with enough hashes.
      {R"(r#"a"## x)", R"(literal r#"a"# | punct # | ident x)"},
  };
  check(std::begin(CASES), std::end(CASES));
}

TEST(Lexer, CommentsAndDocComments) {
  static constexpr Case CASES[] = {
      {"/// outer\nx",
       R"(punct # | open [ | ident doc | punct = | literal " outer" | close ] | ident x)"},
      {"//! inner",
       R"(punct # | punct ! | open [ | ident doc | punct = | literal " inner" | close ])"},
      {"/** block */", R"(punct # | open [ | ident doc | punct = | literal " block " | close ])"},
      {"/*!*/", R"(punct # | punct ! | open [ | ident doc | punct = | literal "" | close ])"},
      {"///", R"(punct # | open [ | ident doc | punct = | literal "" | close ])"},
      // Not doc comments.
      {"//// plain\n/***/ /**/ /* /* nested */ */ /*** x */ x", "ident x"},
      {"/** a /* b */ c */",
       R"(punct # | open [ | ident doc | punct = | literal " a /* b */ c " | close ])"},
      // The text becomes an ordinary string literal, escaped; CRLF reads as LF.
      {"/// \"q\" \\ \t\r\nx",
       R"(punct # | open [ | ident doc | punct = | literal " \"q\" \\ \t" | close ] | ident x)"},
      {"/** a\r\n b */", R"(punct # | open [ | ident doc | punct = | literal " a\n b " | close ])"},
      // A shebang line is skipped; `#!` before `[` is an inner attribute.
      {"#!/usr/bin/env x\ny", "ident y"},
      {"#! // c\n [a]", "punct # joint | punct ! | open [ | ident a | close ]"},
      {"\xEF\xBB\xBFx", "ident x"},
      {"a\xE2\x80\xA8"
       "b\xE2\x80\x8E"
       "c\xC2\x85"
       "d",
       "ident a | ident b | ident c | ident d"},
  };
  check(std::begin(CASES), std::end(CASES));
}

TEST(Lexer, Errors) {
  static constexpr Case CASES[] = {
      {"(]", "1:2-1:3 mismatched closing delimiter: `]`"},
      {"{ ( }", "1:5-1:6 mismatched closing delimiter: `}`"},
      {"a\n)", "2:1-2:2 unexpected closing delimiter: `)`"},
      {"f(\n[x]", "1:2-1:3 this file contains an unclosed delimiter"},
      {"x \"abc\n", "1:3-2:1 unterminated double quote string"},
      {"b\"x", "1:1-1:4 unterminated double quote byte string"},
      {"c\"x", "1:1-1:4 unterminated C string"},
      {"r#\"x\"", "1:1-1:6 unterminated raw string"},
      {"'", "1:1-1:2 unterminated character literal"},
      {"b'x", "1:1-1:4 unterminated byte constant"},
      {"/* /* */", "1:1-1:9 unterminated block comment"},
      {"/** x", "1:1-1:6 unterminated block doc-comment"},
      {"'ab'", "1:1-1:5 character literal may only contain one codepoint"},
      {"'r#a'", "1:1-1:6 character literal may only contain one codepoint"},
      {"''", "1:1-1:3 empty character literal"},
      {"'\t'", "1:1-1:4 character constant must be escaped"},
      {"'0a", "1:1-1:4 lifetimes cannot start with a number"},
      {R"(x "\q")", "1:3-1:7 unknown character escape"},
      {R"('\x80')", "1:1-1:7 out of range hex escape"},
      {R"("\u{110000}")", "1:1-1:13 invalid unicode character escape"},
      {R"(b"é")", "1:1-1:5 non-ASCII character in byte string literal"},
      {R"(b'\u{41}')", "1:1-1:10 unicode escape in byte string"},
      {R"(c"\0")", "1:1-1:6 null characters in C string literals are not supported"},
      {"\"a\rb\"", "1:1-1:6 bare CR not allowed in string, use `\\r` instead"},
      {"\"a\"_", "1:1-1:5 underscore literal suffix is not allowed"},
      {"foo\"x\"", "1:1-1:4 prefix `foo` is unknown"},
      {"r'x'", "1:1-1:2 prefix `r` is unknown"},
      {"r#self", "1:1-1:7 `self` cannot be a raw identifier"},
      {"'r#_", "1:1-1:5 `_` cannot be a raw lifetime"},
      {"r##x", "1:4-1:5 found invalid character; only `#` is allowed in raw string delimitation"},
      {"0b12", "1:1-1:5 invalid digit for a base 2 literal"},
      {"0o8", "1:1-1:4 invalid digit for a base 8 literal"},
      {"0x 0x_u8", "1:1-1:3 no valid digits found for number"},
      {"1e+", "1:1-1:4 expected at least one digit in exponent"},
      {"0x1.5", "1:1-1:6 hexadecimal float literal is not supported"},
      {"a ` b", "1:3-1:4 unknown start of token: `"},
      {"é😀", "1:2-1:3 unknown start of token: 😀"},
      {"a \xF0\x9F\x9B\x98", "1:3-1:4 unknown start of token: \xF0\x9F\x9B\x98"},  // a 16.0 emoji
      {"a\x01", "1:2-1:3 unknown start of token: \\u{1}"},
      {"x \xFF", "1:3-1:4 stream did not contain valid UTF-8"},
      {"\xED\xA0\x80", "1:1-1:2 stream did not contain valid UTF-8"},  // a surrogate
  };
  for (const Case& c : CASES) EXPECT_EQ(error_of(c.text), c.tokens) << "text: " << c.text;

  // Without a map the error carries the given span.
  Result<TokenStream> r = lex("(", nullptr, SpanId{5});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().start, SpanId{5});
  EXPECT_EQ(r.error().end, SpanId{5});
}

// Each token as "L:C text", the text being what its span covers; a group
// shows its opening delimiter, its whole text and its closing delimiter.
std::string spans_of(std::string_view text) {
  SourceMap map(text);
  Result<TokenStream> r = lex(text, &map);
  if (!r) return "error: " + std::string(r.error().message);
  const auto covered = [&](SpanId s) {
    return line_col(map, map.begin(s)) + " " +
           std::string(text.substr(map.begin(s), map.end(s) - map.begin(s)));
  };
  std::string out;
  for (uint32_t i = 0; i < r->size(); ++i) {
    const Token& t = (*r)[i];
    if (!out.empty()) out += " | ";
    out += covered(t.span);
    if (t.kind == TokenKind::Open) out += " whole " + covered(r->group_span(i));
  }
  return out;
}

TEST(Lexer, SpansCoverTheirTokens) {
  EXPECT_EQ(spans_of("fn f(x: &'a str)\n  {é = \"s\"; 1.5}"),
            "1:1 fn | 1:4 f | 1:5 ( whole 1:5 (x: &'a str) | 1:6 x | 1:7 : | 1:9 & | 1:10 ' | "
            "1:11 a | 1:13 str | 1:16 ) | 2:3 { whole 2:3 {é = \"s\"; 1.5} | 2:4 é | 2:6 = | "
            "2:8 \"s\" | 2:11 ; | 2:13 1.5 | 2:16 }");
  // Every token of a doc comment carries the span of the whole comment.
  EXPECT_EQ(spans_of("x /// d\n"),
            "1:1 x | 1:3 /// d | 1:3 /// d whole 1:3 /// d | 1:3 /// d | 1:3 /// d | 1:3 /// d | "
            "1:3 /// d");
}

TEST(Lexer, GroupsGetThreeSpansAndMatchedPartners) {
  SourceMap map("a (b)");
  Result<TokenStream> r = lex(map.text(), &map);
  ASSERT_TRUE(r.ok());
  // Ids in order of appearance: `a`, then the group's whole, open and close.
  EXPECT_EQ(dump(*r), "ident a @1\nopen ( @3\nident b @5\nclose ) @4\n");
  EXPECT_EQ(r->group_span(1), SpanId{2});
  EXPECT_EQ(r->group_span(3), SpanId{2});
  EXPECT_EQ(r->partner(1), 3u);
  EXPECT_EQ(r->partner(3), 1u);
  EXPECT_EQ(map.span_count(), 6u);
}

TEST(Lexer, WithoutAMapEveryTokenGetsTheGivenSpan) {
  Result<TokenStream> r = lex("#[a] 'b (\"c\") /// d", nullptr, SpanId{9});
  ASSERT_TRUE(r.ok());
  for (uint32_t i = 0; i < r->size(); ++i) {
    EXPECT_EQ((*r)[i].span, SpanId{9}) << i;
    if ((*r)[i].kind == TokenKind::Open || (*r)[i].kind == TokenKind::Close) {
      EXPECT_EQ(r->group_span(i), SpanId{9}) << i;
    }
  }
}

TEST(Lexer, DeepNestingNeedsNoRecursion) {
  constexpr uint32_t DEPTH = 100000;
  std::string text(DEPTH, '(');
  text += 'x';
  text.append(DEPTH, ')');
  Result<TokenStream> r = lex(text, nullptr);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->size(), 2 * DEPTH + 1);
  EXPECT_EQ(r->partner(0), 2 * DEPTH);
  EXPECT_EQ(r->partner(DEPTH - 1), DEPTH + 1);
  EXPECT_TRUE(r->is_ident(DEPTH, "x"));

  text.pop_back();
  EXPECT_EQ(lex(text, nullptr).ok(), false);
}

TEST(SourceMap, LinesAndColumns) {
  // Columns count characters, not bytes; CRLF line breaks are not line text.
  const std::string_view text = "ab\r\né字x\n\nlast";
  SourceMap map(text);
  EXPECT_EQ(line_col(map, 0), "1:1");
  EXPECT_EQ(line_col(map, 2), "1:3");
  EXPECT_EQ(line_col(map, 4), "2:1");
  EXPECT_EQ(line_col(map, static_cast<uint32_t>(text.find('x'))), "2:3");
  EXPECT_EQ(line_col(map, static_cast<uint32_t>(text.find("last"))), "4:1");
  EXPECT_EQ(line_col(map, static_cast<uint32_t>(text.size())), "4:5");
  EXPECT_EQ(map.line_text(1), "ab");
  EXPECT_EQ(map.line_text(static_cast<uint32_t>(text.find('x'))), "é字x");
  EXPECT_EQ(map.line_text(static_cast<uint32_t>(text.find("\n\n") + 1)), "");
  EXPECT_EQ(map.line_text(static_cast<uint32_t>(text.size())), "last");

  // Span 0 is the call site, empty at offset 0 until set.
  EXPECT_EQ(map.begin(CALL_SITE), 0u);
  EXPECT_EQ(map.end(CALL_SITE), 0u);
  map.set_call_site(2, 3);
  EXPECT_EQ(map.end(CALL_SITE), 3u);
}

}  // namespace
}  // namespace marrow::lex
