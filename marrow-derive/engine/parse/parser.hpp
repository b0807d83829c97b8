// Syntax of a type definition, as records of the tokens it came from.
//
// Every node keeps the token range it was parsed from, so it prints back as
// the user's own tokens and spans. Types, where-predicates and attribute
// arguments are token runs with a shallow parsed shape on top: enough for the
// type tests of the derive (does it mention a parameter, is it an Option or a
// Backtrace, does it hold a non-static lifetime), nothing more.
#pragma once

#include <stdint.h>

#include "base/box.hpp"
#include "base/text.hpp"
#include "base/vec.hpp"
#include "lex/error.hpp"
#include "lex/tokens.hpp"
#include "parse/cursor.hpp"

namespace marrow::parse {

// ---- attributes -----------------------------------------------------------

enum class AttrArgs : uint8_t {
  None,       // #[path]
  List,       // #[path(...)], #[path[...]], #[path{...}]
  NameValue,  // #[path = value]
};

struct AttributeNode {
  lex::TokenRange tokens;  // from `#` to the closing `]`
  uint32_t pound = lex::NO_TOKEN;
  uint32_t bracket = lex::NO_TOKEN;  // the Open of `[...]`
  lex::TokenRange path;              // the path inside the brackets
  AttrArgs args_kind = AttrArgs::None;
  uint32_t args = lex::NO_TOKEN;  // List: the Open of the group; NameValue: the `=`
  lex::TokenRange value;          // NameValue: the tokens after `=`

  // The identifier when the path is exactly one identifier (no leading `::`,
  // one segment, no generic arguments); empty otherwise.
  Str name() const;
  // The index of that identifier, or NO_TOKEN.
  uint32_t name_index() const;
};

// ---- types ----------------------------------------------------------------

enum class TypeKind : uint8_t {
  Path,         // a::b<T>, <Q as Trait>::Name, <Q>::Name
  Reference,    // &'a mut T
  Pointer,      // *const T
  Tuple,        // (A, B), ()
  Array,        // [T; N]
  Slice,        // [T]
  FnPtr,        // unsafe extern "C" fn(A) -> B, for<'a> fn(&'a u8)
  TraitObject,  // dyn A + B, and a bare `A + 'static` in bound position
  ImplTrait,    // impl A + B
  Never,        // !
  Infer,        // _
  Paren,        // (T)
  Group,        // an invisibly delimited group, as declarative macros pass types
  Macro,        // m!(...)
};

enum class GenericArgKind : uint8_t {
  Lifetime,    // 'a
  Type,        // T
  Const,       // 3, {N + 1}, -1
  AssocType,   // Name = Type, Name<A> = Type
  AssocConst,  // Name = 3
  Constraint,  // Name: Bound
};

struct TypeExpr;

struct GenericArg {
  GenericArgKind kind = GenericArgKind::Type;
  lex::TokenRange tokens;
  // Lifetime: the identifier after the apostrophe. AssocType, AssocConst,
  // Constraint: the name before `=` or `:`.
  uint32_t ident = lex::NO_TOKEN;
  // Type: the argument; AssocType: the type after `=`.
  Box<TypeExpr> type;
};

enum class PathArgsKind : uint8_t { None, Angle, Paren };

// Where a path is written: in a type, or in an expression (where generic
// arguments need `::<`).
enum class PathStyle : uint8_t { Type, Expr };

struct PathSegment {
  uint32_t ident = lex::NO_TOKEN;
  PathArgsKind args_kind = PathArgsKind::None;
  // Angle: the arguments in order (an empty `<>` gives Angle with no args).
  Vec<GenericArg> args;
  // Paren: `(A, B) -> C` as written, from `(` to the end of the return type.
  lex::TokenRange paren;
};

struct TypeExpr {
  TypeKind kind = TypeKind::Path;
  lex::TokenRange tokens;  // the whole type as written

  // Path. For `<Q as Trait<A>>::Name` the segments are those of `Trait<A>`
  // followed by `Name`; for `<Q>::Name`, only `Name`.
  Box<TypeExpr> qself;
  bool qself_as_trait = false;
  bool leading_colon = false;
  Vec<PathSegment> segments;

  // Reference: the identifier of its lifetime (after the apostrophe), or
  // NO_TOKEN when none is written.
  uint32_t lifetime = lex::NO_TOKEN;
  bool mut_ = false;  // Reference, Pointer: `mut`

  // Reference, Pointer, Slice, Array, Paren, Group: the one element.
  // Tuple: every element. A Group whose contents are not a type has none.
  Vec<TypeExpr> elems;

  // The last segment of a path; none for other kinds.
  const PathSegment* last_segment() const {
    return same(kind, TypeKind::Path) && !segments.empty() ? &segments.back() : nullptr;
  }
};

// ---- generics -------------------------------------------------------------

enum class GenericParamKind : uint8_t { Lifetime, Type, Const };

struct GenericParam {
  GenericParamKind kind = GenericParamKind::Type;
  lex::TokenRange tokens;  // attributes through the default, without the comma
  lex::TokenRange attrs;   // outer attributes, possibly empty
  // Lifetime: the apostrophe and the identifier; Type, Const: the identifier.
  lex::TokenRange name;
  uint32_t ident = lex::NO_TOKEN;  // the identifier (after the apostrophe)
  uint32_t colon = lex::NO_TOKEN;  // `:` before bounds, or before a const's type
  lex::TokenRange bounds;          // Lifetime, Type: after `:`; Const: the type
  uint32_t eq = lex::NO_TOKEN;     // `=` before a default
  lex::TokenRange default_value;   // after `=`
};

struct WhereClause {
  uint32_t where_kw = lex::NO_TOKEN;  // NO_TOKEN when there is no where-clause
  lex::TokenRange tokens;             // `where` through the last predicate and comma
  Vec<lex::TokenRange> predicates;
  bool trailing_comma = false;
};

struct GenericParams {
  uint32_t lt = lex::NO_TOKEN;  // `<`, NO_TOKEN when there is no parameter list
  uint32_t gt = lex::NO_TOKEN;
  Vec<GenericParam> params;
  WhereClause where_clause;
  const lex::TokenStream* stream = nullptr;

  bool has_type_params() const;
};

// Pieces for impl headers: `<'a, T: Clone, const N: usize>` (lifetimes
// first, bounds kept, defaults dropped) or nothing; `<'a, T, N>` or nothing;
// the where-clause as written (`where` and its predicates) or nothing.
void impl_generics(const GenericParams& g, lex::TokenStream& out);
void type_generics(const GenericParams& g, lex::TokenStream& out);
void where_clause_tokens(const GenericParams& g, lex::TokenStream& out);

// ---- items ----------------------------------------------------------------

struct FieldNode {
  lex::TokenRange tokens;  // attributes, visibility, name and colon, type
  Vec<AttributeNode> attrs;
  lex::TokenRange vis;
  uint32_t name = lex::NO_TOKEN;  // named fields only
  uint32_t colon = lex::NO_TOKEN;
  TypeExpr ty;
};

enum class FieldsShape : uint8_t { Named, Positional, Unit };

struct Fields {
  FieldsShape shape = FieldsShape::Unit;
  uint32_t group = lex::NO_TOKEN;  // the Open of `{...}` or `(...)`
  Vec<FieldNode> fields;
};

struct VariantNode {
  lex::TokenRange tokens;  // attributes (doc comments too), name, fields, discriminant
  Vec<AttributeNode> attrs;
  uint32_t name = lex::NO_TOKEN;
  Fields fields;
  uint32_t eq = lex::NO_TOKEN;  // `=` of a discriminant
  lex::TokenRange discriminant;
};

enum class BodyKind : uint8_t { Struct, Enum, Union };

struct TypeDefinition {
  const lex::TokenStream* stream = nullptr;
  lex::TokenRange tokens;  // the whole definition
  Vec<AttributeNode> attrs;
  lex::TokenRange vis;
  uint32_t keyword = lex::NO_TOKEN;  // `struct`, `enum` or `union`
  uint32_t name = lex::NO_TOKEN;
  GenericParams generics;
  BodyKind kind = BodyKind::Struct;
  Fields fields;                  // Struct, Union
  uint32_t body = lex::NO_TOKEN;  // Enum: the Open of `{...}`
  Vec<VariantNode> variants;      // Enum
  uint32_t semi = lex::NO_TOKEN;  // `;` of a unit or tuple struct
};

// A string literal: its value with escapes resolved, its source text and span.
struct StringLit {
  Text value;
  Text source;
  SpanId span;

  void to_tokens(lex::TokenStream& out) const { out.push_literal(source, span); }
};

// The whole stream as one struct, enum or union definition. Tokens left over
// after it are an error.
Result<TypeDefinition> parse_type_definition(const lex::TokenStream& s);
// Outer attributes (`#[...]`), as many as there are.
Result<Vec<AttributeNode>> parse_outer_attributes(TokenCursor& c);
// One type at the cursor. `allow_plus` admits `A + B` bounds after a path
// (trait objects written without `dyn`).
Result<TypeExpr> parse_type(TokenCursor& c, bool allow_plus = true);
// A string literal token as a StringLit; none for other literals.
Result<StringLit> parse_string_lit(TokenCursor& c);

}  // namespace marrow::parse
