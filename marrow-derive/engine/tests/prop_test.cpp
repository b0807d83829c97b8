// Field roles: which field is the from, source and backtrace field, which
// types are backtraces, source spans, and the three enum-wide tests.
#include "model/prop.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ast.hpp"
#include "parse/cursor.hpp"
#include "parse/parser.hpp"
#include "support/model_support.hpp"
#include "support/test_support.hpp"

namespace marrow {
namespace {

using testing::build_model;
using testing::BuiltModel;

// The field's name or position, or "-" for none.
std::string member_of(const model::Field* f) {
  // A Rust field can be neither named nor numbered `-`, so this result can't be mistaken for a
  // real field.
  if (f == nullptr) return "-";
  return f->selector.is_named() ? std::string(f->selector.name.text)
                                : std::to_string(f->selector.index);
}

// One struct definition and the `member_of` text expected from four lookups. Roles may share a
// field: `#[from] inner` is expected as both the from and the source field.
struct RoleCase {
  const char* source;
  const char* from;
  const char* source_field;
  const char* backtrace;
  // Equals `backtrace` unless that field is also the from field, where it is `-`. A second
  // candidate is not picked instead: `S(#[from] #[backtrace] E, Backtrace)` expects `0` and then
  // `-`, not `1`.
  const char* distinct_backtrace;
};

// Names and types must match as written: `r#source` gives no source field, and `backtrace:
// Option<Backtrace>` gives no backtrace field, since neither its name nor the wrapped type counts.
TEST(Roles, StructFieldLists) {
  const RoleCase cases[] = {
      {"struct S { a: A, b: B }", "-", "-", "-", "-"},
      // a marked field anywhere beats the name `source`
      {"struct S { #[from] inner: A, source: B }", "inner", "inner", "-", "-"},
      {"struct S { source: B, #[source] cause: C }", "-", "cause", "-", "-"},
      {"struct S { a: A, source: B, c: C }", "-", "source", "-", "-"},
      {"struct S { r#source: B }", "-", "-", "-", "-"},
      // #[source] and #[from] count alike, the first one wins
      {"struct S { #[source] a: A, #[from] b: B }", "b", "a", "-", "-"},
      // `#[from]` with arguments is not the from attribute
      {"struct S { #[from(x)] a: A }", "-", "-", "-", "-"},
      // tuple structs never get a source by name
      {"struct S(Source, E);", "-", "-", "-", "-"},
      {"struct S(#[from] E, Backtrace);", "0", "0", "1", "1"},
      // backtrace: the attribute whatever the type, else the first backtrace type
      {"struct S { a: Backtrace, b: std::backtrace::Backtrace }", "-", "-", "a", "a"},
      {"struct S { backtrace: Option<Backtrace> }", "-", "-", "-", "-"},
      {"struct S { a: Backtrace, #[backtrace] trace: Option<Backtrace> }", "-", "-", "trace",
       "trace"},
      {"struct S { #[backtrace] n: u8 }", "-", "-", "n", "n"},
      // the converted value is itself the backtrace: nothing left to fill
      {"struct S { #[from] #[backtrace] source: E }", "source", "source", "source", "-"},
      {"struct S { #[from] source: E, backtrace: Backtrace }", "source", "source", "backtrace",
       "backtrace"},
      {"struct S(#[from] #[backtrace] E, Backtrace);", "0", "0", "0", "-"},
  };
  for (const RoleCase& c : cases) {
    SCOPED_TRACE(c.source);
    BuiltModel b = build_model(c.source);
    // A row that fails to build ends the whole test here, before `as_struct` is called; a wrong
    // role below only records a failure and the remaining rows still run.
    ASSERT_FALSE(b.error) << b.error_text();
    const model::Struct& s = b.as_struct();
    EXPECT_EQ(member_of(model::from_field(s)), c.from);
    EXPECT_EQ(member_of(model::source_field(s)), c.source_field);
    EXPECT_EQ(member_of(model::backtrace_field(s)), c.backtrace);
    EXPECT_EQ(member_of(model::distinct_backtrace_field(s)), c.distinct_backtrace);
  }
}

// The struct lookups applied to single variants. Roles must not leak between siblings: A has a
// `Backtrace` field, yet C still expects none.
TEST(Roles, VariantsUseTheirOwnFields) {
  BuiltModel b = build_model(R"(
enum E {
    A { source: X, trace: Backtrace },
    B(#[from] #[backtrace] Y),
    C(#[source] Z, u8),
})");
  ASSERT_FALSE(b.error) << b.error_text();
  const Vec<model::Variant>& v = b.as_enum().variants;
  // Fatal on mismatch, because `v[0]` to `v[2]` are indexed below.
  ASSERT_EQ(v.size(), 3u);
  // A's source is found by its name alone, which does not make it a from field.
  EXPECT_EQ(member_of(model::from_field(v[0])), "-");
  EXPECT_EQ(member_of(model::source_field(v[0])), "source");
  EXPECT_EQ(member_of(model::distinct_backtrace_field(v[0])), "trace");
  EXPECT_EQ(member_of(model::from_field(v[1])), "0");
  EXPECT_EQ(member_of(model::backtrace_field(v[1])), "0");
  // Field 0 of B is both the from and the backtrace field, so no separate one remains.
  EXPECT_EQ(member_of(model::distinct_backtrace_field(v[1])), "-");
  EXPECT_EQ(member_of(model::source_field(v[2])), "0");
  EXPECT_EQ(member_of(model::backtrace_field(v[2])), "-");
  EXPECT_EQ(member_of(model::distinct_backtrace_field(v[2])), "-");
}

struct BacktraceTypeCase {
  const char* type;
  bool backtrace;
};

// The accepted rows end in a segment spelled exactly `Backtrace`, whatever path or qualified self
// precedes it. Empty `<>` counts as no arguments, while real arguments, `()` or any wrapper around
// the type make it false.
TEST(Roles, BacktraceTypes) {
  const BacktraceTypeCase cases[] = {
      {"Backtrace", true},        {"std::backtrace::Backtrace", true},
      {"super::Backtrace", true}, {"::Backtrace", true},
      {"Backtrace<>", true},      {"<T as Trait>::Backtrace", true},
      {"<T>::Backtrace", true},   {"Backtrace::Inner", false},
      {"Backtrace<T>", false},    {"Backtrace<'a>", false},
      {"Backtrace()", false},     {"Option<Backtrace>", false},
      {"Box<Backtrace>", false},  {"&Backtrace", false},
      {"(Backtrace)", false},     {"(Backtrace,)", false},
      {"[Backtrace; 1]", false},  {"backtrace", false},
      {"r#Backtrace", false},     {"dyn Backtrace", false},
  };
  for (const BacktraceTypeCase& c : cases) {
    SCOPED_TRACE(c.type);
    auto src = testing::lex_source(c.type);
    parse::TokenCursor cur(src->tokens, 0, src->tokens.size());
    Result<parse::TypeExpr> ty = parse::parse_type(cur);
    ASSERT_TRUE(ty) << testing::describe(*src, ty.error());
    // Without this, a parse that stopped after the first segment of `Backtrace::Inner` would be
    // judged on that prefix alone.
    ASSERT_TRUE(cur.at_end());
    EXPECT_EQ(model::type_is_backtrace(*ty), c.backtrace);
  }
}

struct SourceSpanCase {
  const char* source;
  const char* span;  // "L:C text"
};

// The rows fix an order of preference: `#[source]`, even when written after `#[from]`, then
// `#[from]`, then the field's name. A bare tuple field has none of these and gets the display
// attribute's literal.
TEST(Roles, SourceSpan) {
  const SourceSpanCase cases[] = {
      {"struct S { #[from] #[source] e: E }", "1:22 source"},
      {"struct S { #[source] #[from] e: E }", "1:14 source"},
      {"struct S { #[from] e: E }", "1:14 from"},
      {"struct S { source: E }", "1:12 source"},
      {R"(#[error("{0}")] struct S(E);)", R"(1:9 "{0}")"},
  };
  for (const SourceSpanCase& c : cases) {
    SCOPED_TRACE(c.source);
    BuiltModel b = build_model(c.source);
    ASSERT_FALSE(b.error) << b.error_text();
    SpanId span = model::source_span(b.as_struct().fields[0]);
    // Position and text are compared together, so a span that starts correctly but covers the
    // wrong length fails too. In the first row `source` starts at column 22, giving `1:22 source`.
    EXPECT_EQ(b.source->at(span) + " " + std::string(b.source->text_of(span)), c.span);
  }
}

struct EnumCase {
  const char* source;
  bool has_source;
  // True for an attribute on the enum or a message on at least one variant. Transparent variants
  // count only when no variant is left without one, so `A(X)` transparent beside a plain `B` gives
  // false; an empty enum gives true.
  bool has_display;
  bool has_backtrace;
};

// Source and backtrace need just one variant that has them, and `transparent` on a variant or on
// the enum counts as a source.
TEST(Roles, EnumSummaries) {
  const EnumCase cases[] = {
      {"enum E {}", false, true, false},
      {"enum E { A, B(X) }", false, false, false},
      {R"(enum E { #[error("a")] A, B })", false, true, false},
      {R"(#[error("e")] enum E { A })", false, true, false},
      {"#[error(transparent)] enum E { A(X) }", true, true, false},
      {"enum E { #[error(transparent)] A(X), #[error(transparent)] B(Y) }", true, true, false},
      {"enum E { #[error(transparent)] A(X), B }", true, false, false},
      {"enum E { A { source: X }, B(Backtrace) }", true, false, true},
      {"enum E { A(#[from] X), B { #[backtrace] t: T } }", true, false, true},
  };
  for (const EnumCase& c : cases) {
    SCOPED_TRACE(c.source);
    BuiltModel b = build_model(c.source);
    ASSERT_FALSE(b.error) << b.error_text();
    const model::Enum& e = b.as_enum();
    EXPECT_EQ(model::has_source(e), c.has_source);
    EXPECT_EQ(model::has_display(e), c.has_display);
    EXPECT_EQ(model::has_backtrace(e), c.has_backtrace);
  }
}

}  // namespace
}  // namespace marrow
