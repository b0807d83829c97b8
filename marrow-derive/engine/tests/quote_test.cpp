#include "lex/quote.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lex/tokens.hpp"
#include "source/token_dump.hpp"
#include "support/test_support.hpp"

namespace marrow {
namespace {

using lex::Template;
using lex::TokenKind;
using lex::TokenRange;
using lex::TokenStream;
using testing::lex_source;
using testing::Source;

// The tokens of `source` from index `begin` to `end`.
TokenRange range_of(const Source& source, uint32_t begin, uint32_t end) {
  return TokenRange{&source.tokens, begin, end};
}

TEST(Template, FindsHolesButKeepsAttributes) {
  struct Case {
    const char* text;
    std::vector<std::string_view> holes;
  };
  const Case cases[] = {
      {"let #name = #value;", {"name", "value"}},
      {"#[allow(dead_code)] fn f() {}", {}},
      {"#![doc = \"x\"] #a", {"a"}},
      {"#first #second", {"first", "second"}},
      {"impl #g X for #name #g {}", {"g", "name", "g"}},
      {"{ ( #deep ) }", {"deep"}},
  };
  for (const Case& c : cases) {
    const Template t(c.text);
    std::vector<std::string_view> holes;
    for (uint32_t i = 0; i < t.hole_count(); ++i) holes.push_back(std::string_view(t.hole_name(i)));
    EXPECT_EQ(holes, c.holes) << c.text;
  }
}

TEST(Template, FillsHolesInOrderAndKeepsAttributes) {
  auto src = lex_source("x 1 + 2 Vec<u8>");
  const Template t(R"rs(#[inline] let #name: #ty = { #value };)rs");
  TokenStream out = t.fill({
      {"name", range_of(*src, 0, 1)},
      {"value", range_of(*src, 1, 4)},
      {"ty", range_of(*src, 4, 8)},
  });
  EXPECT_EQ(lex::text_form(out), testing::text_of_rust("#[inline] let x: Vec<u8> = { 1 + 2 };"));
  EXPECT_TRUE(out.balanced());
}

TEST(Template, HoleFilledWithNothingLeavesNoTrace) {
  const Template t("impl #generics Trait for X #where_clause {}");
  TokenStream empty;
  EXPECT_EQ(lex::text_form(t.fill({{"generics", empty}, {"where_clause", empty}})),
            testing::text_of_rust("impl Trait for X {}"));
}

// Written tokens get the call site or the given span; filled tokens keep theirs.
TEST(Template, SpansOfWrittenAndFilledTokens) {
  auto src = lex_source("given\nfield");
  const SpanId given = src->tokens[0].span;
  const Template t("self.#member.get()");
  for (SpanId span : {CALL_SITE, given}) {
    TokenStream out = t.fill({{"member", range_of(*src, 1, 2)}}, span);
    ASSERT_EQ(lex::text_form(out), testing::text_of_rust("self.field.get()"));
    std::vector<std::string> spans;
    for (uint32_t i = 0; i < out.size(); ++i) spans.push_back(src->at(out[i].span));
    const std::string w = span == given ? "1:1" : "call_site";
    // self . field . get ( )
    EXPECT_EQ(spans, (std::vector<std::string>{w, w, "2:1", w, w, w, w}));
  }
}

TEST(Template, GroupsTakeTheGivenSpanAndStayMatched) {
  auto src = lex_source("given [inner]");
  const SpanId given = src->tokens[0].span;
  // The hole's own group keeps its spans inside the template's group.
  const Template t("f(#arg, { 1 })");
  TokenStream out = t.fill({{"arg", range_of(*src, 1, 4)}}, given);
  ASSERT_EQ(lex::text_form(out), testing::text_of_rust("f([inner], { 1 })"));
  for (uint32_t i = 0; i < out.size(); ++i) {
    const lex::Token& tok = out[i];
    if (tok.kind != TokenKind::Open) continue;
    uint32_t close = out.partner(i);
    ASSERT_EQ(out[close].kind, TokenKind::Close);
    EXPECT_EQ(out.partner(close), i);
    const bool from_hole = tok.delim == lex::Delimiter::Bracket;
    const std::string expected = from_hole ? "1:7" : "1:1";
    EXPECT_EQ(src->at(tok.span), expected) << i;
    EXPECT_EQ(src->at(out.group_span(i)), expected) << i;
    EXPECT_EQ(src->at(out[close].span), from_hole ? "1:13" : "1:1") << i;
  }
}

// Spacing at a hole: the output reads as the template's text with the filled
// tokens written in place, whatever spacing they had where they came from.
TEST(Template, SpacingAtHolesFollowsTheText) {
  struct Case {
    const char* text;
    const char* fill;  // lexed, and its tokens [begin, end) filled in
    uint32_t begin, end;
    const char* expected;
  };
  const Case cases[] = {
      {"&#x", "&y", 0, 2, "&&y"},
      {"&#x", "y", 0, 1, "&y"},
      {"From<#ty>", "Vec<u8>", 0, 4, "From<Vec<u8>>"},
      {"From<#ty>", "'a", 0, 2, "From<'a>"},
      // `Vec<u8>` cut from `Option<Vec<u8>>`: its `>` was joined to the next
      {"From<#ty> for", "Option<Vec<u8>>", 2, 6, "From<Vec<u8>> for"},
      {"#ty for", "Option<Vec<u8>>", 2, 6, "Vec<u8> for"},
      {"x #step.y", ".as_ref()?", 0, 5, "x .as_ref()?.y"},
      {"x #step .y", ".as_ref()?", 0, 5, "x .as_ref()? .y"},
      {"x<#empty>", "", 0, 0, "x<>"},
      {"a::#empty b", "", 0, 0, "a:: b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto src = lex_source(c.fill);
    const Template t(c.text);
    ASSERT_GE(t.hole_count(), 1u);
    TokenStream out = t.fill({{t.hole_name(0), range_of(*src, c.begin, c.end)}});
    EXPECT_EQ(lex::text_form(out), testing::text_of_rust(c.expected));
  }
  // The template's own runs keep their spacing.
  EXPECT_EQ(lex::text_form(Template("a::b -> 'x").fill({})), testing::text_of_rust("a::b -> 'x"));
}

TEST(Template, FillIntoAppends) {
  const Template t("#x,");
  TokenStream one;
  one.push_ident("a", CALL_SITE);
  TokenStream out;
  t.fill_into(out, {{"x", one}});
  t.fill_into(out, {{"x", one}});
  EXPECT_EQ(lex::text_form(out), testing::text_of_rust("a, a,"));
}

// Filling in two steps around a hole whose tokens the caller appends itself
// (fill_to, then Split::finish) gives what one fill gives: the same tokens,
// spacing, spans and matched groups.
TEST(Template, FillInStepsEqualsOneFill) {
  struct Case {
    const char* text;
    const char* fill;  // lexed, and its tokens [begin, end) go in the first hole
    uint32_t begin, end;
  };
  const Case cases[] = {
      {"&#x", "&y", 0, 2},
      {"&#x", "y", 0, 1},
      {"From<#ty>", "Vec<u8>", 0, 4},
      {"From<#ty>", "'a", 0, 2},
      {"From<#ty> for", "Option<Vec<u8>>", 2, 6},
      {"x #step.y", ".as_ref()?", 0, 5},
      {"x<#empty>", "", 0, 0},
      {"a::#empty b", "", 0, 0},
      // Inside groups the template opens before the hole and closes after it.
      {"impl X { fn f() { #body } }", "a; [b]", 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto src = lex_source(c.fill);
    const Template t(c.text);
    const Str name = t.hole_name(0);
    for (SpanId span : {CALL_SITE, SpanId{7}}) {
      const TokenStream one = t.fill({{name, range_of(*src, c.begin, c.end)}}, span);
      TokenStream out;
      const Template::Split at = t.fill_to(out, name, {}, span);
      out.append(src->tokens, c.begin, c.end);
      at.finish(out);
      EXPECT_TRUE(out.balanced());
      EXPECT_EQ(lex::dump(out), lex::dump(one));
    }
  }

  // Other holes before and after the split one.
  auto src = lex_source("T U v w");
  const Template t("impl<#g> X for #name { fn f() { #body } fn g(&#second) {} } #tail");
  const TokenStream one = t.fill({
      {"g", range_of(*src, 0, 1)},
      {"name", range_of(*src, 1, 2)},
      {"body", range_of(*src, 2, 3)},
      {"second", range_of(*src, 3, 4)},
      {"tail", range_of(*src, 0, 2)},
  });
  TokenStream out;
  const Template::Split body =
      t.fill_to(out, "body", {{"g", range_of(*src, 0, 1)}, {"name", range_of(*src, 1, 2)}});
  out.append(src->tokens, 2, 3);
  body.finish(out, {{"second", range_of(*src, 3, 4)}, {"tail", range_of(*src, 0, 2)}});
  EXPECT_TRUE(out.balanced());
  EXPECT_EQ(lex::dump(out), lex::dump(one));
}

// A hole that is never filled and a name that the template lacks are bugs in
// the calling code: debug builds stop on them, release builds leave the hole
// empty and ignore the name.
TEST(TemplateDeathTest, UnfilledHole) {
  const Template t("let #name = #value;");
  TokenStream x;
  x.push_ident("x", CALL_SITE);
#ifndef NDEBUG
  EXPECT_DEATH(t.fill({{"name", x}}), "not filled");
#else
  EXPECT_EQ(lex::text_form(t.fill({{"name", x}})), testing::text_of_rust("let x = ;"));
#endif
}

TEST(TemplateDeathTest, UnknownSplitHole) {
  const Template t("let #name = 1;");
  TokenStream out;
#ifndef NDEBUG
  EXPECT_DEATH(t.fill_to(out, "nmae", {{"name", out}}), "split hole is not in the template");
#else
  TokenStream x;
  x.push_ident("x", CALL_SITE);
  t.fill_to(out, "nmae", {{"name", x}}).finish(out);
  EXPECT_EQ(lex::text_form(out), testing::text_of_rust("let x = 1;"));
#endif
}

TEST(TemplateDeathTest, UnknownHole) {
  const Template t("let #name = 1;");
  TokenStream x;
  x.push_ident("x", CALL_SITE);
#ifndef NDEBUG
  EXPECT_DEATH(t.fill({{"name", x}, {"nmae", x}}), "not in the template");
#else
  EXPECT_EQ(lex::text_form(t.fill({{"name", x}, {"nmae", x}})),
            testing::text_of_rust("let x = 1;"));
#endif
}

}  // namespace
}  // namespace marrow
