/*
 * Lexes short Rust snippets, parses them as types, type definitions or string literals, and
 * compares the parsed nodes with text that can be read in a table row. Type nodes are rendered to
 * a compact string by `shape`, which recurses through paths, generic arguments and element types,
 * while token ranges are printed and compared with expectations put through the same printing.
 * Parsed nodes hold ranges and indexes into a token stream, so the lexed source or hand-built
 * stream has to outlive the nodes read from it. The tests go from single types to whole
 * definitions, then to the generic pieces used for impl headers, the blamed position of errors,
 * the nesting limit and string literals. Streams with invisible groups are assembled by hand,
 * because lexed source can't contain them.
 */
#include "parse/parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/lexer.hpp"
#include "support/test_support.hpp"

namespace marrow::parse {
namespace {

using source::lex;
using testing::describe;
using testing::lex_source;
using testing::Source;
using testing::text_of_rust;

// ---- a compact rendering of a type's parsed shape ---------------------------

std::string shape(const TypeExpr& t);

// The text form without spaces, for short expectations.
std::string compact(const lex::TokenRange& r) {
  // Spaces are dropped even between words, so expectations have to be written the same way: `const
  // N: usize` reads `constN:usize`, and `&'a u8` reads `&'au8`.
  std::string out;
  for (char ch : lex::text_form(r)) {
    if (ch != ' ') out += ch;
  }
  return out;
}

// Expectations go through this instead of being compared raw, so a row can use ordinary source
// spacing and still match what `text_form` prints for the parsed range.
std::string tf(std::string_view rust) { return text_of_rust(rust); }

// Renders one argument of a `<...>` list and calls back into `shape` for nested types. `Type` and
// `AssocType` dereference `a.type`, so the parser must have set it for those two kinds. The quote
// is added by hand for a lifetime because `ident` points at the name after it. `AssocConst` and
// `Constraint` leave a marker in place of their right-hand side: `N = 3` gives `N=const` and
// `Item: Clone` gives `Item:bound`.
std::string arg_shape(const GenericArg& a) {
  const lex::TokenStream& s = *a.tokens.stream;
  switch (a.kind) {
    case GenericArgKind::Lifetime:
      return "'" + std::string(s.text(a.ident));
    case GenericArgKind::Type:
      return shape(*a.type);
    case GenericArgKind::Const:
      return "const " + compact(a.tokens);
    case GenericArgKind::AssocType:
      return std::string(s.text(a.ident)) + "=" + shape(*a.type);
    case GenericArgKind::AssocConst:
      return std::string(s.text(a.ident)) + "=const";
    case GenericArgKind::Constraint:
      return std::string(s.text(a.ident)) + ":bound";
  }
  // Reached when `kind` holds a value outside the cases above; the `?` then makes the comparison
  // fail visibly.
  return "?";
}

// The stream comes from the enclosing type, since the segment's name is a bare token index. Angle
// arguments print their brackets even when the list is empty, which keeps `Vec<>` apart from
// `Vec`, while a turbofish `Vec::<u8>` prints the same as `Vec<u8>`. Parenthesised arguments are
// printed as raw tokens, return type included: `Fn(A, B) -> C` gives `Fn(A,B)->C`.
std::string segment_shape(const lex::TokenStream& s, const PathSegment& seg) {
  std::string out(s.text(seg.ident));
  if (seg.args_kind == PathArgsKind::Angle) {
    out += '<';
    for (size_t k = 0; k < seg.args.size(); ++k) {
      if (k) out += ", ";
      out += arg_shape(seg.args[k]);
    }
    out += '>';
  } else if (seg.args_kind == PathArgsKind::Paren) {
    out += compact(seg.paren);
  }
  return out;
}

// Indexed by the numeric value of `TypeKind`, so the order here must follow the order of its
// enumerators. A kind inserted in the middle of the enum without a name here would shift the later
// names, and the last kind would read past the end of the array.
constexpr const char* KIND_NAMES[] = {"path", "ref",  "ptr",   "tuple", "array", "slice", "fnptr",
                                      "dyn",  "impl", "never", "infer", "paren", "group", "macro"};

// Paths and macros are rendered from their segments and return early; the other kinds print their
// name, then reference or pointer details, then their element types. Parts not held in `elems`
// don't show: `[T; 4]` gives `array(path T)` without its length, and `fn(u8) -> u8` gives just
// `fnptr`. For `&'a mut T` the pieces are `ref`, ` 'a`, ` mut` and `(path T)`.
std::string shape(const TypeExpr& t) {
  const lex::TokenStream& s = *t.tokens.stream;
  std::string out = KIND_NAMES[static_cast<int>(t.kind)];
  if (t.kind == TypeKind::Path || t.kind == TypeKind::Macro) {
    out += ' ';
    // The qualified type is printed first, with ` as` inside the bracket when a trait follows, and
    // the trait's own segments come after it together with the rest of the path. So `<T as
    // Trait>::Output` gives `<path T as>Trait::Output`, and `<T>::Name` gives `<path T>Name`. A
    // leading `::` on the trait isn't expected in `leading_colon`: `<T as ::a::Tr<u8>>::B<'a>`
    // renders with plain `a::Tr`.
    if (t.qself) out += "<" + shape(*t.qself) + (t.qself_as_trait ? " as>" : ">");
    if (t.leading_colon) out += "::";
    for (size_t k = 0; k < t.segments.size(); ++k) {
      if (k) out += "::";
      out += segment_shape(s, t.segments[k]);
    }
    return out;
  }
  if (t.kind == TypeKind::Reference || t.kind == TypeKind::Pointer) {
    if (t.lifetime != lex::NO_TOKEN) out += " '" + std::string(s.text(t.lifetime));
    if (t.mut_) out += " mut";
  }
  // Without elements there are no parentheses, so `()` reads `tuple`, and an invisible group whose
  // contents aren't a type reads `group`.
  if (!t.elems.empty()) {
    out += '(';
    for (size_t k = 0; k < t.elems.size(); ++k) {
      if (k) out += ", ";
      out += shape(t.elems[k]);
    }
    out += ')';
  }
  return out;
}

// ---- type shapes ------------------------------------------------------------

struct TypeCase {
  const char* source;
  // Not a rendering in every table: the `+` cases put the reported leftover text here, and the
  // cases about where a type stops put the tokens that must remain.
  const char* shape;
};

// Parses `src` as one type; fails the test unless it takes every token.
std::string parse_shape(const Source& src, bool allow_plus = true) {
  // A parse error or unread tokens come back as part of the returned string, so the caller's
  // comparison shows them, and a case may also expect them, as the `+` cases do.
  TokenCursor c(src.tokens, 0, src.tokens.size());
  Result<TypeExpr> t = parse_type(c, allow_plus);
  if (!t) return "error: " + describe(src, t.error());
  // The node's range must be exactly what the cursor consumed, from the first token to its present
  // position. This is checked before the leftover test below, so it holds for a type that stops
  // early as well.
  EXPECT_EQ(t->tokens.begin, 0u) << src.text;
  EXPECT_EQ(t->tokens.end, c.pos()) << src.text;
  if (!c.at_end()) return "left over: " + std::string(lex::text_form(src.tokens, c.pos(), c.end()));
  return shape(*t);
}

// The function pointer, `dyn` and `impl` rows prove that the kind is right and that the whole
// source is consumed, not how bounds or parameters were stored, since `shape` doesn't print those.
// A bare `Trait + Send`, `for<'a> Trait<'a>` or `(Trait) + Send` must become `dyn` without the
// keyword. In `Vec<Vec<Vec<u8>>>` the run of three `>` has to close three lists one at a time.
TEST(ParseTypeTest, Shapes) {
  const TypeCase cases[] = {
      // Paths and generic arguments of every kind.
      {"u8", "path u8"},
      {"r#type", "path r#type"},
      {"std::vec::Vec<T>", "path std::vec::Vec<path T>"},
      {"::core::option::Option<u8>", "path ::core::option::Option<path u8>"},
      {"crate::a::B", "path crate::a::B"},
      {"Self", "path Self"},
      {"Vec<>", "path Vec<>"},
      {"Cow<'a, str>", "path Cow<'a, path str>"},
      {"Cow<'static, T>", "path Cow<'static, path T>"},
      {"A<3, -1, { N + 1 }, 'c', true, \"s\">",
       "path A<const 3, const -1, const {N+1}, const 'c', const true, const \"s\">"},
      {"Iterator<Item = u8>", "path Iterator<Item=path u8>"},
      {"Tr<Assoc<'a, T> = Vec<T>>", "path Tr<Assoc=path Vec<path T>>"},
      {"Tr<N = 3, M = { 1 }>", "path Tr<N=const, M=const>"},
      {"Tr<Item: Clone + 'static, U>", "path Tr<Item:bound, path U>"},
      {"Vec<Vec<Vec<u8>>>", "path Vec<path Vec<path Vec<path u8>>>"},
      {"Vec::<u8>", "path Vec<path u8>"},
      {"a::b::<T>::c", "path a::b<path T>::c"},
      {"HashMap<K, V,>", "path HashMap<path K, path V>"},
      {"T::Err", "path T::Err"},
      // Parenthesised arguments keep the return type.
      {"Fn(A, B) -> C", "path Fn(A,B)->C"},
      {"FnMut()", "path FnMut()"},
      {"Box<dyn Fn(&u8) -> Vec<u8> + Send>", "path Box<dyn>"},
      {"std::ops::Fn(u8,) -> ::a::B<'a>", "path std::ops::Fn(u8,)->::a::B<'a>"},
      // Qualified paths.
      {"<T as Trait>::Output", "path <path T as>Trait::Output"},
      {"<X as Convert<T>>::Output::More", "path <path X as>Convert<path T>::Output::More"},
      {"<T as ::a::Tr<u8>>::B<'a>", "path <path T as>a::Tr<path u8>::B<'a>"},
      {"<T>::Name", "path <path T>Name"},
      {"<Vec<T> as IntoIterator>::Item", "path <path Vec<path T> as>IntoIterator::Item"},
      {"<<A as B>::C as D>::E", "path <path <path A as>B::C as>D::E"},
      {"Vec<<T as Tr>::X>", "path Vec<path <path T as>Tr::X>"},
      // References and pointers.
      {"&T", "ref(path T)"},
      {"&'a mut T", "ref 'a mut(path T)"},
      {"&'_ str", "ref '_(path str)"},
      {"&&'a T", "ref(ref 'a(path T))"},
      {"&mut &mut [u8]", "ref mut(ref mut(slice(path u8)))"},
      {"&'a (dyn Error + Send)", "ref 'a(paren(dyn))"},
      {"*const T", "ptr(path T)"},
      {"*mut *const u8", "ptr mut(ptr(path u8))"},
      // Tuples, parentheses, arrays, slices.
      {"()", "tuple"},
      {"(T,)", "tuple(path T)"},
      {"(T)", "paren(path T)"},
      {"(A, B)", "tuple(path A, path B)"},
      {"(A, (B,), ())", "tuple(path A, tuple(path B), tuple)"},
      {"[T; 4]", "array(path T)"},
      {"[u8; N * 2]", "array(path u8)"},
      {"[[u8; 2]; 3]", "array(array(path u8))"},
      {"[T]", "slice(path T)"},
      // Function pointers.
      {"fn()", "fnptr"},
      {"fn(u8) -> u8", "fnptr"},
      {"unsafe extern \"C\" fn(*const u8, ...) -> i32", "fnptr"},
      {"extern fn(x: u8, _: u16)", "fnptr"},
      {"for<'a> fn(&'a u8) -> &'a u8", "fnptr"},
      {"for<'a, 'b> unsafe fn(&'a u8, &'b u8)", "fnptr"},
      {"fn(#[attr] u8) -> !", "fnptr"},
      // Trait objects and impl Trait.
      {"dyn Error", "dyn"},
      {"dyn Error + Send + Sync + 'static", "dyn"},
      {"dyn 'a + Trait", "dyn"},
      {"dyn for<'a> Fn(&'a u8) -> &'a u8", "dyn"},
      {"dyn ?Sized + (Trait) + ~const Tr", "dyn"},
      {"impl Iterator<Item = u8> + 'a", "impl"},
      {"impl Sized + use<'a, T>", "impl"},
      {"Trait + Send", "dyn"},
      {"for<'a> Trait<'a>", "dyn"},
      {"(Trait) + Send", "dyn"},
      // The rest.
      {"!", "never"},
      {"_", "infer"},
      {"m!(T)", "macro m"},
      {"a::m![x y]", "macro a::m"},
      {"m! { T }", "macro m"},
  };
  for (const TypeCase& t : cases) {
    auto src = lex_source(t.source);
    EXPECT_EQ(parse_shape(*src), t.shape) << t.source;
  }
}

// Without `+`, a type ends before it: `&A + B` is not a type.
TEST(ParseTypeTest, PlusOnlyWhereAllowed) {
  // These run with `allow_plus` false. The restriction has to reach nested positions too: in `fn()
  // -> A + B` it's the return type that must end before the `+`, not just the outer type.
  const TypeCase cases[] = {
      {"Trait + Send", "left over: + Send"},
      {"&dyn A + B", "left over: + B"},
      {"dyn A + B", "left over: + B"},
      {"fn() -> A + B", "left over: + B"},
  };
  for (const TypeCase& t : cases) {
    auto src = lex_source(t.source);
    EXPECT_EQ(parse_shape(*src, false), t.shape) << t.source;
  }
  // Allowing `+` for the outer type doesn't pass it on to the target of a reference, so `+ B` is
  // still left over here. A reference to several bounds needs parentheses, as in the `&'a (dyn
  // Error + Send)` row above.
  auto ref = lex_source("&dyn A + B");
  EXPECT_EQ(parse_shape(*ref, true), "left over: + B");
}

// Where a type stops: the tokens that follow it are left for the caller.
TEST(ParseTypeTest, StopsAtTheTokenAfterTheType) {
  // Runs of `>` must be taken one character at a time. In `Vec<Vec<T>>> x` two of the three close
  // the lists and `> x` remains; in `Vec<T>>= x` one closes the list and `>=` is left whole.
  // `T::A: B` needs the reverse care: `::` continues the path, but a single `:` ends it.
  const TypeCase cases[] = {
      {"Vec<T>, u8", ", u8"}, {"Vec<Vec<T>>> x", "> x"},
      {"Vec<T>>= x", ">= x"}, {"Vec<Vec<T>>>= x", ">= x"},
      {"Vec<T> = x", "= x"},  {"Fn() -> u8 { }", "{}"},
      {"u8; x", "; x"},       {"T: Clone", ": Clone"},
      {"T::A: B", ": B"},
  };
  for (const TypeCase& t : cases) {
    auto src = lex_source(t.source);
    TokenCursor c(src->tokens, 0, src->tokens.size());
    Result<TypeExpr> ty = parse_type(c);
    ASSERT_TRUE(ty.ok()) << t.source << ": " << ty.error().message;
    // The text from the cursor to its end is compared, so this tests the cursor's position and not
    // the shape of the type.
    EXPECT_EQ(lex::text_form(src->tokens, c.pos(), c.end()), tf(t.shape)) << t.source;
  }
}

// An argument has both an `ident`, a single token, and a `tokens` range over the whole argument.
// For `'x` the ident is `x` without its quote while the range includes it; for `Name = u8` the
// ident is the name, the range covers all of it, and `type` covers `u8` alone.
TEST(ParseTypeTest, LifetimesAndNamesPointAtTheirIdentifiers) {
  auto src = lex_source("&'life Tr<'x, Name = u8, C: Copy>");
  TokenCursor c(src->tokens, 0, src->tokens.size());
  Result<TypeExpr> t = parse_type(c);
  ASSERT_TRUE(t.ok());
  const lex::TokenStream& s = src->tokens;
  EXPECT_EQ(s.text(t->lifetime), "life");
  const TypeExpr& inner = t->elems[0];
  ASSERT_EQ(inner.segments.size(), 1u);
  const Vec<GenericArg>& args = inner.segments[0].args;
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(s.text(args[0].ident), "x");
  EXPECT_EQ(lex::text_form(args[0].tokens), tf("'x"));
  EXPECT_EQ(s.text(args[1].ident), "Name");
  EXPECT_EQ(lex::text_form(args[1].tokens), tf("Name = u8"));
  EXPECT_EQ(lex::text_form(args[1].type->tokens), tf("u8"));
  EXPECT_EQ(s.text(args[2].ident), "C");
  EXPECT_EQ(lex::text_form(args[2].tokens), tf("C: Copy"));
  ASSERT_NE(inner.last_segment(), nullptr);
  EXPECT_EQ(s.text(inner.last_segment()->ident), "Tr");
  // The outer type is a reference and has no path segments, so there is no last segment to return;
  // callers must expect null for types that aren't paths.
  EXPECT_EQ(t->last_segment(), nullptr);
}

// ---- invisible groups, which only a token bridge produces -----------------

// `before` ⟨inner⟩ `after`, the group without delimiters.
lex::TokenStream with_invisible(std::string_view before, std::string_view inner,
                                std::string_view after) {
  // The three parts are lexed separately and joined. Angle brackets are ordinary punctuation
  // tokens, not groups, so a list can open in `before` and close in `after`: `Vec<`, `&'a T` and
  // `>` make `Vec<⟨&'a T⟩>`.
  lex::TokenStream out;
  out.append(*lex(before, nullptr));
  out.open(lex::Delimiter::None, CALL_SITE);
  out.append(*lex(inner, nullptr));
  out.close();
  out.append(*lex(after, nullptr));
  return out;
}

// The counterpart of `parse_shape` for a stream with no source text behind it: an error is
// reported by its message alone, since there is no map to turn its span into a position.
std::string shape_of_stream(const lex::TokenStream& s) {
  TokenCursor c(s, 0, s.size());
  Result<TypeExpr> t = parse_type(c);
  if (!t) return "error: " + std::string(t.error().message);
  if (!c.at_end()) return "left over: " + std::string(lex::text_form(s, c.pos(), c.end()));
  return shape(*t);
}

TEST(ParseTypeTest, InvisibleGroups) {
  EXPECT_EQ(shape_of_stream(with_invisible("", "T", "")), "group(path T)");
  EXPECT_EQ(shape_of_stream(with_invisible("", "Vec<u8>", "")), "group(path Vec<path u8>)");
  EXPECT_EQ(shape_of_stream(with_invisible("Vec<", "&'a T", ">")),
            "path Vec<group(ref 'a(path T))>");
  // Not a type inside: kept as a group without an element; in argument
  // position a constant.
  EXPECT_EQ(shape_of_stream(with_invisible("", "1 + 2", "")), "group");
  // As an argument, the same contents that gave an empty group above are classed as a constant,
  // and the group's delimiters print as nothing, which leaves `1+2`.
  EXPECT_EQ(shape_of_stream(with_invisible("A<", "1 + 2", ">")), "path A<const 1+2>");
  // `$T::Assoc`: the path goes on after the group.
  EXPECT_EQ(shape_of_stream(with_invisible("", "T", "::Assoc")), "path T::Assoc");
  // A `+` after the group turns its contents into the first bound of a trait object, so the result
  // is `dyn` and not a group.
  EXPECT_EQ(shape_of_stream(with_invisible("", "Trait", " + Send")), "dyn");
}

// ---- type definitions -------------------------------------------------------

Result<TypeDefinition> parse(const Source& src) { return testing::parse_source(src); }

// Covers the three struct bodies in turn, along with the rules for what a node's range includes
// and for telling a visibility from the start of a type.
TEST(ParseDefinitionTest, NamedTupleAndUnitStructs) {
  auto src = lex_source(
      "#[derive(Error)]\n"
      "/// doc\n"
      "pub(crate) struct S<'a, T> {\n"
      "    #[source] pub a: &'a T,\n"
      "    r#type: Vec<T>,\n"
      "}");
  Result<TypeDefinition> d = parse(*src);
  ASSERT_TRUE(d.ok()) << describe(*src, d.error());
  const lex::TokenStream& s = src->tokens;
  EXPECT_EQ(d->kind, BodyKind::Struct);
  EXPECT_EQ(s.text(d->name), "S");
  EXPECT_EQ(s.text(d->keyword), "struct");
  // Attributes and doc comments share one list in source order. `/// doc` counts as an attribute
  // named `doc` in the name-value form, as if written `#[doc = ...]`.
  ASSERT_EQ(d->attrs.size(), 2u);
  EXPECT_EQ(d->attrs[0].name(), "derive");
  EXPECT_EQ(d->attrs[1].name(), "doc");
  EXPECT_EQ(d->attrs[1].args_kind, AttrArgs::NameValue);
  EXPECT_EQ(lex::text_form(d->vis), tf("pub(crate)"));
  EXPECT_EQ(d->fields.shape, FieldsShape::Named);
  ASSERT_EQ(d->fields.fields.size(), 2u);
  const FieldNode& a = d->fields.fields[0];
  EXPECT_EQ(s.text(a.name), "a");
  EXPECT_EQ(a.attrs.size(), 1u);
  EXPECT_EQ(lex::text_form(a.vis), tf("pub"));
  // A field's range starts at its attributes and takes in the visibility, but stops before the
  // separating comma.
  EXPECT_EQ(lex::text_form(a.tokens), tf("#[source] pub a: &'a T"));
  EXPECT_EQ(shape(a.ty), "ref 'a(path T)");
  EXPECT_EQ(s.text(d->fields.fields[1].name), "r#type");
  // A braced struct ends at its brace, so there is no semicolon to record; the tuple and unit
  // forms below must record one.
  EXPECT_EQ(d->semi, lex::NO_TOKEN);

  auto tuple = lex_source(
      "struct P(pub (A, B), pub(crate) u8, crate::C, pub(in a::b) D, pub(super) E, crate F,);");
  Result<TypeDefinition> t = parse(*tuple);
  ASSERT_TRUE(t.ok()) << describe(*tuple, t.error());
  EXPECT_EQ(t->fields.shape, FieldsShape::Positional);
  // Six and not seven: the comma after `crate F` is a trailing one and doesn't start another
  // field.
  ASSERT_EQ(t->fields.fields.size(), 6u);
  // `pub (A, B)`: the group is a tuple type, not a visibility restriction.
  EXPECT_EQ(lex::text_form(t->fields.fields[0].vis), tf("pub"));
  EXPECT_EQ(shape(t->fields.fields[0].ty), "tuple(path A, path B)");
  EXPECT_EQ(lex::text_form(t->fields.fields[1].vis), tf("pub(crate)"));
  // `crate` followed by `::` begins a path, so this field has no visibility. In `crate F` below,
  // the same word is followed by a type and is the visibility itself.
  EXPECT_EQ(lex::text_form(t->fields.fields[2].vis), tf(""));
  EXPECT_EQ(shape(t->fields.fields[2].ty), "path crate::C");
  EXPECT_EQ(lex::text_form(t->fields.fields[3].vis), tf("pub(in a::b)"));
  EXPECT_EQ(lex::text_form(t->fields.fields[4].vis), tf("pub(super)"));
  EXPECT_EQ(lex::text_form(t->fields.fields[5].vis), tf("crate"));
  EXPECT_EQ(shape(t->fields.fields[5].ty), "path F");
  EXPECT_NE(t->semi, lex::NO_TOKEN);

  auto unit = lex_source("struct U;");
  Result<TypeDefinition> u = parse(*unit);
  ASSERT_TRUE(u.ok());
  EXPECT_EQ(u->fields.shape, FieldsShape::Unit);
  EXPECT_TRUE(u->fields.fields.empty());
  // Positions are token indexes: `struct` is 0, `U` is 1 and `;` is 2.
  EXPECT_EQ(u->semi, 2u);
}

TEST(ParseDefinitionTest, EnumVariantsOfEveryShape) {
  auto src = lex_source(
      "enum E<T> where T: Clone {\n"
      "    /// unit\n"
      "    #[error(\"a\")] A,\n"
      "    B(T, u8),\n"
      "    C { x: T },\n"
      "    D = 1 << 3,\n"
      "    F = foo::<u8, u16>(),\n"
      "    G {} = 7\n"
      "}");
  Result<TypeDefinition> d = parse(*src);
  ASSERT_TRUE(d.ok()) << describe(*src, d.error());
  const lex::TokenStream& s = src->tokens;
  EXPECT_EQ(d->kind, BodyKind::Enum);
  ASSERT_EQ(d->variants.size(), 6u);
  const VariantNode& a = d->variants[0];
  EXPECT_EQ(s.text(a.name), "A");
  // Two attributes, because the `/// unit` line counts beside `#[error("a")]`.
  EXPECT_EQ(a.attrs.size(), 2u);
  EXPECT_EQ(a.fields.shape, FieldsShape::Unit);
  EXPECT_EQ(a.eq, lex::NO_TOKEN);
  EXPECT_EQ(d->variants[1].fields.shape, FieldsShape::Positional);
  EXPECT_EQ(d->variants[1].fields.fields.size(), 2u);
  EXPECT_EQ(d->variants[2].fields.shape, FieldsShape::Named);
  EXPECT_EQ(lex::text_form(d->variants[3].discriminant), tf("1 << 3"));
  // Commas inside a turbofish do not end the discriminant.
  EXPECT_EQ(lex::text_form(d->variants[4].discriminant), tf("foo::<u8, u16>()"));
  // The variant's range runs through its discriminant. Empty braces still make the fields `Named`
  // with no entries, which keeps `G {}` apart from a unit variant such as `A`.
  EXPECT_EQ(lex::text_form(d->variants[5].tokens), tf("G {} = 7"));
  EXPECT_EQ(d->variants[5].fields.shape, FieldsShape::Named);
  EXPECT_EQ(lex::text_form(d->generics.where_clause.tokens), tf("where T: Clone"));

  auto empty = lex_source("enum Never {}");
  Result<TypeDefinition> e = parse(*empty);
  ASSERT_TRUE(e.ok());
  // An enum without variants is valid input, so code that reads `variants` can't assume a first
  // entry.
  EXPECT_TRUE(e->variants.empty());
}

// A union keeps its members in `fields`, like a braced struct, so code that walks named fields can
// serve both; `kind` is what tells them apart.
TEST(ParseDefinitionTest, UnionBodiesAreNamedFields) {
  auto src = lex_source("union U<T: Copy> where T: Sized { a: T, b: u32 }");
  Result<TypeDefinition> d = parse(*src);
  ASSERT_TRUE(d.ok()) << describe(*src, d.error());
  EXPECT_EQ(d->kind, BodyKind::Union);
  EXPECT_EQ(d->fields.shape, FieldsShape::Named);
  EXPECT_EQ(d->fields.fields.size(), 2u);
  EXPECT_EQ(d->generics.where_clause.predicates.size(), 1u);
}

TEST(ParseDefinitionTest, AttributesOfEveryForm) {
  auto src = lex_source(
      "#[a] #[b::c] #[::d] #[e(x, y)] #[f[1]] #[g{2}] #[h = \"v\"] #[i = 1 + 2] "
      "#[unsafe(no_mangle)] #[cfg_attr(x, derive(Y))] struct S;");
  Result<TypeDefinition> d = parse(*src);
  ASSERT_TRUE(d.ok()) << describe(*src, d.error());
  const Vec<AttributeNode>& at = d->attrs;
  ASSERT_EQ(at.size(), 10u);
  const lex::TokenStream& s = src->tokens;
  struct Expect {
    // Empty when the path isn't a single plain identifier: `b::c` and `::d` have a path but no
    // name, so a lookup by name can't mistake them for `c` or `d`.
    const char* name;
    const char* path;
    AttrArgs kind;
    const char* args;  // the group, or the value after `=`
  };
  const Expect want[] = {
      {"a", "a", AttrArgs::None, ""},
      {"", "b::c", AttrArgs::None, ""},
      {"", "::d", AttrArgs::None, ""},
      {"e", "e", AttrArgs::List, "(x, y)"},
      {"f", "f", AttrArgs::List, "[1]"},
      {"g", "g", AttrArgs::List, "{ 2 }"},
      {"h", "h", AttrArgs::NameValue, "\"v\""},
      {"i", "i", AttrArgs::NameValue, "1 + 2"},
      {"unsafe", "unsafe", AttrArgs::List, "(no_mangle)"},
      {"cfg_attr", "cfg_attr", AttrArgs::List, "(x, derive(Y))"},
  };
  for (size_t k = 0; k < at.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(at[k].name(), want[k].name);
    // The index and the name must agree: `name_index()` is `NO_TOKEN` exactly for the rows whose
    // expected name is empty.
    EXPECT_EQ(at[k].name_index() == lex::NO_TOKEN, *want[k].name == '\0');
    EXPECT_EQ(lex::text_form(at[k].path), tf(want[k].path));
    EXPECT_EQ(at[k].args_kind, want[k].kind);
    EXPECT_EQ(s.punct(at[k].pound), '#');
    EXPECT_EQ(s[at[k].bracket].delim, lex::Delimiter::Bracket);
    if (want[k].kind == AttrArgs::List) {
      // What `args` points at depends on the kind. For a list it's the opening token of the group,
      // and `tree_end` gives the end of that group; for the name-value form it's the `=`, and the
      // value is a separate range. `#[i = 1 + 2]` shows that the value may be several tokens.
      EXPECT_EQ(lex::text_form(s, at[k].args, s.tree_end(at[k].args)), tf(want[k].args));
    } else if (want[k].kind == AttrArgs::NameValue) {
      EXPECT_EQ(s.punct(at[k].args), '=');
      EXPECT_EQ(lex::text_form(at[k].value), tf(want[k].args));
    }
  }
  EXPECT_EQ(lex::text_form(at[3].tokens), tf("#[e(x, y)]"));
}

TEST(ParseDefinitionTest, MacroPassedVisibilityAndMeta) {
  // `$vis struct S { $vis x: $ty }` with an empty `$vis` and a `pub` one.
  // The lexer cannot produce invisible groups, so the stream is built here.
  lex::TokenStream in;
  // The stream built below reads `#[⟨error("x")⟩] ⟨⟩ struct S { ⟨pub⟩ x: ⟨u8⟩ }`, with ⟨⟩ for
  // groups without delimiters. The calls to `open` and `close` must pair up in this nesting, since
  // `close` names no delimiter of its own.
  in.push_punct('#', false, CALL_SITE);
  in.open(lex::Delimiter::Bracket, CALL_SITE);
  in.open(lex::Delimiter::None, CALL_SITE);
  in.append(*lex("error(\"x\")", nullptr));
  in.close();
  in.close();
  in.open(lex::Delimiter::None, CALL_SITE);
  in.close();
  in.append(*lex("struct S", nullptr));
  in.open(lex::Delimiter::Brace, CALL_SITE);
  in.open(lex::Delimiter::None, CALL_SITE);
  in.append(*lex("pub", nullptr));
  in.close();
  in.append(*lex("x:", nullptr));
  in.open(lex::Delimiter::None, CALL_SITE);
  in.append(*lex("u8", nullptr));
  in.close();
  in.close();
  Result<TypeDefinition> d = parse_type_definition(in);
  ASSERT_TRUE(d.ok()) << d.error().message;
  ASSERT_EQ(d->attrs.size(), 1u);
  EXPECT_EQ(d->attrs[0].name(), "error");
  EXPECT_EQ(d->attrs[0].args_kind, AttrArgs::List);
  // The empty group still has an open and a close token, so the range holds two tokens although it
  // prints as nothing. A count of tokens therefore can't tell whether a visibility was written.
  EXPECT_EQ(d->vis.end - d->vis.begin, 2u);
  ASSERT_EQ(d->fields.fields.size(), 1u);
  EXPECT_EQ(lex::text_form(d->fields.fields[0].vis), tf("pub"));
  // For a type, the invisible group is kept as a node of its own around the inner type, so code
  // looking for a path has to look inside it.
  EXPECT_EQ(shape(d->fields.fields[0].ty), "group(path u8)");
}

// `@(...)` in lexed source becomes an invisible group around its contents,
// as rustc passes a `$lt:lifetime`, `$p:path` or `$l:literal` fragment. The
// tokens keep their spans, so errors can be read back against the source.
lex::TokenStream with_fragments(const lex::TokenStream& in) {
  lex::TokenStream out;
  std::vector<bool> marker_close;  // per open group: whether it is a fragment
  // Copies the stream token by token, keeping the spans. For `&@('a) str`, the `@` and the `(`
  // become one invisible opening, `'a` is copied, the `)` closes it, and `str` follows as before.
  for (uint32_t i = 0; i < in.size(); ++i) {
    const lex::Token& t = in[i];
    switch (t.kind) {
      case lex::TokenKind::Ident:
        out.push_ident(in.text(i), t.span);
        break;
      case lex::TokenKind::Literal:
        out.push_literal(in.text(i), t.span);
        break;
      case lex::TokenKind::Punct:
        // Needs the parenthesis directly after the `@`; any other `@` is copied as punctuation.
        // The size test comes first so that a final `@` doesn't read past the end.
        if (in.is_punct(i, '@') && i + 1 < in.size() && in[i + 1].kind == lex::TokenKind::Open &&
            in[i + 1].delim == lex::Delimiter::Parenthesis) {
          // The new group takes the span of the whole parenthesised group, which lets an error on
          // a fragment be read back as `('a 'b)`.
          out.open(lex::Delimiter::None, in.group_span(i + 1));
          marker_close.push_back(true);
          // Steps over the `(` that was just replaced. In `@(@(N))` the next turn then meets the
          // inner `@` and opens a second invisible group inside the first.
          ++i;
        } else {
          // Jointness is carried over because it's what ties single characters into one operator
          // or lifetime, such as `->` or `'a`.
          out.push_punct(in.punct(i), in.is_joint(i), t.span);
        }
        break;
      case lex::TokenKind::Open:
        out.open(t.delim, in.group_span(i));
        marker_close.push_back(false);
        break;
      case lex::TokenKind::Close:
        out.close();
        marker_close.pop_back();
        break;
    }
  }
  return out;
}

// Each fragment in each position parses as the bare tokens would: "ok"
// followed by the impl generics, the where-clause and the first field's
// type shape, `|` between them; or the blamed source text and the message.
TEST(ParseDefinitionTest, MacroFragmentsInEveryPosition) {
  struct Case {
    const char* code;
    const char* expected;
  };
  const Case cases[] = {
      {"struct S<@('a)>(&@('a) str);", "ok <'a>||ref 'a(path str)"},
      {"struct S<'b, @('a): 'b>(&@('a) mut str);", "ok <'b,'a:'b>||ref 'a mut(path str)"},
      {"struct S<'a, 'b: @('a)>(*const &@('a) u8);", "ok <'a,'b:'a>||ptr(ref 'a(path u8))"},
      {"struct S<'a>(&@('a) [u8]);", "ok <'a>||ref 'a(slice(path u8))"},
      {"struct S<'a>(fn(&u8) -> &@('a) u8);", "ok <'a>||fnptr"},
      {"struct S<'a, 'b>(&'a u8) where 'b: @('a);", "ok <'a,'b>|where'b:'a|ref 'a(path u8)"},
      {"struct S<'a, 'b>(&'a u8) where @('a): 'b;", "ok <'a,'b>|where'a:'b|ref 'a(path u8)"},
      {"struct S(for<@('x)> fn(&@('x) u8));", "ok ||fnptr"},
      {"struct S<'a>(Cow<@('a), str>);", "ok <'a>||path Cow<'a, path str>"},
      {"struct S<'a>(Box<dyn Tr + @('a)>);", "ok <'a>||path Box<dyn>"},
      {"struct S<T: @('a) + ?@(Sized)>(T);", "ok <T:'a+?Sized>||path T"},
      {"struct S<F: for<'a> @(Fn(&'a u8))>(F);", "ok <F:for<'a>Fn(&'au8)>||path F"},
      {"struct S(for<'a> @(Tr<'a>));", "ok ||dyn"},
      {"struct S(<u8 as @(a::Tr)>::Out);", "ok ||path <path u8 as>a::Tr::Out"},
      {"struct S(extern @(\"C\") fn());", "ok ||fnptr"},
      {"struct S<const N: usize = @(3)>([u8; N]);", "ok <constN:usize>||array(path u8)"},
      {"struct @(S)<@(T)>(@(T));", "ok <T>||group(path T)"},
      {"struct S<'a, const @(@(N)): usize>(&'a [u8; N]);",
       "ok <'a,constN:usize>||ref 'a(array(path u8))"},
      // Failures keep blaming the token at fault: the group as a whole when
      // it is not what the position takes, the token after it otherwise.
      {"struct S<@('a 'b)>(u8);", "`('a 'b)`: expected generic parameter"},
      {"struct S<'a>(&@('a) 5);", "`5`: expected type"},
      {"struct S<@('a) 5>(u8);", "`5`: expected `,` or `>`"},
      {"struct S<'a>(&'a u8) where 'b: @('a) 5;", "`5`: expected `;`"},
      {"struct S(<u8 as @(a::Tr 1)>::Out);", "`1`: unexpected token"},
  };
  for (const Case& c : cases) {
    auto src = lex_source(c.code);
    // The rewritten stream is a local that lives as long as `d`, whose ranges point into it, while
    // `src` is kept for turning an error's span back into source text.
    lex::TokenStream in = with_fragments(src->tokens);
    Result<TypeDefinition> d = parse_type_definition(in);
    std::string got;
    if (!d) {
      got =
          "`" + std::string(src->text_of(d.error().start)) + "`: " + std::string(d.error().message);
    } else {
      lex::TokenStream g, w;
      // On success three parts are joined. For `struct S<'b, @('a): 'b>(&@('a) mut str);` the impl
      // generics give `<'b,'a:'b>`, the where-clause gives nothing and the field gives `ref 'a
      // mut(path str)`, hence the two bars side by side.
      impl_generics(d->generics, g);
      where_clause_tokens(d->generics, w);
      got = "ok " + compact(lex::TokenRange{&g, 0, g.size()}) + "|" +
            compact(lex::TokenRange{&w, 0, w.size()}) + "|" +
            (d->fields.fields.empty() ? "" : shape(d->fields.fields[0].ty));
    }
    EXPECT_EQ(got, c.expected) << c.code;
  }
}

// ---- round trip: every node covers exactly its own source text -------------

class RoundTrip {
 public:
  // Keeps a reference, so the source must outlive the walker.
  explicit RoundTrip(const Source& src) : src_(src) {}

  // The range prints as the lexed source text from its first to its last
  // token.
  void check(const lex::TokenRange& r, const char* what) {
    // Counted before the test for an empty range, so the total is the number of ranges visited,
    // with absent optional parts included.
    ++checked_;
    if (r.empty()) return;
    const lex::TokenStream& s = src_.tokens;
    // Takes the written text from the start of the first token to the end of the last; `r.end` is
    // one past the last token, hence the `- 1`. The slice is then lexed and printed like the
    // range, so differences in spacing and line breaks don't matter, but a range one token too
    // long or too short does.
    uint32_t from = src_.map->begin(s[r.begin].span);
    uint32_t to = src_.map->end(s[r.end - 1].span);
    std::string_view text = std::string_view(src_.text).substr(from, to - from);
    EXPECT_EQ(lex::text_form(r), text_of_rust(text)) << what;
  }

  // Checks the type, then descends into its qualified type, path arguments and elements. Arguments
  // such as lifetimes and constants carry no type, so `a.type` is tested before it's followed.
  void type(const TypeExpr& t) {
    check(t.tokens, "type");
    if (t.qself) type(*t.qself);
    for (const PathSegment& seg : t.segments) {
      if (seg.args_kind == PathArgsKind::Paren) check(seg.paren, "paren args");
      for (const GenericArg& a : seg.args) {
        check(a.tokens, "generic arg");
        if (a.type) type(*a.type);
      }
    }
    for (const TypeExpr& e : t.elems) type(e);
  }

  void attrs(const Vec<AttributeNode>& list) {
    for (const AttributeNode& a : list) {
      check(a.tokens, "attribute");
      // A doc comment becomes tokens that all carry the comment's span.
      const lex::TokenStream& s = src_.tokens;
      // In a lexed doc comment the `doc` path would map back to the text of the whole comment, so
      // path and value can't be compared one by one. A path token sharing the span of its `#` is
      // how such an attribute is recognised; its full range has been checked by then.
      if (a.path.empty() || s[a.pound].span == s[a.path.begin].span) continue;
      check(a.path, "attribute path");
      check(a.value, "attribute value");
    }
  }

  void fields(const Fields& f) {
    for (const FieldNode& fld : f.fields) {
      check(fld.tokens, "field");
      check(fld.vis, "field vis");
      attrs(fld.attrs);
      type(fld.ty);
    }
  }

  // Walks fields and variants whatever the body kind is, since an empty list adds no checks. A new
  // part of a definition has to be added here to be covered by the round trip.
  void definition(const TypeDefinition& d) {
    check(d.tokens, "definition");
    check(d.vis, "vis");
    attrs(d.attrs);
    for (const GenericParam& p : d.generics.params) {
      check(p.tokens, "param");
      check(p.attrs, "param attrs");
      check(p.name, "param name");
      check(p.bounds, "param bounds");
      check(p.default_value, "param default");
    }
    check(d.generics.where_clause.tokens, "where");
    for (const lex::TokenRange& p : d.generics.where_clause.predicates) check(p, "predicate");
    fields(d.fields);
    for (const VariantNode& v : d.variants) {
      check(v.tokens, "variant");
      check(v.discriminant, "discriminant");
      attrs(v.attrs);
      fields(v.fields);
    }
  }

  int checked() const { return checked_; }

 private:
  const Source& src_;
  int checked_ = 0;
};

TEST(ParseDefinitionTest, EveryNodePrintsBackAsWritten) {
  const char* sources[] = {
      "#[derive(Debug, Error)] #[error(\"{0}\")] pub struct Tuple<'a, T: ?Sized + 'a>"
      "(#[from] pub(crate) &'a T, [u8; 4]) where T: std::fmt::Debug;",
      "/// docs\n#[non_exhaustive]\npub(in crate::x) enum E<'a, 'b: 'a, T = u8, const N: usize = "
      "3>\n"
      "where\n    T: Iterator<Item = Vec<u8>> + for<'c> Fn(&'c u8) -> &'c u8,\n"
      "    for<'d> &'d T: Into<Box<dyn Error + Send + Sync + 'static>>,\n    'b: 'a,\n{\n"
      "    #[error(\"x {a}\")] A { a: <T as Trait<N>>::Output, b: fn(u8, ...) -> ! },\n"
      "    B(#[source] Option<Box<dyn std::error::Error>>, *const [T]),\n"
      "    C = -1,\n    D(impl Sized, (), (u8,), m!(x)) = { 1 + 2 },\n}",
      "union U<#[cfg(x)] T: Copy> { pub a: T, b: ::core::mem::ManuallyDrop<[T; N * 2]>, }",
  };
  for (const char* text : sources) {
    auto src = lex_source(text);
    Result<TypeDefinition> d = parse(*src);
    ASSERT_TRUE(d.ok()) << describe(*src, d.error());
    RoundTrip rt(*src);
    rt.definition(*d);
    // Guards against a walk that passes because it visited next to nothing.
    EXPECT_GT(rt.checked(), 15) << text;
  }
}

// ---- generic pieces for impl headers ------------------------------------------

struct PiecesCase {
  const char* source;
  // Expected after `impl`: bounds stay, while defaults and attributes are dropped, so `<T = u8, U:
  // Default = Vec<T>>` becomes `<T, U: Default>`.
  const char* impl_generics;
  // Expected after the type's name: parameter names alone, without bounds, defaults or the `const`
  // keyword, so `<const N: usize = 3, T>` becomes `<N, T>`.
  const char* type_generics;
  const char* where_clause;
};

// Both generic lists put lifetimes first whatever the source order: `<T, 'a: 'b + 'c, 'b, U>`
// starts with `'a` and `'b`. Types and constants keep their order among themselves. `<>` and a
// `where` without predicates produce no tokens at all, while a comma that ends a non-empty
// where-clause is kept.
TEST(GenericPiecesTest, ImplTypeAndWherePieces) {
  const PiecesCase cases[] = {
      {"struct S;", "", "", ""},
      {"struct S<>;", "", "", ""},
      {"struct S<T>(T);", "<T>", "<T>", ""},
      {"struct S<'a, T: Clone + 'a>(T);", "<'a, T: Clone + 'a>", "<'a, T>", ""},
      {"struct S<T = u8, U: Default = Vec<T>>(T, U);", "<T, U: Default>", "<T, U>", ""},
      {"struct S<const N: usize = 3, T>(T);", "<const N: usize, T>", "<N, T>", ""},
      {"struct S<T, 'a: 'b + 'c, 'b, #[cfg(x)] U: ?Sized>(T);", "<'a: 'b + 'c, 'b, T, U: ?Sized>",
       "<'a, 'b, T, U>", ""},
      {"struct S<T> where T: Clone { t: T }", "<T>", "<T>", "where T: Clone"},
      {"struct S<T> where T: Clone, { t: T }", "<T>", "<T>", "where T: Clone,"},
      {"struct S<T>(T) where T: Clone, Vec<T>: Debug;", "<T>", "<T>",
       "where T: Clone, Vec<T>: Debug"},
      {"enum E<T> where for<'a> &'a T: Debug, 'static: 'static, { A(T) }", "<T>", "<T>",
       "where for<'a> &'a T: Debug, 'static: 'static,"},
      {"struct S<T> where { t: T }", "<T>", "<T>", ""},
      {"struct S<T: Fn(u8) -> u8 + Send>(T);", "<T: Fn(u8) -> u8 + Send>", "<T>", ""},
      {"struct S<T: Into<Vec<u8>>>(T);", "<T: Into<Vec<u8>>>", "<T>", ""},
      {"struct S<T:>(T);", "<T:>", "<T>", ""},
      {"struct S<T> where T: Copy;", "<T>", "<T>", "where T: Copy"},
  };
  for (const PiecesCase& t : cases) {
    SCOPED_TRACE(t.source);
    auto src = lex_source(t.source);
    Result<TypeDefinition> d = parse(*src);
    ASSERT_TRUE(d.ok()) << describe(*src, d.error());
    lex::TokenStream ig, tg, wc;
    impl_generics(d->generics, ig);
    type_generics(d->generics, tg);
    where_clause_tokens(d->generics, wc);
    EXPECT_EQ(lex::text_form(ig), text_of_rust(t.impl_generics));
    EXPECT_EQ(lex::text_form(tg), text_of_rust(t.type_generics));
    EXPECT_EQ(lex::text_form(wc), text_of_rust(t.where_clause));
    EXPECT_TRUE(ig.balanced() && tg.balanced() && wc.balanced());
    const std::string_view where = t.where_clause;
    // The expected flag is read from the last character of the expected clause. The empty test has
    // to come first, because `back()` on an empty view is undefined.
    EXPECT_EQ(d->generics.where_clause.trailing_comma, !where.empty() && where.back() == ',');
  }
}

TEST(GenericPiecesTest, WherePredicatesSplitAtTopLevelCommas) {
  // Commas inside `Fn(u8, u16)`, `Vec<(u8, u8)>`, `X<'c, T>` and `Tr<u8, u16>` belong to their
  // predicate. The final comma sets `trailing_comma` and doesn't add an empty fifth predicate.
  auto src = lex_source(
      "struct S<'a, 'b, T> where T: Fn(u8, u16) -> Vec<(u8, u8)>, 'a: 'b + 'static,\n"
      "    for<'c> X<'c, T>: Y<Z = [u8; 2]>, <T as Tr<u8, u16>>::A: B<C, D>, { t: T }");
  Result<TypeDefinition> d = parse(*src);
  ASSERT_TRUE(d.ok()) << describe(*src, d.error());
  const WhereClause& w = d->generics.where_clause;
  const char* want[] = {"T: Fn(u8, u16) -> Vec<(u8, u8)>", "'a: 'b + 'static",
                        "for<'c> X<'c, T>: Y<Z = [u8; 2]>", "<T as Tr<u8, u16>>::A: B<C, D>"};
  ASSERT_EQ(w.predicates.size(), 4u);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(lex::text_form(w.predicates[k]), tf(want[k]));
  EXPECT_TRUE(w.trailing_comma);
  EXPECT_EQ(src->tokens.text(w.where_kw), "where");
}

TEST(GenericPiecesTest, UserTokensKeepTheirSpansAndGeneratedOnesGetTheCallSite) {
  auto src = lex_source("struct S<'a, T: Clone>(&'a T) where T: Copy;");
  Result<TypeDefinition> d = parse(*src);
  ASSERT_TRUE(d.ok());
  lex::TokenStream ig;
  impl_generics(d->generics, ig);
  // < ' a , T : Clone >
  ASSERT_EQ(ig.size(), 8u);
  // The brackets and the separating comma are generated, even though the source has a comma there
  // too, so they carry the call site. Names and bounds keep their user spans, so that a compiler
  // message about them can point at the definition: `T` at index 4 is still column 14.
  EXPECT_EQ(ig[0].span, CALL_SITE);
  EXPECT_EQ(src->text_of(ig[1].span), "'");
  EXPECT_EQ(src->text_of(ig[2].span), "a");
  EXPECT_EQ(ig[3].span, CALL_SITE);
  EXPECT_EQ(src->at(ig[4].span), "1:14");
  EXPECT_EQ(src->text_of(ig[6].span), "Clone");
  EXPECT_EQ(ig[7].span, CALL_SITE);
  lex::TokenStream wc;
  where_clause_tokens(d->generics, wc);
  EXPECT_EQ(src->at(wc[0].span), "1:31");
}

TEST(GenericPiecesTest, ParamsRecordTheirParts) {
  auto src = lex_source("struct S<#[a] 'x: 'y, T: Clone = u8, const N: usize = { 2 }>(T);");
  Result<TypeDefinition> d = parse(*src);
  ASSERT_TRUE(d.ok());
  const GenericParams& g = d->generics;
  const lex::TokenStream& s = src->tokens;
  ASSERT_EQ(g.params.size(), 3u);
  EXPECT_TRUE(g.has_type_params());
  EXPECT_EQ(s.punct(g.lt), '<');
  EXPECT_EQ(s.punct(g.gt), '>');
  const GenericParam& lt = g.params[0];
  EXPECT_EQ(lt.kind, GenericParamKind::Lifetime);
  EXPECT_EQ(lex::text_form(lt.attrs), tf("#[a]"));
  // `name` includes the lifetime's quote and `ident` doesn't. The attribute belongs to `tokens`
  // but not to `name`.
  EXPECT_EQ(lex::text_form(lt.name), tf("'x"));
  EXPECT_EQ(s.text(lt.ident), "x");
  EXPECT_EQ(lex::text_form(lt.bounds), tf("'y"));
  EXPECT_EQ(lex::text_form(lt.tokens), tf("#[a] 'x: 'y"));
  const GenericParam& ty = g.params[1];
  EXPECT_EQ(ty.kind, GenericParamKind::Type);
  EXPECT_EQ(lex::text_form(ty.bounds), tf("Clone"));
  EXPECT_EQ(s.punct(ty.eq), '=');
  EXPECT_EQ(lex::text_form(ty.default_value), tf("u8"));
  const GenericParam& n = g.params[2];
  EXPECT_EQ(n.kind, GenericParamKind::Const);
  // A constant parameter has no bounds, so this range holds its type instead; code reading
  // `bounds` has to look at `kind` first.
  EXPECT_EQ(lex::text_form(n.bounds), tf("usize"));
  EXPECT_EQ(lex::text_form(n.default_value), tf("{ 2 }"));
}

// `has_type_params` is false for a definition that has parameters, if they are lifetimes and
// constants alone, so it can't stand in for a test of an empty parameter list.
TEST(GenericPiecesTest, OnlyTypeParametersCount) {
  auto src = lex_source("struct S<'a, const N: usize>(&'a [u8; N]);");
  Result<TypeDefinition> d = parse(*src);
  ASSERT_TRUE(d.ok());
  EXPECT_FALSE(d->generics.has_type_params());
}

// ---- errors -----------------------------------------------------------------

struct ErrorCase {
  const char* source;
  const char* expected;  // "L:C-L:C: message"
};

// The end column is one past the last character, so `fn` is `1:1-1:3`. When input runs out inside
// a group, the whole group is blamed: `struct S { a: }` gives `1:10-1:16`, from the `{` to the
// `}`. At the top level there is no such group, and the call site is used. The `struct S<T: >
// where T { }` row fails at the brace, not at the empty bounds, which are allowed.
TEST(ParseDefinitionTest, MalformedInputFailsAtTheOffendingToken) {
  const ErrorCase cases[] = {
      {"fn f() {}", "1:1-1:3: expected `struct`, `enum` or `union`"},
      {"", "call_site: unexpected end of input, expected `struct`, `enum` or `union`"},
      {"struct S; struct T;", "1:11-1:17: unexpected token"},
      {"struct S {} x", "1:13-1:14: unexpected token"},
      {"struct S {};", "1:12-1:13: unexpected token"},
      {"struct S(u8)", "call_site: unexpected end of input, expected `;`"},
      {"struct S", "call_site: unexpected end of input, expected `{`, `(` or `;`"},
      {"struct struct {}", "1:8-1:14: expected identifier"},
      {"struct S { a u8 }", "1:14-1:16: expected `:`"},
      {"struct S { a: u8 b: u8 }", "1:18-1:19: expected `,`"},
      {"struct S { a: }", "1:10-1:16: unexpected end of input, expected type"},
      {"struct S { a: Vec<u8 }", "1:10-1:23: unexpected end of input, expected `,` or `>`"},
      {"struct S { a: Vec<u8; 3> }", "1:21-1:22: expected `,` or `>`"},
      {"struct S { a: [u8 3] }", "1:19-1:20: expected `;` or `]`"},
      {"struct S { a: *u8 }", "1:16-1:18: expected `const` or `mut`"},
      {"struct S { a: dyn }", "1:10-1:20: unexpected end of input, expected trait bound"},
      {"struct S { a: <T as Tr::X }", "1:10-1:28: unexpected end of input, expected `>`"},
      {"struct S<T: > where T { }", "1:23-1:26: expected `:`"},
      {"struct S<T: Clone U> {}", "1:19-1:20: expected `,` or `>`"},
      {"struct S<1> {}", "1:10-1:11: expected generic parameter"},
      {"struct S<T> where T: Clone U {}", "1:28-1:29: expected `{` or `;`"},
      {"enum E { A B }", "1:12-1:13: expected `,`"},
      {"enum E { A = }", "1:8-1:15: unexpected end of input, expected expression"},
      {"enum E;", "1:7-1:8: expected `{`"},
      {"union U(u8);", "1:8-1:12: expected `{`"},
      {"#[] struct S;", "1:2-1:4: unexpected end of input, expected identifier"},
      {"#[a b] struct S;", "1:5-1:6: expected `(` or `=`"},
      {"#[a(b) c] struct S;", "1:8-1:9: unexpected token"},
      {"#[a =] struct S;", "1:2-1:7: unexpected end of input, expected value"},
      {"pub(crate) fn x() {}", "1:12-1:14: expected `struct`, `enum` or `union`"},
  };
  for (const ErrorCase& t : cases) {
    auto src = lex_source(t.source);
    Result<TypeDefinition> d = parse(*src);
    ASSERT_FALSE(d.ok()) << t.source;
    EXPECT_EQ(describe(*src, d.error()), t.expected) << t.source;
  }
}

// `union` is a keyword only before a name.
TEST(ParseDefinitionTest, UnionIsAContextualKeyword) {
  // With a brace group where the name should be, `union` is taken as an ordinary identifier and is
  // itself blamed. Compare `struct struct {}`, where the keyword is accepted and the error falls
  // on the token after it.
  auto src = lex_source("union { }");
  Result<TypeDefinition> d = parse(*src);
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(describe(*src, d.error()), "1:1-1:6: expected `struct`, `enum` or `union`");
}

// ---- nesting ------------------------------------------------------------------

std::string repeat(std::string_view piece, size_t n) {
  std::string out;
  // The final length is known up front, and reserving it avoids repeated growth at the depths of
  // 100000 used below.
  out.reserve(piece.size() * n);
  for (size_t k = 0; k < n; ++k) out += piece;
  return out;
}

struct NestingCase {
  // Repeated before a single `u8`, with `close` repeated after it; prefix forms such as `&` leave
  // `close` empty. `("Tr<A<", "> = u8>")` nests through the arguments of an associated type's name
  // instead of through its value.
  const char* open;
  const char* close;
};

TEST(ParseDefinitionTest, DeepNestingFailsCleanly) {
  const NestingCase shapes[] = {
      {"Vec<", ">"},    {"(", ")"},       {"[", "]"},         {"&", ""},
      {"*const ", ""},  {"dyn Tr<", ">"}, {"Tr<A = ", ">"},   {"Tr<A<", "> = u8>"},
      {"fn() -> ", ""}, {"Fn(", ")"},     {"<", " as T>::X"},
  };
  for (const NestingCase& n : shapes) {
    SCOPED_TRACE(n.open);
    // At 100000 levels a recursive parser without a limit could exhaust the stack, so a clean
    // error shows that the limit stops it in time. At 600, not far above the limit, recursion
    // might well succeed, so a form that isn't counted towards the limit would show up there.
    for (size_t depth : {size_t(100000), size_t(600)}) {
      std::string text =
          "struct S { a: " + repeat(n.open, depth) + "u8" + repeat(n.close, depth) + " }";
      auto src = lex_source(text);
      Result<TypeDefinition> d = parse(*src);
      ASSERT_FALSE(d.ok());
      EXPECT_EQ(d.error().message, "nesting too deep");
      EXPECT_EQ(d.error().kind, ErrorKind::NestingTooDeep);
    }
  }
}

TEST(ParseDefinitionTest, NestingLimitIsFiveHundredTwelveLevels) {
  // 511 `Vec<` and the `u8` inside: 512 types, one in another.
  std::string ok = "struct S { a: " + repeat("Vec<", 511) + "u8" + repeat(">", 511) + " }";
  auto fine = lex_source(ok);
  EXPECT_TRUE(parse(*fine).ok());
  // One more `Vec<` puts the inner `u8` at level 513, the first that is refused.
  std::string deep = "struct S { a: " + repeat("Vec<", 512) + "u8" + repeat(">", 512) + " }";
  auto src = lex_source(deep);
  Result<TypeDefinition> d = parse(*src);
  ASSERT_FALSE(d.ok());
  // The type one level too deep is blamed: the `u8`.
  EXPECT_EQ(src->text_of(d.error().start), "u8");
}

// ---- string literals ----------------------------------------------------------

TEST(ParseStringLitTest, PlainAndRawStringsOnly) {
  struct Case {
    const char* source;
    const char* value;  // nullptr: an error
    const char* message;
  };
  const Case cases[] = {
      {"\"a\\tb\\u{41}\"", "a\tbA", ""},
      {"r\"raw\\n\"", "raw\\n", ""},
      {"r#\"with \"quote\"\"#", "with \"quote\"", ""},
      {"\"x\"suffix", nullptr, "unexpected suffix on string literal"},
      {"b\"bytes\"", nullptr, "expected string literal"},
      {"'c'", nullptr, "expected string literal"},
      {"ident", nullptr, "expected string literal"},
  };
  for (const Case& t : cases) {
    auto src = lex_source(t.source);
    TokenCursor c(src->tokens, 0, src->tokens.size());
    Result<StringLit> lit = parse_string_lit(c);
    if (t.value == nullptr) {
      ASSERT_FALSE(lit.ok()) << t.source;
      EXPECT_EQ(lit.error().message, t.message);
      // A refused token isn't consumed, so the caller can still read it as something else.
      EXPECT_EQ(c.pos(), 0u);
      continue;
    }
    ASSERT_TRUE(lit.ok()) << t.source << ": " << lit.error().message;
    EXPECT_EQ(lit->value, t.value);
    // `source` keeps the literal as written, with quotes, escapes and raw-string marks, beside the
    // decoded `value`.
    EXPECT_EQ(lit->source, t.source);
    EXPECT_EQ(lit->span, src->tokens[0].span);
    EXPECT_TRUE(c.at_end());
  }
}

}  // namespace
}  // namespace marrow::parse
