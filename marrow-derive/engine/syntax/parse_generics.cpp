// Generic parameter lists `<'a: 'b, T: Bound = Default, const N: usize = 3>`
// and where-clauses, each predicate kept as the tokens written.
#include <utility>

#include "syntax/grammar.hpp"
#include "syntax/parser.hpp"

namespace marrow::syntax {

namespace generics_parse {
namespace {

using grammar::range_from;

// The range begins and ends at the cursor, so an absent part holds no tokens but still names its
// stream and the place where it would stand.
TokenRange empty_at(const TokenCursor& c) { return TokenRange{&c.stream(), c.pos(), c.pos()}; }

Status parse_lifetime_param(TokenCursor& c, GenericParam& p) {
  p.kind = GenericParamKind::Lifetime;
  // The index is that of the identifier, not of the apostrophe before it: with 5 here, the name
  // below covers tokens 4 and 5.
  MARROW_ASSIGN_OR_RETURN(p.ident, grammar::parse_lifetime(c));
  // The apostrophe and the identifier, without the invisible group of a
  // fragment around them.
  p.name = TokenRange{&c.stream(), p.ident - 1, p.ident + 1};
  if (grammar::peek_single_colon(c)) {
    p.colon = c.next_tree();
    const uint32_t bounds = c.pos();
    Status st = grammar::parse_lifetime_bounds(c);
    if (!st) return st;
    p.bounds = range_from(c, bounds);
  }
  // A `=` after a lifetime is left unread; parse_generic_params then finds neither `,` nor `>` and
  // fails.
  return {};
}

Status parse_const_param(TokenCursor& c, GenericParam& p) {
  p.kind = GenericParamKind::Const;
  c.next_tree();  // `const`
  if (!grammar::peek_name(c)) return c.error("expected identifier");
  p.ident = c.next_through_invisible();
  p.name = TokenRange{&c.stream(), p.ident, p.ident + 1};
  Result<uint32_t> colon = c.parse_punct(':');
  if (!colon) return std::move(colon).error();
  p.colon = *colon;
  const uint32_t ty_begin = c.pos();
  Result<TypeExpr> ty = parse_type(c);
  if (!ty) return std::move(ty).error();
  // For a const parameter `bounds` holds its type: `const N: usize = 3` gives `usize` here and `3`
  // as the default.
  p.bounds = range_from(c, ty_begin);
  if (c.peek_punct('=')) {
    p.eq = c.next_tree();
    const uint32_t value = c.pos();
    // What is not taken as a constant value is parsed as a type, so a default written as a path is
    // accepted too. The start was saved first, so the range covers either form.
    if (!grammar::consume_const_value(c)) {
      Result<TypeExpr> path = parse_type(c);
      if (!path) return std::move(path).error();
    }
    p.default_value = range_from(c, value);
  }
  return {};
}

Status parse_type_param(TokenCursor& c, GenericParam& p) {
  p.kind = GenericParamKind::Type;
  p.ident = c.next_through_invisible();
  p.name = TokenRange{&c.stream(), p.ident, p.ident + 1};
  if (grammar::peek_single_colon(c)) {
    p.colon = c.next_tree();
    const uint32_t bounds = c.pos();
    Result<uint32_t> n = grammar::parse_bounds(c, true, 0);
    if (!n) return std::move(n).error();
    p.bounds = range_from(c, bounds);
  }
  if (c.peek_punct('=')) {
    p.eq = c.next_tree();
    const uint32_t value = c.pos();
    Result<TypeExpr> ty = parse_type(c);
    if (!ty) return std::move(ty).error();
    p.default_value = range_from(c, value);
  }
  return {};
}

Result<GenericParam> parse_generic_param(TokenCursor& c) {
  const uint32_t begin = c.pos();
  GenericParam p;
  Result<Vec<AttributeNode>> attrs = parse_outer_attributes(c);
  if (!attrs) return std::move(attrs).error();
  // Only the token range of the attributes is kept; the parsed nodes serve to check them and to
  // move the cursor.
  p.attrs = range_from(c, begin);
  p.bounds = empty_at(c);
  Status st;
  if (c.peek_lifetime()) {
    st = parse_lifetime_param(c, p);
  } else if (c.peek_word("const")) {
    st = parse_const_param(c, p);
  } else if (grammar::peek_name(c)) {
    st = parse_type_param(c, p);
  } else {
    return c.error("expected generic parameter");
  }
  if (!st) return std::move(st).error();
  // The helpers set `colon` and `eq` only when they read those tokens, so a missing one marks an
  // absent part. Its range is placed after the parameter: a lone `T` at token 4 gets bounds 5 to
  // 5.
  if (p.colon == NO_TOKEN) p.bounds = empty_at(c);
  if (p.eq == NO_TOKEN) p.default_value = empty_at(c);
  p.tokens = range_from(c, begin);
  return p;
}

// `for<'a> T: Bound`, `'a: 'b + 'c`, `T:` (no bounds).
Status parse_where_predicate(TokenCursor& c) {
  if (c.peek_word("for")) {
    Status binder = grammar::parse_for_binder(c, 0);
    if (!binder) return binder;
  }
  if (c.peek_lifetime()) {
    Result<uint32_t> lt = grammar::parse_lifetime(c);
    if (!lt) return std::move(lt).error();
    Result<uint32_t> colon = c.parse_punct(':');
    if (!colon) return std::move(colon).error();
    return grammar::parse_lifetime_bounds(c);
  }
  Result<TypeExpr> ty = grammar::parse_type_at(c, false, 0);
  if (!ty) return std::move(ty).error();
  if (!grammar::peek_single_colon(c)) return c.error("expected `:`");
  c.next_tree();
  Result<uint32_t> n = grammar::parse_bounds(c, true, 0);
  if (!n) return std::move(n).error();
  return {};
}

}  // namespace
}  // namespace generics_parse

namespace grammar {

Status parse_generic_params(TokenCursor& c, GenericParams& g) {
  Result<uint32_t> lt = c.parse_punct('<');
  if (!lt) return std::move(lt).error();
  g.lt = *lt;
  for (;;) {
    // This test ends the empty list `<>` and a list with a trailing comma, `<T,>`; the one after
    // the parameter ends `<T>`.
    if (c.peek_punct('>')) break;
    Result<GenericParam> p = generics_parse::parse_generic_param(c);
    if (!p) return std::move(p).error();
    g.params.push_back(p.take());
    if (c.peek_punct('>')) break;
    if (!c.consume_punct(',')) return c.error("expected `,` or `>`");
  }
  // Both ways out of the loop have seen `>`, so it is taken without another check.
  g.gt = c.next_tree();
  return {};
}

// Predicates run up to a `{` or `;` (the body or the end of a tuple struct).
Status parse_where_clause(TokenCursor& c, WhereClause& w) {
  const uint32_t begin = c.pos();
  Result<uint32_t> kw = c.parse_word("where");
  if (!kw) return std::move(kw).error();
  w.where_kw = *kw;
  // A `where` followed directly by the body is accepted and yields no predicates.
  while (!c.at_end() && !c.peek_group(Delimiter::Brace) && !c.peek_punct(';')) {
    const uint32_t pred = c.pos();
    Status st = generics_parse::parse_where_predicate(c);
    if (!st) return st;
    // Taken before the comma is read, so the separator is not part of the predicate.
    w.predicates.push_back(range_from(c, pred));
    // Overwritten for each predicate, so the last one decides: `where T: A, U: B {` leaves false,
    // and a comma before the `{` leaves true.
    w.trailing_comma = c.consume_punct(',');
    // Without a comma the clause ends here, whatever follows; the caller checks that token.
    if (!w.trailing_comma) break;
  }
  w.tokens = range_from(c, begin);
  return {};
}

}  // namespace grammar

}  // namespace marrow::syntax
