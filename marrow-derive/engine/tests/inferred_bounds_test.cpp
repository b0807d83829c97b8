#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "attr/attr.hpp"
#include "model/generics.hpp"
#include "parse/parser.hpp"
#include "source/lexer.hpp"
#include "support/test_support.hpp"

namespace marrow {
namespace {

using attr::Trait;
using model::InferredBounds;
using testing::lex_source;
using testing::Source;
using testing::text_of_rust;

struct Parsed {
  std::unique_ptr<Source> src;
  std::optional<parse::TypeDefinition> def;

  const parse::GenericParams& generics() const { return def->generics; }
  // The type of field `field` of the struct, or of variant `variant`.
  const parse::TypeExpr& struct_field(size_t field) const { return def->fields.fields[field].ty; }
  const parse::TypeExpr& variant_field(size_t variant, size_t field) const {
    return def->variants[variant].fields.fields[field].ty;
  }
};

std::unique_ptr<Parsed> parse(std::string_view code) {
  auto p = std::make_unique<Parsed>();
  p->src = lex_source(code);
  Result<parse::TypeDefinition> def = testing::parse_source(*p->src);
  EXPECT_TRUE(def.ok()) << "parse error: " << (def.ok() ? "" : def.error().message) << " in "
                        << code;
  if (def.ok()) p->def = def.take();
  return p;
}

// Tokens with call-site spans, as the expansions write bounds.
lex::TokenStream tokens(std::string_view code) {
  Result<lex::TokenStream> r = source::lex(code, nullptr);
  EXPECT_TRUE(r.ok()) << code;
  return r.ok() ? r.take() : lex::TokenStream();
}

const char* const SOURCE_BOUND = "std::error::Error + 'static";

TEST(InferredBounds, SourcesOfOneParameterShareOnePredicateBeforeSelf) {
  auto p = parse("enum E<T> { A(#[source] T), B { #[source] inner: T } }");
  ASSERT_TRUE(p->def);
  InferredBounds b;
  b.insert(p->variant_field(0, 0), tokens(SOURCE_BOUND));
  b.insert(p->variant_field(1, 0), tokens(SOURCE_BOUND));
  b.insert(tokens("Self"), Trait::Debug);
  b.insert(tokens("Self"), Trait::Display);
  lex::TokenStream out = b.augment_where_clause(p->generics());
  EXPECT_EQ(lex::text_form(out), text_of_rust("where T: std::error::Error + 'static, "
                                              "Self: ::core::fmt::Debug + ::core::fmt::Display"));
  // A new `where`; the key keeps the span of its first insertion.
  EXPECT_EQ(out[0].span, CALL_SITE);
  EXPECT_EQ(p->src->at(out[1].span), "1:25");
  EXPECT_EQ(out[2].span, CALL_SITE);  // `:`
}

TEST(InferredBounds, AppendsToTheUsersWhereClause) {
  const char* const cases[] = {
      "struct S<T> where T: Clone { #[source] inner: T }",
      "struct S<T> where T: Clone, { #[source] inner: T }",
      // The user's comma is joined to the `;`; not to what is appended.
      "struct S<T>(T) where T: Clone,;",
  };
  for (const char* code : cases) {
    auto p = parse(code);
    ASSERT_TRUE(p->def);
    InferredBounds b;
    b.insert(p->struct_field(0), tokens(SOURCE_BOUND));
    b.insert(tokens("Self"), Trait::Debug);
    b.insert(tokens("Self"), Trait::Display);
    lex::TokenStream out = b.augment_where_clause(p->generics());
    EXPECT_EQ(lex::text_form(out), text_of_rust("where T: Clone, T: std::error::Error + 'static, "
                                                "Self: ::core::fmt::Debug + ::core::fmt::Display"))
        << code;
    // The user's `where` and predicate keep their tokens and spans.
    EXPECT_EQ(p->src->text_of(out[0].span), "where") << code;
    EXPECT_EQ(p->src->text_of(out[1].span), "T") << code;
    EXPECT_EQ(p->src->text_of(out[3].span), "Clone") << code;
  }
}

TEST(InferredBounds, NothingInferredLeavesTheUsersClause) {
  struct Case {
    const char* code;
    const char* expected;
  };
  const Case cases[] = {
      {"struct S<T> { a: T }", ""},
      {"struct S<T> where T: Clone { a: T }", "where T: Clone"},
      {"struct S<T> where T: Clone, { a: T }", "where T: Clone,"},
      {"struct S<'a, T> where T: 'a, T: Copy { a: &'a T }", "where T: 'a, T: Copy"},
  };
  for (const Case& c : cases) {
    auto p = parse(c.code);
    ASSERT_TRUE(p->def);
    lex::TokenStream out = InferredBounds().augment_where_clause(p->generics());
    EXPECT_EQ(lex::text_form(out), text_of_rust(c.expected)) << c.code;
  }
}

TEST(InferredBounds, InferredOnlyWithoutUserClause) {
  auto p = parse("struct S<T>(T);");
  ASSERT_TRUE(p->def);
  InferredBounds b;
  b.insert(p->struct_field(0), Trait::Display);
  EXPECT_EQ(lex::text_form(b.augment_where_clause(p->generics())),
            text_of_rust("where T: ::core::fmt::Display"));
}

// A key's `>` is joined to the `,` after `Box<T>` where the user wrote it,
// and to nothing before `}`: the predicates read the same either way, with
// the `>` standing apart from the `:` written after it.
TEST(InferredBounds, PredicatesDoNotDependOnWhatFollowedTheUsersType) {
  auto p = parse("struct S<T> { a: Box<T>, b: Box<T> }");
  ASSERT_TRUE(p->def);
  for (size_t field : {0, 1}) {
    InferredBounds b;
    b.insert(p->struct_field(field), tokens("Into<T>"));
    b.insert(p->struct_field(field), Trait::Debug);
    EXPECT_EQ(lex::text_form(b.augment_where_clause(p->generics())),
              text_of_rust("where Box<T> : Into<T> + ::core::fmt::Debug"))
        << field;
  }
}

TEST(InferredBounds, BoundsDedupByTextAndStayWhole) {
  auto p = parse("struct S<T> { a: T, b: T, c: Box<T>, d: std::io::Error, e: io::Error }");
  ASSERT_TRUE(p->def);
  InferredBounds b;
  // Same text twice is dropped; `Error` and `Error + 'static` differ.
  b.insert(p->struct_field(0), tokens("std::error::Error"));
  b.insert(p->struct_field(1), tokens(SOURCE_BOUND));
  b.insert(p->struct_field(0), tokens(SOURCE_BOUND));
  b.insert(p->struct_field(1), tokens("std::error::Error"));
  // Display then Debug: first-seen order, not trait order.
  b.insert(p->struct_field(2), Trait::Display);
  b.insert(p->struct_field(2), Trait::Debug);
  b.insert(p->struct_field(2), Trait::Display);
  // Different spellings of one type are different keys.
  b.insert(p->struct_field(3), Trait::Debug);
  b.insert(p->struct_field(4), Trait::Debug);
  // A bound with `+` is not split, so its parts are new bounds.
  b.insert(tokens("Self"), tokens("A + B"));
  b.insert(tokens("Self"), tokens("A"));
  b.insert(tokens("Self"), tokens("B + A"));
  b.insert(tokens("Self"), tokens("A + B"));
  lex::TokenStream out = b.augment_where_clause(p->generics());
  EXPECT_EQ(lex::text_form(out),
            text_of_rust("where T: std::error::Error + std::error::Error + 'static, "
                         "Box<T> : ::core::fmt::Display + ::core::fmt::Debug, "
                         "std::io::Error: ::core::fmt::Debug, io::Error: ::core::fmt::Debug, "
                         "Self: A + B + A + B + A"));
}

TEST(InferredBounds, RepeatedKeyKeepsTheFirstSpans) {
  auto p = parse("struct S<T> {\n  a: Vec<T>,\n  b: Vec<T>,\n}");
  ASSERT_TRUE(p->def);
  InferredBounds b;
  b.insert(p->struct_field(1), Trait::Debug);
  b.insert(p->struct_field(0), Trait::Display);
  lex::TokenStream out = b.augment_where_clause(p->generics());
  EXPECT_EQ(lex::text_form(out),
            text_of_rust("where Vec<T> : ::core::fmt::Debug + ::core::fmt::Display"));
  // `Vec` `<` `T` `>` from the field `b` on line 3.
  for (uint32_t i = 1; i <= 4; ++i) EXPECT_EQ(p->src->at(out[i].span).substr(0, 2), "3:") << i;
  // The `+` between bounds is written at the call site.
  for (uint32_t i = 0; i < out.size(); ++i) {
    if (out.is_punct(i, '+')) {
      EXPECT_EQ(out[i].span, CALL_SITE);
    }
  }
}

}  // namespace
}  // namespace marrow
