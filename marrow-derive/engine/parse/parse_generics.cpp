// Generic parameter lists `<'a: 'b, T: Bound = Default, const N: usize = 3>`
// and where-clauses, each predicate kept as the tokens written.

#include "parse/diagnostics.hpp"
#include "parse/grammar.hpp"
#include "parse/parser.hpp"

namespace marrow::parse {

namespace {

// An absent part is stored as a range whose begin and end are both the cursor position, so it
// holds no tokens but still names a stream and a place.
lex::TokenRange empty_at(const TokenCursor& c) {
  return lex::TokenRange{&c.stream(), c.pos(), c.pos()};
}

Status parse_lifetime_param(TokenCursor& c, GenericParam& p) {
  set(p.kind, GenericParamKind::Lifetime);
  MARROW_ASSIGN_OR_RETURN(p.ident, parse_lifetime(c));
  // The apostrophe and the identifier, without the invisible group of a
  // fragment around them.
  p.name = lex::TokenRange{&c.stream(), p.ident - 1, p.ident + 1};
  if (peek_single_colon(c)) {
    p.colon = c.next_tree();
    const uint32_t bounds = c.pos();
    // The range starts after the colon, so for `'a: 'b` the bounds are just `'b`.
    MARROW_RETURN_IF_ERROR(parse_lifetime_bounds(c));
    p.bounds = range_from(c, bounds);
  }
  return {};
}

// The caller has already seen `const`, so that token is taken unchecked. The colon and type are
// required here, and the type goes into `bounds`.
Status parse_const_param(TokenCursor& c, GenericParam& p) {
  set(p.kind, GenericParamKind::Const);
  c.next_tree();  // `const`
  if (!peek_name(c)) return c.error(EXPECTED_IDENT);
  p.ident = c.next_through_invisible();
  p.name = lex::TokenRange{&c.stream(), p.ident, p.ident + 1};
  MARROW_ASSIGN_OR_RETURN(p.colon, c.parse_punct(':'));
  const uint32_t ty_begin = c.pos();
  MARROW_RETURN_IF_ERROR(parse_type(c));
  p.bounds = range_from(c, ty_begin);
  if (c.peek_punct('=')) {
    p.eq = c.next_tree();
    const uint32_t value = c.pos();
    // A value that is not taken as a constant is read as a type, whose syntax covers a named one
    // such as `= OTHER`. This relies on a declined call leaving the cursor in place.
    if (!consume_const_value(c)) {
      MARROW_RETURN_IF_ERROR(parse_type(c));
    }
    p.default_value = range_from(c, value);
  }
  return {};
}

Status parse_type_param(TokenCursor& c, GenericParam& p) {
  set(p.kind, GenericParamKind::Type);
  p.ident = c.next_through_invisible();
  p.name = lex::TokenRange{&c.stream(), p.ident, p.ident + 1};
  if (peek_single_colon(c)) {
    p.colon = c.next_tree();
    const uint32_t bounds = c.pos();
    // Depth starts at 0 because a parameter is not nested in a type.
    MARROW_RETURN_IF_ERROR(parse_bounds(c, true, 0));
    p.bounds = range_from(c, bounds);
  }
  if (c.peek_punct('=')) {
    p.eq = c.next_tree();
    const uint32_t value = c.pos();
    MARROW_RETURN_IF_ERROR(parse_type(c));
    p.default_value = range_from(c, value);
  }
  return {};
}

Result<GenericParam> parse_generic_param(TokenCursor& c) {
  const uint32_t begin = c.pos();
  GenericParam p;
  MARROW_RETURN_IF_ERROR(parse_outer_attributes(c));
  p.attrs = range_from(c, begin);
  p.bounds = empty_at(c);
  Status st;
  if (c.peek_lifetime()) {
    st = parse_lifetime_param(c, p);
  } else if (c.peek_word("const")) {
    st = parse_const_param(c, p);
  } else if (peek_name(c)) {
    st = parse_type_param(c, p);
  } else {
    return c.error(EXPECTED_GENERIC_PARAM);
  }
  if (!st) return st.error();
  // `colon` and `eq` tell whether a part was written; the ranges alone do not. These positions are
  // taken after the whole parameter, so for `T = u8` the empty bounds lie after `u8`, not before
  // the `=`.
  if (p.colon == lex::NO_TOKEN) p.bounds = empty_at(c);
  if (p.eq == lex::NO_TOKEN) p.default_value = empty_at(c);
  p.tokens = range_from(c, begin);
  return p;
}

// `for<'a> T: Bound`, `'a: 'b + 'c`, `T:` (no bounds).
Status parse_where_predicate(TokenCursor& c) {
  if (c.peek_word("for")) {
    MARROW_RETURN_IF_ERROR(parse_for_binder(c, 0));
  }
  if (c.peek_lifetime()) {
    MARROW_RETURN_IF_ERROR(parse_lifetime(c));
    MARROW_RETURN_IF_ERROR(c.parse_punct(':'));
    return parse_lifetime_bounds(c);
  }
  // Without `+`, the type in `A + B: C` stops after `A` and the check below reports the missing
  // colon.
  MARROW_RETURN_IF_ERROR(parse_type_at(c, false, 0));
  if (!peek_single_colon(c)) return c.error(EXPECTED_COLON);
  c.next_tree();
  MARROW_RETURN_IF_ERROR(parse_bounds(c, true, 0));
  return {};
}

}  // namespace

Status parse_generic_params(TokenCursor& c, GenericParams& g) {
  MARROW_ASSIGN_OR_RETURN(g.lt, c.parse_punct('<'));
  for (;;) {
    // Testing for `>` before a parameter admits both `<>` and a trailing comma: in `<T,>` the
    // second round ends here.
    if (c.peek_punct('>')) break;
    MARROW_ASSIGN_OR_RETURN(GenericParam p, parse_generic_param(c));
    g.params.push_back(MARROW_MOVE(p));
    if (c.peek_punct('>')) break;
    if (!c.consume_punct(',')) return c.error(EXPECTED_COMMA_OR_GT);
  }
  // Both exits of the loop leave `>` next, so it needs no check.
  g.gt = c.next_tree();
  return {};
}

// Predicates run up to a `{` or `;` (the body or the end of a tuple struct).
Status parse_where_clause(TokenCursor& c, WhereClause& w) {
  const uint32_t begin = c.pos();
  MARROW_ASSIGN_OR_RETURN(w.where_kw, c.parse_word("where"));
  // `where {` is accepted with no predicates. Running out of tokens also ends the loop without an
  // error; the caller judges what follows.
  while (!c.at_end() && !c.peek_group(lex::Delimiter::Brace) && !c.peek_punct(';')) {
    const uint32_t pred = c.pos();
    MARROW_RETURN_IF_ERROR(parse_where_predicate(c));
    w.predicates.push_back(range_from(c, pred));
    // Overwritten each round, so it describes the last predicate: `where A: B, C: D {` sets it
    // true, then false. Without a comma the clause ends, and any stray token is left to the
    // caller.
    w.trailing_comma = c.consume_punct(',');
    if (!w.trailing_comma) break;
  }
  w.tokens = range_from(c, begin);
  return {};
}

}  // namespace marrow::parse
