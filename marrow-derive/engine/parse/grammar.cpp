// Small token tests shared by the parser's files.
#include "parse/grammar.hpp"

#include "lex/keywords.hpp"
#include "parse/diagnostics.hpp"

namespace marrow::parse {

uint32_t peek_ident_fragment(const TokenCursor& c, uint32_t n) {
  // The index is that of the identifier itself and not of a wrapping group's Open token, so
  // callers can read its text directly.
  uint32_t i = c.peek_through_invisible(n);
  return i != lex::NO_TOKEN && same(c.stream()[i].kind, lex::TokenKind::Ident) ? i : lex::NO_TOKEN;
}

bool peek_literal_fragment(const TokenCursor& c, uint32_t n) {
  uint32_t i = c.peek_through_invisible(n);
  return i != lex::NO_TOKEN && same(c.stream()[i].kind, lex::TokenKind::Literal);
}

bool peek_name(const TokenCursor& c) {
  uint32_t i = peek_ident_fragment(c, 0);
  if (i == lex::NO_TOKEN) return false;
  uint8_t f = lex::keyword_flags(c.stream().text(i));
  // A reserved word is refused unless it also carries the 2018 flag; a word that is not reserved
  // passes whatever its other flags are.
  return (f & lex::KW_RESERVED) == 0 || (f & lex::KW_EDITION_2018) != 0;
}

bool peek_path_segment(const TokenCursor& c, uint32_t n) {
  uint32_t i = peek_ident_fragment(c, n);
  return i != lex::NO_TOKEN && lex::is_path_segment_word(c.stream().text(i));
}

bool peek_single_colon(const TokenCursor& c, uint32_t n) {
  uint32_t i = c.peek_index(n);
  if (i == lex::NO_TOKEN || c.stream().punct(i) != ':') return false;
  // Both the spacing and the next character count. In `T: ::A` the first `:` is not joined to what
  // follows, so it is single; in `T::A` it is joined to a second `:` and is not. The check against
  // end() keeps the look at the next token inside the cursor's range.
  return !(c.stream().is_joint(i) && i + 1 < c.end() && c.stream().punct(i + 1) == ':');
}

// The separator takes up two trees, which is why callers look at n + 2 for what follows it.
bool peek_path_sep(const TokenCursor& c, uint32_t n) {
  uint32_t i = c.peek_index(n);
  return i != lex::NO_TOKEN && c.stream().punct(i) == ':' && c.stream().is_joint(i) &&
         i + 1 < c.end() && c.stream().punct(i + 1) == ':';
}

Result<uint32_t> parse_lifetime(TokenCursor& c) {
  uint32_t ident = c.consume_lifetime();
  // consume_lifetime does not move when it finds none, so the error points at the offending token.
  if (ident == lex::NO_TOKEN) return c.error(EXPECTED_LIFETIME);
  return ident;
}

bool consume_const_value(TokenCursor& c) {
  if (peek_literal_fragment(c) || c.peek_group(lex::Delimiter::Brace) || c.peek_word("true") ||
      c.peek_word("false")) {
    c.next_tree();
    return true;
  }
  // Both trees are checked before either is consumed, so `-N` returns false with the cursor still
  // at the `-`.
  if (c.peek_punct('-') && peek_literal_fragment(c, 1)) {
    c.next_tree();
    c.next_tree();
    return true;
  }
  return false;
}

void skip_expression(TokenCursor& c) {
  const lex::TokenStream& s = c.stream();
  uint32_t angle = 0;  // depth inside turbofish arguments
  uint32_t prev = lex::NO_TOKEN;
  while (!c.at_end()) {
    // Commas inside delimited groups never show up here, because next_tree steps over a group
    // whole.
    if (angle == 0 && c.peek_punct(',')) return;
    // Only `::<` opens an argument list from depth 0, since a bare `<` may be a comparison: `a <
    // b, c` must stop at its comma. In `f::<Vec<u8>, T>(x), y` the depth goes 1, 2, 1, 0, so the
    // comma before `T` is passed and the one before `y` ends the expression.
    if (peek_path_sep(c) && c.peek_punct('<', 2)) {
      ++angle;
      c.next_tree();
      c.next_tree();
      prev = c.next_tree();
      continue;
    }
    if (angle > 0 && c.peek_punct('<')) ++angle;
    // The `>` of `->` closes nothing: in `f::<fn() -> A>(x)` only the last `>` brings the depth
    // back to 0.
    const bool arrow = prev != lex::NO_TOKEN && s.punct(prev) == '-' && s.is_joint(prev);
    if (angle > 0 && c.peek_punct('>') && !arrow) --angle;
    prev = c.next_tree();
  }
}

}  // namespace marrow::parse
