// The token model: text form, dump, appending, and the size a stream can
// hold.
#include "lex/tokens.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "entry/lib.hpp"
#include "entry/wire.hpp"
#include "lex/quote.hpp"
#include "source/lexer.hpp"
#include "source/token_dump.hpp"
#include "support/text_print.hpp"

namespace marrow::lex {
namespace {

using source::lex;
using source::SourceMap;

TokenStream lexed(std::string_view text, SourceMap* map = nullptr) {
  Result<TokenStream> r = lex(text, map);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? r.take() : TokenStream();
}

TEST(Tokens, TextForm) {
  static constexpr struct {
    std::string_view text;
    std::string_view form;
  } CASES[] = {
      {"f(a,b)", "f (a , b)"},
      {"( x )  [ ]", "(x) []"},
      {"S{a}", "S { a }"},
      {"{ }", "{}"},
      {"{{}}", "{ {} }"},
      {"a::b=>c..=d", "a :: b => c ..= d"},  // joint punctuation stays together
      {"a+ =b", "a + = b"},                  // ... and only joint punctuation
      {"&'a T", "& 'a T"},
      {"#[a]#![b]", "# [a] #! [b]"},
      {"x(y)z", "x (y) z"},
      {"r#type 1u8 \"s\"x", "r#type 1u8 \"s\"x"},
  };
  for (const auto& c : CASES) EXPECT_EQ(text_form(lexed(c.text)), c.form) << c.text;

  // Spans never show.
  SourceMap map("f(a, b)");
  EXPECT_EQ(text_form(lexed(map.text(), &map)), "f (a , b)");

  // A range of a stream; an invisible group adds no delimiters.
  TokenStream s = lexed("a (b c) d");
  EXPECT_EQ(text_form(s, 2, 4), "b c");
  EXPECT_EQ(text_form(TokenRange{&s, 1, 5}), "(b c)");
  TokenStream inv;
  inv.push_ident("a", CALL_SITE);
  inv.open(Delimiter::None, CALL_SITE);
  inv.push_ident("b", CALL_SITE);
  inv.close();
  inv.push_ident("c", CALL_SITE);
  EXPECT_EQ(text_form(inv), "a b c");
}

TEST(Tokens, Dump) {
  TokenStream s;
  s.push_ident("r#a", SpanId{1});
  s.push_punct('\'', true, SpanId{2});
  s.push_ident("b", SpanId{3});
  s.open(Delimiter::None, SpanId{4}, SpanId{5}, SpanId{6});
  s.push_literal("1.0", SpanId{7});
  s.close();
  EXPECT_EQ(dump(s),
            "ident r#a raw @1\npunct ' joint @2\nident b @3\nopen <none> @5\nliteral 1.0 @7\n"
            "close </none> @6\n");
  EXPECT_EQ(s.group_span(3), SpanId{4});
  EXPECT_EQ(s.group_span(5), SpanId{4});
}

TEST(Tokens, AppendKeepsSpansFlagsAndPartners) {
  SourceMap map("x (a::b [c]) y");
  TokenStream src = lexed(map.text(), &map);
  TokenStream dst = lexed("p q");
  dst.append(src, 1, 10);  // (a::b [c])
  dst.push_ident("z", CALL_SITE);
  EXPECT_EQ(text_form(dst), "p q (a :: b [c]) z");
  ASSERT_EQ(dst.size(), 12u);
  EXPECT_EQ(dst.partner(2), 10u);
  EXPECT_EQ(dst.partner(10), 2u);
  EXPECT_EQ(dst.partner(7), 9u);
  EXPECT_EQ(dst.tree_end(2), 11u);
  for (uint32_t i = 0; i < 9; ++i) {
    EXPECT_EQ(dst[2 + i].span, src[1 + i].span) << i;
    EXPECT_EQ(dst[2 + i].flags, src[1 + i].flags) << i;
  }
  EXPECT_EQ(dst.group_span(2), src.group_span(1));
  EXPECT_TRUE(dst.is_joint(4));

  // A stream appended to itself.
  TokenStream twice = lexed("(a)");
  twice.append(twice);
  EXPECT_EQ(text_form(twice), "(a) (a)");
  EXPECT_EQ(twice.partner(3), 5u);
}

// An identifier resolved at another span keeps that resolution through
// every copy (append, a template's hole, a spanned template's fill);
// resolving one where it stands records nothing.
TEST(Tokens, ResolvedIdentifiers) {
  TokenStream s;
  s.push_resolved_ident("value", SpanId{2}, SpanId{5});
  s.push_ident("other", SpanId{3});
  s.resolve_at(1, SpanId{3});
  EXPECT_EQ(dump(s), "ident value resolved@5 @2\nident other @3\n");
  EXPECT_EQ(s.resolution(0), SpanId{5});
  EXPECT_EQ(s.resolution(1), SpanId{3});

  TokenStream copy = lexed("x");
  copy.append(s);
  EXPECT_EQ(dump(copy), "ident x @0\nident value resolved@5 @2\nident other @3\n");

  static const Template LET(R"rs(let y = #v;)rs");
  const TokenStream filled = LET.fill({{"v", s}}, SpanId{9});
  ASSERT_EQ(filled.size(), 6u);
  EXPECT_EQ(filled.resolution(3), SpanId{5});
  EXPECT_EQ(filled[3].span, SpanId{2});
  EXPECT_EQ(filled.resolution(1), filled[1].span);  // `y`, written out
}

TEST(Tokens, AppendingPiecesGrowsGeometrically) {
  // Appending many small pieces must not reallocate on every call.
  TokenStream piece;
  piece.push_ident("a", CALL_SITE);
  TokenStream s;
  const Token* data = nullptr;
  int moves = 0;
  for (int i = 0; i < 10000; ++i) {
    s.append(piece);
    if (&s[0] != data) ++moves;
    data = &s[0];
  }
  EXPECT_LT(moves, 64);
}

TEST(Tokens, SetLastJoint) {
  TokenStream s;
  s.push_punct('=', false, CALL_SITE);
  s.set_last_joint(true);
  s.push_punct('>', false, CALL_SITE);
  EXPECT_EQ(text_form(s), "=>");
  s.set_last_joint(true);
  s.set_last_joint(false);
  s.push_ident("x", CALL_SITE);
  EXPECT_EQ(text_form(s), "=> x");
}

TEST(Tokens, RangeSpans) {
  SourceMap map("a (b) c");
  TokenStream s = lexed(map.text(), &map);
  // Tokens: a @1, ( @3 (group @2), b @5, ) @4, c @6.
  EXPECT_EQ((TokenRange{&s, 0, 1}).first_span(), SpanId{1});
  EXPECT_EQ((TokenRange{&s, 1, 4}).first_span(), SpanId{2});
  EXPECT_EQ((TokenRange{&s, 1, 4}).last_span(), SpanId{2});
  EXPECT_EQ((TokenRange{&s, 0, 5}).last_span(), SpanId{6});
  EXPECT_EQ((TokenRange{&s, 2, 2}).first_span(), CALL_SITE);
  EXPECT_EQ((TokenRange{&s, 2, 2}).last_span(), CALL_SITE);
}

// A stream's offsets and indices are 32 bits; past its limit (a small one
// here) it says so, and no token points at text that is not its own.
TEST(OutputSize, AStreamPastItsLimitOverflowsAndKeepsEveryTokenItsOwnText) {
  static constexpr struct {
    const char* name;
    void (*build)(TokenStream& s);  // on a stream limited to 8 bytes and tokens
    bool overflowed;
  } CASES[] = {
      {"exactly the limit", [](TokenStream& s) { s.push_ident("abcdefgh", CALL_SITE); }, false},
      {"one byte more",
       [](TokenStream& s) {
         s.push_ident("abcdefgh", CALL_SITE);
         s.push_punct(',', false, CALL_SITE);
       },
       true},
      {"a literal too long", [](TokenStream& s) { s.push_literal("\"123456789\"", CALL_SITE); },
       true},
      {"too many groups",
       [](TokenStream& s) {
         for (int i = 0; i < 5; ++i) {
           s.open(Delimiter::Parenthesis, CALL_SITE);
           s.close();
         }
       },
       true},
      {"an append that does not fit",
       [](TokenStream& s) {
         TokenStream piece;
         piece.push_ident("abcde", CALL_SITE);
         s.append(piece);
         s.append(piece);
       },
       true},
      {"a template filled past it",
       [](TokenStream& s) {
         static const Template T(R"rs(let #x = 1;)rs");
         TokenStream x;
         x.push_ident("abc", CALL_SITE);
         T.fill_into(s, {{"x", x}});
         T.fill_into(s, {{"x", x}});
       },
       true},
  };
  for (const auto& c : CASES) {
    TokenStream s(8);
    c.build(s);
    EXPECT_EQ(s.overflowed(), c.overflowed) << c.name;
    // Every spelling lies inside the arena; texts kept from before the
    // overflow are the ones pushed.
    for (uint32_t i = 0; i < s.size(); ++i) {
      Str text = s.text(i);
      if (s[i].kind == TokenKind::Ident) {
        EXPECT_TRUE(text.empty() || text == "abcdefgh" || text == "abcde" || text == "abc" ||
                    text == "let")
            << c.name << " token " << i << ": " << text;
      }
    }
  }
}

TEST(OutputSize, AnOverflowedStreamPassesItsStateOn) {
  TokenStream big(4);
  big.push_ident("toolong", CALL_SITE);
  ASSERT_TRUE(big.overflowed());
  EXPECT_EQ(big.text(0), "");  // not some other token's text

  TokenStream out;
  out.push_ident("a", CALL_SITE);
  out.append(big);
  EXPECT_TRUE(out.overflowed());
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out.text(0), "a");
  EXPECT_EQ(out.text(1), "");  // the copy has no spelling either

  static const Template T(R"rs(f(#x))rs");
  TokenStream filled = T.fill({{"x", big}});
  EXPECT_TRUE(filled.overflowed());
}

// The entry reports an overflowed output instead of encoding it.
TEST(OutputSize, TheEntryRefusesAnOverflowedOutput) {
  TokenStream fine;
  fine.push_ident("a", CALL_SITE);
  Text encoded, expected;
  ASSERT_TRUE(entry::encode_output(fine, encoded).ok());
  ASSERT_TRUE(entry::encode(fine, expected));
  EXPECT_EQ(encoded, expected);

  TokenStream big(2);
  big.push_ident("abc", CALL_SITE);
  Text refused;
  Status st = entry::encode_output(big, refused);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().message, "output too large");
  EXPECT_EQ(refused, "");
}

}  // namespace
}  // namespace marrow::lex
