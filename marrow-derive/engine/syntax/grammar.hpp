// Pieces of the Rust parser that its files share; not for use outside syntax/.
//
// Nesting: every function that can recurse takes the depth of the type it
// works at (0 for a type parsed on its own). A type nested MAX_DEPTH levels
// deep is refused with NESTING_TOO_DEEP at its first token, so that hostile
// input cannot overflow the stack.
#pragma once

#include <cstdint>
#include <string_view>

#include "syntax/cursor.hpp"
#include "syntax/parser.hpp"
#include "syntax/error.hpp"
#include "syntax/tokens.hpp"

namespace marrow::syntax::grammar {

inline constexpr uint32_t MAX_DEPTH = 512;
inline constexpr std::string_view NESTING_TOO_DEEP = "nesting too deep";

// The tokens from `begin` up to the cursor's position.
inline TokenRange range_from(const TokenCursor& c, uint32_t begin) {
  return TokenRange{&c.stream(), begin, c.pos()};
}

// Words that can never be an identifier: names of items, fields and variants,
// and path segments (except `self`, `Self`, `super` and `crate`, which can
// start a path).
bool is_keyword(std::string_view word);
bool is_path_keyword(std::string_view word);
// An identifier that can name an item, a field or a variant.
bool peek_name(const TokenCursor& c);
// An identifier that can be a path segment.
bool peek_path_segment(const TokenCursor& c, uint32_t n = 0);

// `:` that does not start `::`, as the n-th tree ahead.
bool peek_single_colon(const TokenCursor& c, uint32_t n = 0);
// `::` starting at the n-th tree ahead.
bool peek_path_sep(const TokenCursor& c, uint32_t n = 0);

// A lifetime `'a`; returns the index of its identifier.
Result<uint32_t> parse_lifetime(TokenCursor& c);

// Types (parse_type.cpp).
Result<TypeExpr> parse_type_at(TokenCursor& c, bool allow_plus, uint32_t depth);

// Paths (parse_path.cpp). A path type with its optional qualified self; no
// macro invocation, no `+`.
Result<TypeExpr> parse_path_at(TokenCursor& c, uint32_t depth);
// The rest of a path type after `first`, a segment already read (with its
// arguments) from `begin`: further segments, then a macro invocation or `+`
// bounds when allowed.
Result<TypeExpr> finish_path_type(TokenCursor& c, TypeExpr path, uint32_t begin,
                                  bool allow_plus, uint32_t depth);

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

}  // namespace marrow::syntax::grammar
