// Pieces of the Rust parser that its files share; not for use outside parse/.
//
// Nesting: every function that can recurse takes the depth of the type it
// works at (0 for a type parsed on its own). A type nested MAX_DEPTH levels
// deep is refused with NESTING_TOO_DEEP at its first token, so that hostile
// input cannot overflow the stack.
#pragma once

#include <stdint.h>

#include "lex/error.hpp"
#include "lex/tokens.hpp"
#include "parse/cursor.hpp"
#include "parse/diagnostics.hpp"
#include "parse/parser.hpp"

namespace marrow::parse {

inline constexpr uint32_t MAX_DEPTH = 512;

// The tokens from `begin` up to the cursor's position.
inline lex::TokenRange range_from(const TokenCursor& c, uint32_t begin) {
  return lex::TokenRange{&c.stream(), begin, c.pos()};
}

// Fragments of declarative macros (`$i:ident`, `$l:literal`) may arrive
// inside invisible groups; these tests look through them, and the parser
// takes such a group with TokenCursor::next_through_invisible.
//
// The index of the identifier that the n-th tree ahead is or wraps, or
// NO_TOKEN.
uint32_t peek_ident_fragment(const TokenCursor& c, uint32_t n = 0);
// A literal as the n-th tree ahead, or wrapped in invisible groups.
bool peek_literal_fragment(const TokenCursor& c, uint32_t n = 0);
// An identifier that can name an item, a field or a variant: no keyword (see
// lex/keywords.hpp), but the 2018 edition's, which rustc has already
// checked against the crate's edition.
bool peek_name(const TokenCursor& c);
// An identifier that can be a path segment.
bool peek_path_segment(const TokenCursor& c, uint32_t n = 0);

// `:` that does not start `::`, as the n-th tree ahead.
bool peek_single_colon(const TokenCursor& c, uint32_t n = 0);
// `::` starting at the n-th tree ahead.
bool peek_path_sep(const TokenCursor& c, uint32_t n = 0);

// A lifetime `'a`, or a `$lt:lifetime` fragment; returns the index of its
// identifier.
Result<uint32_t> parse_lifetime(TokenCursor& c);

// Types (parse_type.cpp).
Result<TypeExpr> parse_type_at(TokenCursor& c, bool allow_plus, uint32_t depth);

// Paths (parse_path.cpp). A path with its optional qualified self; no macro
// invocation, no `+`. In a type a segment's arguments are `<...>`, `::<...>`
// or `(A) -> B`; in an expression only `::<...>`.
Result<TypeExpr> parse_path_at(TokenCursor& c, uint32_t depth, PathStyle style = PathStyle::Type);
// `<A, 'b, C = D, 3>` after a segment, the `<` next; `depth` is that of the
// type owning the segment.
Status parse_angle_args(TokenCursor& c, PathSegment& seg, uint32_t depth);
// The rest of a path type after `first`, a segment already read (with its
// arguments) from `begin`: further segments, then a macro invocation or `+`
// bounds when allowed.
Result<TypeExpr> finish_path_type(TokenCursor& c, TypeExpr path, uint32_t begin, bool allow_plus,
                                  uint32_t depth);

// Bounds (parse_bounds.cpp). parse_bounds reads bounds separated by `+` (a
// trailing `+` is accepted) as long as one starts; without `allow_plus`, at
// most one. Returns how many it read.
bool peek_bound_start(const TokenCursor& c);
Result<uint32_t> parse_bounds(TokenCursor& c, bool allow_plus, uint32_t depth);
// Lifetimes separated by `+` (the bounds of a lifetime parameter).
Status parse_lifetime_bounds(TokenCursor& c);
// `for<'a, 'b>`.
Status parse_for_binder(TokenCursor& c, uint32_t depth);

// A constant generic argument or default: a literal, `-` and a literal, a
// braced block, `true` or `false`. Returns false when none is next.
bool consume_const_value(TokenCursor& c);
// An expression as a token run: everything up to the next `,` at the top
// level (commas inside a turbofish `::<...>` do not count).
void skip_expression(TokenCursor& c);

// Generics (parse_generics.cpp).
Status parse_generic_params(TokenCursor& c, GenericParams& out);
Status parse_where_clause(TokenCursor& c, WhereClause& out);

}  // namespace marrow::parse
