// Building the input model: members and their spans, the hand-down of
// enum-level attributes, which error is met first, and which field types
// mention a type parameter.
#include "model/ast.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attr/attr.hpp"
#include "lex/tokens.hpp"
#include "model/generics.hpp"
#include "model/span.hpp"
#include "source/token_dump.hpp"
#include "support/model_support.hpp"
#include "support/test_support.hpp"

namespace marrow {
namespace {

using testing::build_model;
using testing::BuiltModel;

// "call_site", or "L:C <covered text>".
std::string span_text(const testing::Source& src, SpanId span) {
  // A call-site span is answered with a fixed word before the source is consulted, so the tables
  // can tell "no attribute to point at" from a real position.
  if (span == CALL_SITE) return "call_site";
  return src.at(span) + " " + std::string(src.text_of(span));
}

// The reference points into `b`, so the built model has to outlive it. A negative `variant`
// selects the struct's fields. Otherwise it is used directly as an index, with no range check
// here, so a row has to name a variant that its source declares.
const Vec<model::Field>& fields_of(const BuiltModel& b, int variant) {
  if (variant < 0) return b.as_struct().fields;
  return b.as_enum().variants[variant].fields;
}

// ---- positional members -----------------------------------------------------

struct PositionalCase {
  const char* source;
  int variant;  // -1: the struct's fields
  // Expected `span_text` for all fields in the chosen list, since the loop compares each of them
  // with this one string. In `1:9`, the 9 is the column just after the eight characters of
  // `#[error(`.
  const char* span;
};

// A tuple field has no identifier to point at, so its member borrows a span from an attribute. The
// literal beats the keyword even when written second: in `#[error(transparent)] #[error("x")]` the
// second attribute starts at column 23 and its literal at 31. A variant's own attributes are asked
// before the enum's, so its own `transparent` at 1:32 beats the enum's literal, although that
// variant also inherits the enum's display.
TEST(PositionalSpan, FollowsTheNearestDisplayOrTransparentAttribute) {
  const PositionalCase cases[] = {
      // struct: display literal, else transparent keyword, else call site
      {R"(#[error("a {0}")] struct S(u8, u16);)", -1, R"(1:9 "a {0}")"},
      {R"(#[error(transparent)] struct S(E);)", -1, "1:9 transparent"},
      {R"(#[error(transparent)] #[error("x")] struct S(E);)", -1, R"(1:31 "x")"},
      {R"(struct S(u8, u16);)", -1, "call_site"},
      {R"(#[doc = "x"] struct S(u8);)", -1, "call_site"},
      // variant: its own attributes first, then the enum's, then call site
      {R"(#[error("e")] enum E { #[error("v")] A(u8) })", 0, R"(1:32 "v")"},
      {R"(#[error("e")] enum E { #[error(transparent)] A(u8) })", 0, "1:32 transparent"},
      {R"(#[error("e")] enum E { A(u8, u16) })", 0, R"(1:9 "e")"},
      {R"(#[error(transparent)] enum E { A(u8) })", 0, "1:9 transparent"},
      {R"(#[error(transparent)] #[error("e")] enum E { A(u8) })", 0, R"(1:31 "e")"},
      {R"(enum E { #[error("v")] A(u8), B(u8) })", 1, "call_site"},
  };
  for (const PositionalCase& c : cases) {
    SCOPED_TRACE(c.source);
    BuiltModel b = build_model(c.source);
    ASSERT_FALSE(b.error) << b.error_text();
    const Vec<model::Field>& fields = fields_of(b, c.variant);
    // Without this check an empty field list would skip the loop and the row would pass with
    // nothing compared.
    ASSERT_FALSE(fields.empty());
    for (uint32_t i = 0; i < fields.size(); ++i) {
      const model::FieldMember& m = fields[i].selector;
      ASSERT_FALSE(m.is_named());
      // The index counts from zero in declaration order within one field list, so `S(u8, u16)`
      // gives 0 and 1 while both members share a single span.
      EXPECT_EQ(m.index, i);
      EXPECT_EQ(span_text(*b.source, model::member_span(m)), c.span);
    }
  }
}

// The `r#` prefix belongs to the name and survives into the binding. `type` alone is a Rust
// keyword, so generated code that dropped the prefix would not parse. The identifier's own span is
// used here, and no attribute is involved.
TEST(FieldMember, NamedFieldsKeepTheirIdentifier) {
  BuiltModel b = build_model("struct S { a: u8, r#type: u16 }");
  ASSERT_FALSE(b.error) << b.error_text();
  const Vec<model::Field>& f = b.as_struct().fields;
  ASSERT_EQ(f.size(), 2u);
  EXPECT_TRUE(f[1].selector.is_named());
  EXPECT_EQ(f[1].selector.name.text, "r#type");
  EXPECT_EQ(span_text(*b.source, model::member_span(f[1].selector)), "1:19 r#type");
  EXPECT_EQ(f[1].selector.binding().text, "r#type");
  EXPECT_EQ(lex::text_form(f[1].field_type->tokens), "u16");
  // Comparing addresses shows that the model refers to the parsed field instead of holding a copy,
  // so the definition has to stay alive as long as the model is used.
  EXPECT_EQ(f[1].node, &b.def->fields.fields[1]);
}

// `named` never sets its kind, so this relies on a fresh `FieldMember` being a named one. The
// positional member prints as a bare `12`, without a suffix such as `u32`, because Rust accepts
// only a plain integer as a tuple index.
TEST(FieldMember, PrintsAsIdentifierOrUnsuffixedIntegerWithItsSpan) {
  model::FieldMember named;
  named.name = lex::Ident{"path", SpanId{7}};
  model::FieldMember pos;
  pos.kind = model::FieldMember::Kind::Positional;
  pos.index = 12;
  pos.span = SpanId{9};

  lex::TokenStream out;
  named.to_tokens(out);
  pos.to_tokens(out);
  EXPECT_EQ(lex::dump(out), "ident path @7\nliteral 12 @9\n");

  // An identifier cannot start with a digit, so the binding for index 12 is `_12`. It keeps the
  // member's span, which lets messages about the binding point to the same place as the member.
  lex::Ident binding = pos.binding();
  EXPECT_EQ(binding.text, "_12");
  EXPECT_EQ(binding.span, SpanId{9});
  EXPECT_EQ(named.binding().text, "path");
}

// Equality looks at the kind first and then at the text or the index. Names are compared as
// spelled, so `type` and `r#type` differ. The last check gives both sides empty or zero contents,
// leaving the kind as the only difference.
TEST(FieldMember, EqualityIgnoresSpansAndNeverMixesKinds) {
  auto name = [](const char* text, uint32_t span) {
    model::FieldMember m;
    m.name = lex::Ident{text, SpanId{span}};
    return m;
  };
  auto pos = [](uint32_t index, uint32_t span) {
    model::FieldMember m;
    m.kind = model::FieldMember::Kind::Positional;
    m.index = index;
    m.span = SpanId{span};
    return m;
  };
  EXPECT_TRUE(name("a", 1) == name("a", 2));
  EXPECT_FALSE(name("a", 1) == name("b", 1));
  EXPECT_FALSE(name("type", 1) == name("r#type", 1));
  EXPECT_TRUE(pos(0, 1) == pos(0, 2));
  EXPECT_FALSE(pos(0, 1) == pos(1, 1));
  // A positional member's name field is empty; it still never equals a name.
  EXPECT_FALSE(name("", 0) == pos(0, 0));
}

// ---- hand-down and shorthand ------------------------------------------------

std::string display_text(const attr::Display& d) {
  // The literal's source text includes its quotes, so this marker cannot be mistaken for a display
  // that is present.
  if (!d) return "(none)";
  std::string out(d.format.source);
  if (!d.args.empty()) out += " " + std::string(lex::text_form(d.args));
  return out;
}
// The same rendering for the expanded display that the model stores beside the attributes. In both
// overloads the arguments bring their own leading comma, so only a space is put in front of them.
std::string display_text(const Maybe<model::DisplayFormat>& d) {
  if (!d) return "(none)";
  std::string out(d->format.source);
  if (!d->args.empty()) out += " " + std::string(lex::text_form(d->args));
  return out;
}

// One enum-level format expands differently in each variant that inherits it. In `A`, `x` is a
// field, so it is passed as `x . as_display ()`, while `{0}` matches no field and stays as
// written. In `B` the tuple field turns `{0}` into `{_0}` with its own argument, and `x`, which is
// not a field there, is passed as plain `x = x`.
TEST(HandDown, EachVariantExpandsItsOwnCopyOfTheEnumDisplay) {
  BuiltModel b = build_model(R"(
#[error("{x} {0}")]
enum E {
    A { x: u8 },
    B(u8),
    #[error("own {x}")]
    C { x: u8 },
})");
  ASSERT_FALSE(b.error) << b.error_text();
  const model::Enum& e = b.as_enum();
  // The enum's own copy is never expanded, nor are the variants' attributes:
  // each variant's rewritten display is a value of its own.
  EXPECT_EQ(display_text(e.helper_attrs.display), R"("{x} {0}")");
  ASSERT_EQ(e.variants.size(), 3u);
  EXPECT_EQ(display_text(e.variants[0].helper_attrs.display), R"("{x} {0}")");
  EXPECT_EQ(display_text(e.variants[2].helper_attrs.display), R"("own {x}")");
  EXPECT_EQ(display_text(e.variants[0].display), R"("{x} {0}" , x = x . as_display ())");
  EXPECT_EQ(display_text(e.variants[1].display), R"("{x} {_0}" , x = x , _0 = _0 . as_display ())");
  EXPECT_EQ(display_text(e.variants[2].display), R"("own {x}" , x = x . as_display ())");
  // The inherited copy still points at the enum-level attribute.
  EXPECT_EQ(e.variants[0].helper_attrs.display.attribute, &b.def->attrs[0]);
  EXPECT_EQ(e.variants[2].helper_attrs.display.attribute, &b.def->variants[2].attrs[0]);
  // The key is the field's position in its own variant, not its name, so `x` in `A` and the
  // unnamed field in `B` both appear as 0. The `{0}` in `A` and the `{x}` in `B` add no entry, as
  // neither names a field there.
  const attr::PlaceholderTraits only_field_0{{0, attr::Trait::Display}};
  EXPECT_EQ(e.variants[0].display->placeholder_traits, only_field_0);
  EXPECT_EQ(e.variants[1].display->placeholder_traits, only_field_0);
  for (const model::Variant& v : e.variants) EXPECT_FALSE(v.helper_attrs.transparent);
}

// With no field called `x`, the expansion still adds the argument `x = x`, but without
// `as_display`. An empty field list is therefore no reason to skip the expansion.
TEST(HandDown, StructDisplayIsExpandedEvenWithoutFields) {
  BuiltModel b = build_model(R"(#[error("{x}")] struct Unit;)");
  ASSERT_FALSE(b.error) << b.error_text();
  EXPECT_TRUE(b.as_struct().fields.empty());
  EXPECT_EQ(display_text(b.as_struct().display), R"("{x}" , x = x)");
  EXPECT_TRUE(b.as_struct().display->needs_write_macro);
}

// Only a variant's own display keeps the enum's display away, and its own `transparent` does not.
// Code that reads a variant has to expect both to be set at once.
TEST(HandDown, VariantWithOwnTransparentAlsoInheritsTheEnumDisplay) {
  BuiltModel b = build_model(R"(#[error("e")] enum E { #[error(transparent)] A(u8) })");
  ASSERT_FALSE(b.error) << b.error_text();
  const attr::Attrs& a = b.as_enum().variants[0].helper_attrs;
  EXPECT_EQ(display_text(a.display), R"("e")");
  ASSERT_TRUE(a.transparent);
  EXPECT_EQ(a.transparent.attribute, &b.def->variants[0].attrs[0]);
}

TEST(HandDown, EnumTransparentGoesOnlyToVariantsWithNeitherAttribute) {
  BuiltModel b = build_model(R"(
#[error(transparent)]
enum E {
    A(u8),
    #[error("b")]
    B(u8),
    #[error(transparent)]
    C(u8),
})");
  ASSERT_FALSE(b.error) << b.error_text();
  const model::Enum& e = b.as_enum();
  EXPECT_FALSE(e.helper_attrs.display);
  const attr::Attrs& a = e.variants[0].helper_attrs;
  ASSERT_TRUE(a.transparent);
  EXPECT_EQ(a.transparent.attribute, &b.def->attrs[0]);
  EXPECT_EQ(span_text(*b.source, a.transparent.span), "2:9 transparent");
  EXPECT_FALSE(e.variants[1].helper_attrs.transparent);
  ASSERT_TRUE(e.variants[2].helper_attrs.transparent);
  EXPECT_EQ(span_text(*b.source, e.variants[2].helper_attrs.transparent.span), "7:13 transparent");
}

// An enum without variants still builds a model. The generics are compared by address because the
// model points at those of the definition. A unit variant such as `r#Second` is kept with an empty
// field list.
TEST(Model, CopiesNamesAndBorrowsGenerics) {
  BuiltModel b = build_model("enum Empty<T> {}");
  ASSERT_FALSE(b.error) << b.error_text();
  ASSERT_EQ(b.input->kind, model::Input::Kind::Enum);
  EXPECT_TRUE(b.as_enum().variants.empty());
  EXPECT_EQ(span_text(*b.source, b.as_enum().name.span), "1:6 Empty");
  EXPECT_EQ(b.as_enum().generic_params, &b.def->generics);

  BuiltModel v = build_model("enum E { First { a: u8 }, r#Second }");
  ASSERT_FALSE(v.error) << v.error_text();
  ASSERT_EQ(v.as_enum().variants.size(), 2u);
  EXPECT_EQ(v.as_enum().variants[1].name.text, "r#Second");
  EXPECT_EQ(v.as_enum().variants[0].node, &v.def->variants[0]);
  EXPECT_TRUE(v.as_enum().variants[1].fields.empty());
}

// ---- errors -------------------------------------------------------------------

struct ErrorCase {
  const char* source;
  const char* error;
};

// Most rows hold more than one mistake, so the message that comes back shows which part was read
// first. The end column is one past the last character: `pub union U { a: u8, b: u16 }` is 29
// characters long and ends at 2:30. A union is turned down before its attributes are judged, so
// its duplicate `#[error]` goes unreported.
TEST(ModelErrors, FirstFailureInBuildingOrderWins) {
  const ErrorCase cases[] = {
      // a union, whatever its attributes; spans the whole definition
      {"#[repr(C)]\npub union U { a: u8, b: u16 }", "1:1-2:30: union as errors are not supported"},
      {R"(#[error("a")] #[error("b")] union U { a: u8 })",
       "1:1-1:46: union as errors are not supported"},
      // the struct's own attributes before its fields
      {R"(#[source] #[source] struct S { #[from] #[from] a: A })",
       "1:11-1:20: duplicate #[source] attribute"},
      // fields in declaration order; later fields are not looked at
      {R"(struct S { a: A, b: B, #[backtrace] #[backtrace] c: C, #[source(x)] d: D })",
       "1:37-1:49: duplicate #[backtrace] attribute"},
      {R"(struct S(#[source = x] A, #[from] #[from] B);)",
       "1:19-1:20: unexpected token in attribute"},
      // the enum's own attributes before any variant
      {R"(#[error("a")] #[error("b")] enum E { #[source(x)] A })",
       "1:15-1:28: only one #[error(...)] attribute is allowed"},
      // a variant's attributes before its fields, variants in order
      {R"(enum E { #[error()] A(#[source(x)] u8) })",
       "1:17-1:19: unexpected end of input, expected string literal or `transparent`"},
      {R"(enum E { A(#[from] #[from] u8), #[error()] B })",
       "1:20-1:27: duplicate #[from] attribute"},
      {R"(enum E { A(u8), B { #[error(transparent, x)] b: u8 }, #[error()] C })",
       "1:40-1:41: unexpected token"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(build_model(c.source).error_text(), c.error);
  }
}

// ---- type parameters ------------------------------------------------------------

struct MentionCase {
  const char* type;
  bool mentions;
};

// A field counts when its type is a bare parameter, or when a path's type arguments lead to one.
// References, pointers, arrays, tuples, function types and trait objects are not entered. In `<X
// as Convert<T>>::Output` the trait's argument counts, but in `<T as Trait>::Output` the self type
// does not. `Item = T` names an associated type and is not a type argument.
TEST(ParamsInScope, MentionsOnlyThroughPathsAndTheirTypeArguments) {
  const MentionCase cases[] = {
      {"T", true},
      {"Vec<T>", true},
      {"Option<Box<T>>", true},
      {"Result<u8, T>", true},
      {"Cow<'a, T>", true},
      {"<X as Convert<T>>::Output", true},
      {"a::Wrap<u8>::Inner<T>", true},
      {"Vec<U>", true},
      {"r#T", false},
      {"u8", false},
      {"&'a T", false},
      {"*const T", false},
      {"[T; 2]", false},
      {"[T]", false},
      {"(T, u8)", false},
      {"(T)", false},
      {"fn(T)", false},
      {"Box<dyn Fn(T)>", false},
      {"T::Output", false},
      {"<T as Trait>::Output", false},
      {"<T>::Output", false},
      {"::T", false},
      {"T<>", false},
      {"m!(T)", false},
      {"Iterator<Item = T>", false},
      {"Wrap<N>", false},
      {"Wrap<'a>", false},
      {"Wrap<{ T }>", false},
      {"impl Into<T>", false},
      {"dyn AsRef<T>", false},
  };
  for (const MentionCase& c : cases) {
    SCOPED_TRACE(c.type);
    // All rows share one header, so lifetimes, type parameters and a const parameter are in scope
    // for each type. The field `g` is a control: its answer has to stay false whatever `f`
    // mentions.
    std::string text = std::string("struct S<'a, T, U: Clone, X, const N: usize> { f: ") + c.type +
                       ", g: String }";
    BuiltModel b = build_model(text);
    ASSERT_FALSE(b.error) << b.error_text();
    const Vec<model::Field>& f = b.as_struct().fields;
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].mentions_type_param, c.mentions);
    EXPECT_FALSE(f[1].mentions_type_param);
  }
}

// Names are looked up exactly as spelled, so `r#U` is found and `U` is not. The lifetime and the
// const parameter are left out, which is why `Wrap<N>` does not count as a mention.
TEST(ParamsInScope, HoldsTypeParametersOnly) {
  auto src = testing::lex_source("struct S<'a, T, r#U = u8, const N: usize>(T);");
  Result<parse::TypeDefinition> def = testing::parse_source(*src);
  ASSERT_TRUE(def) << testing::describe(*src, def.error());
  model::ParamsInScope scope(def->generics);
  EXPECT_TRUE(scope.contains("T"));
  EXPECT_TRUE(scope.contains("r#U"));
  EXPECT_FALSE(scope.contains("U"));
  EXPECT_FALSE(scope.contains("a"));
  EXPECT_FALSE(scope.contains("N"));
}

// A type handed through a declarative macro arrives in an invisible group,
// which the walk does not enter.
TEST(ParamsInScope, InvisibleGroupIsNotEntered) {
  // An invisible group has no spelling in Rust source, so the tokens are pushed by hand instead of
  // being lexed.
  lex::TokenStream s;
  for (const char* w : {"struct", "S"}) s.push_ident(w, CALL_SITE);
  s.push_punct('<', false, CALL_SITE);
  s.push_ident("T", CALL_SITE);
  s.push_punct('>', false, CALL_SITE);
  s.open(lex::Delimiter::Brace, CALL_SITE);
  s.push_ident("f", CALL_SITE);
  s.push_punct(':', false, CALL_SITE);
  s.open(lex::Delimiter::None, CALL_SITE);
  s.push_ident("T", CALL_SITE);
  // Groups close from the inside out: this call ends the invisible group around `T`, and the next
  // one ends the braces of the struct.
  s.close();
  s.close();
  Result<parse::TypeDefinition> def = parse::parse_type_definition(s);
  ASSERT_TRUE(def) << def.error().message;
  Result<model::Input> model = model::Input::from_parsed(*def);
  ASSERT_TRUE(model) << model.error().message;
  const model::Field& f = model->struct_.fields[0];
  // Checking the kind first gives the next line its meaning. A plain `T` does count as a mention,
  // so the false below comes from the group and not from a parameter that was missed.
  EXPECT_EQ(f.field_type->kind, parse::TypeKind::Group);
  EXPECT_FALSE(f.mentions_type_param);
}

}  // namespace
}  // namespace marrow
