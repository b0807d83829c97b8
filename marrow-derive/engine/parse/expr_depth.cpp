// The depth of an expression is bounded by what its tokens can nest: in an
// element between commas or semicolons, every operator may sit above every
// other one (`a + b + c` is `(a + b) + c`, and a group can be the deepest
// operand of the whole chain), so an element costs the count of its
// operators, and a delimited group inside it starts from that count plus
// GROUP_DEPTH. Identifiers and literals are leaves and cost nothing.
#include "parse/expr_depth.hpp"

#include "lex/keywords.hpp"
#include "parse/grammar.hpp"

namespace marrow::parse {

namespace {

bool is_separator(const lex::TokenStream& s, uint32_t i) {
  return same(s[i].kind, lex::TokenKind::Punct) && (s.punct(i) == ',' || s.punct(i) == ';');
}

bool is_operator(const lex::TokenStream& s, uint32_t i) {
  const lex::Token& t = s[i];
  return same(t.kind, lex::TokenKind::Punct) ||
         (same(t.kind, lex::TokenKind::Ident) && lex::is_reserved_word(s.text(i)));
}

bool is_delimited(const lex::TokenStream& s, uint32_t i) {
  return same(s[i].kind, lex::TokenKind::Open) && !same(s[i].delim, lex::Delimiter::None);
}

// The next token of a level: a delimited group is stepped over whole, while
// invisible groups are walked through, as rustc's parser reads them without
// recursion.
uint32_t step(const lex::TokenStream& s, uint32_t i) {
  return is_delimited(s, i) ? s.tree_end(i) : i + 1;
}

ExpansionError too_deep(const lex::TokenStream& s, uint32_t i, uint32_t end, SpanId scope) {
  return TokenCursor(s, i, end, scope).error(NESTING_TOO_DEEP);
}

// The tokens in [begin, end), the inside of a group (or the whole run) whose
// elements start at depth `base`. Recursion follows the nesting of delimited
// groups, which the budget bounds at MAX_EXPRESSION_DEPTH / GROUP_DEPTH.
Status check_level(const lex::TokenStream& s, uint32_t begin, uint32_t end, uint32_t base,
                   SpanId scope) {
  uint32_t i = begin;
  while (i < end) {
    uint32_t element_end = i;
    uint32_t operators = 0;
    for (; element_end < end && !is_separator(s, element_end); element_end = step(s, element_end)) {
      if (is_operator(s, element_end)) ++operators;
    }
    if (base + operators > MAX_EXPRESSION_DEPTH) {
      uint32_t depth = base;
      for (uint32_t k = i;; k = step(s, k)) {
        if (is_operator(s, k) && ++depth > MAX_EXPRESSION_DEPTH) return too_deep(s, k, end, scope);
      }
    }
    const uint32_t inner = base + operators + GROUP_DEPTH;
    for (uint32_t k = i; k < element_end; k = step(s, k)) {
      if (!is_delimited(s, k)) continue;
      if (inner > MAX_EXPRESSION_DEPTH) return too_deep(s, k, end, scope);
      MARROW_RETURN_IF_ERROR(check_level(s, k + 1, s.partner(k), inner, s.group_span(k)));
    }
    i = element_end < end ? element_end + 1 : element_end;
  }
  return {};
}

}  // namespace

Status check_expression_depth(const TokenCursor& c) {
  return check_level(c.stream(), c.pos(), c.end(), 0, c.scope());
}

}  // namespace marrow::parse
