// Trait and lifetime bounds: `'a + Trait<A> + ?Sized + for<'b> Fn(&'b u8)`,
// as written after `dyn`, `impl`, a generic parameter's `:` or in a
// where-predicate. Bounds are checked for shape and kept as token runs.

#include "parse/diagnostics.hpp"
#include "parse/grammar.hpp"
#include "parse/parser.hpp"

namespace marrow::parse {

namespace {

// `use<'a, T>`, the precise capturing bound of `impl Trait`.
Status parse_capture_list(TokenCursor& c) {
  // The result can be ignored: parse_bound has already seen `use` followed by `<`.
  c.consume_word("use");
  MARROW_RETURN_IF_ERROR(c.parse_punct('<'));
  for (;;) {
    // Tested before an entry as well as after one, which admits both `use<>` and the trailing
    // comma of `use<'a,>`.
    if (c.consume_punct('>')) return {};
    if (c.peek_lifetime()) {
      MARROW_RETURN_IF_ERROR(parse_lifetime(c));
    } else if (c.peek_ident()) {
      c.next_tree();
    } else {
      return c.error(EXPECTED_LIFETIME_OR_IDENT);
    }
    if (c.consume_punct('>')) return {};
    if (!c.consume_punct(',')) return c.error(EXPECTED_COMMA_OR_GT);
  }
}

// `?`, `~const`, `const`, `async` and `!` before a trait.
void skip_modifiers(TokenCursor& c) {
  // Modifiers are accepted in any order and number; which combinations make sense is not checked
  // here.
  for (;;) {
    if (c.consume_punct('?') || c.consume_word("const") || c.consume_word("async")) continue;
    // A `~` without `const` stays unread, and parse_bound then reports EXPECTED_TRAIT_BOUND at it.
    if (c.peek_punct('~') && c.peek_word("const", 1)) {
      c.next_tree();
      c.next_tree();
      continue;
    }
    if (c.peek_punct('!') && c.peek_ident(1)) {
      c.next_tree();
      continue;
    }
    return;
  }
}

Status parse_bound(TokenCursor& c, uint32_t depth) {
  // The stop for the recursion through parentheses and binders. Each pair of parentheses adds one
  // level, so in `((A))` read at depth 0, `A` is checked at depth 2.
  if (depth >= MAX_DEPTH) return c.error(NESTING_TOO_DEEP);
  if (c.peek_lifetime()) {
    MARROW_RETURN_IF_ERROR(parse_lifetime(c));
    return {};
  }
  // An invisible group counts as one finished bound and its contents are not examined.
  if (c.peek_group(lex::Delimiter::None)) {
    c.next_tree();
    return {};
  }
  if (c.peek_group(lex::Delimiter::Parenthesis)) {
    TokenCursor inner = TokenCursor::inside(c.stream(), c.next_tree());
    // Needed because parse_bounds accepts an empty list: without this test `()` would pass as a
    // bound.
    if (!peek_bound_start(inner)) return inner.error(EXPECTED_TRAIT_BOUND);
    // Inside parentheses `+` is allowed whatever the caller's own `allow_plus` says, since the
    // parentheses mark where the list ends.
    MARROW_RETURN_IF_ERROR(parse_bounds(inner, true, depth + 1));
    return inner.expect_end();
  }
  skip_modifiers(c);
  if (c.peek_word("use") && c.peek_punct('<', 1)) return parse_capture_list(c);
  if (c.peek_word("for")) MARROW_RETURN_IF_ERROR(parse_for_binder(c, depth));
  // A `$p:path` or `$b:ty` fragment after `?` or `for<...>`.
  if (c.peek_group(lex::Delimiter::None)) {
    c.next_tree();
    return {};
  }
  // Tested before calling the path parser, so that a wrong token is reported as a missing trait
  // bound.
  if (!peek_path_segment(c) && !peek_path_sep(c)) {
    return c.error(EXPECTED_TRAIT_BOUND);
  }
  MARROW_RETURN_IF_ERROR(parse_path_at(c, depth));
  return {};
}

}  // namespace

// Must accept each token that parse_bound can begin with, because parse_bounds quietly ends its
// list on false. True does not promise a valid bound: `~` alone passes here and fails in
// parse_bound.
bool peek_bound_start(const TokenCursor& c) {
  if (c.at_end()) return false;
  if (c.peek_lifetime() || c.peek_group(lex::Delimiter::Parenthesis) ||
      c.peek_group(lex::Delimiter::None)) {
    return true;
  }
  if (c.peek_punct('?') || c.peek_punct('~') || peek_path_sep(c)) return true;
  if (c.peek_punct('!')) return c.peek_ident(1);
  return c.peek_word("for") || c.peek_word("const") || c.peek_word("async") || c.peek_word("use") ||
         peek_path_segment(c);
}

// Zero is a normal result, so a caller that needs a bound must check the count. For `A + B +` the
// last `+` is consumed, no further bound starts, and the result is 2.
Result<uint32_t> parse_bounds(TokenCursor& c, bool allow_plus, uint32_t depth) {
  uint32_t n = 0;
  while (peek_bound_start(c)) {
    MARROW_RETURN_IF_ERROR(parse_bound(c, depth));
    ++n;
    // The order matters: without `allow_plus` the `+` is not consumed and stays for the caller.
    if (!allow_plus || !c.consume_punct('+')) break;
  }
  return n;
}

Status parse_lifetime_bounds(TokenCursor& c) {
  // No lifetime at all is accepted, so the empty bounds in `for<'a:>` pass.
  while (c.peek_lifetime()) {
    MARROW_RETURN_IF_ERROR(parse_lifetime(c));
    if (!c.consume_punct('+')) break;
  }
  return {};
}

Status parse_for_binder(TokenCursor& c, uint32_t depth) {
  MARROW_RETURN_IF_ERROR(c.parse_word("for"));
  MARROW_RETURN_IF_ERROR(c.parse_punct('<'));
  for (;;) {
    if (c.consume_punct('>')) return {};
    // Starts as success and is replaced only by the result of a lifetime's bounds; it is tested
    // once after the branches.
    Status st;
    if (c.peek_lifetime()) {
      MARROW_RETURN_IF_ERROR(parse_lifetime(c));
      if (peek_single_colon(c)) {
        c.consume_punct(':');
        st = parse_lifetime_bounds(c);
      }
    } else if (c.peek_ident()) {
      // A type binder (`for<T>`), accepted as written.
      c.next_tree();
      if (peek_single_colon(c)) {
        c.consume_punct(':');
        // The added level is what bounds the recursion when such a bound has a `for<...>` of its
        // own: parse_bound refuses it once the depth reaches MAX_DEPTH.
        MARROW_RETURN_IF_ERROR(parse_bounds(c, true, depth + 1));
      }
    } else {
      return c.error(EXPECTED_LIFETIME);
    }
    if (!st) return st;
    // After an entry only `>` or `,` may follow. After a comma the loop's first test accepts `>`
    // again, so `for<'a,>` is valid.
    if (c.consume_punct('>')) return {};
    if (!c.consume_punct(',')) return c.error(EXPECTED_COMMA_OR_GT);
  }
}

}  // namespace marrow::parse
