// Outer attributes `#[path]`, `#[path(...)]`, `#[path = value]`, and string
// literals as values.

#include "base/maybe.hpp"
#include "lex/literals.hpp"
#include "parse/diagnostics.hpp"
#include "parse/grammar.hpp"
#include "parse/parser.hpp"

namespace marrow::parse {

namespace {

// A literal whose text ends in a quote or a `#` has no suffix.
bool has_suffix(Str text) { return !text.empty() && text.back() != '"' && text.back() != '#'; }

// The path of an attribute: `a`, `a::b`, `::a::b`; keywords allowed
// (`#[unsafe(...)]`, `#[crate::x]`).
Status parse_attr_path(TokenCursor& c, AttributeNode& a) {
  // Taken before the optional leading `::`, so that the recorded path includes it.
  const uint32_t begin = c.pos();
  c.consume_puncts("::");
  MARROW_RETURN_IF_ERROR(c.parse_ident());
  // A `::` with no identifier after it is left unread; parse_attr_args then refuses it, because it
  // is neither a group nor `=`.
  while (peek_path_sep(c) && c.peek_ident(2)) {
    c.consume_puncts("::");
    c.next_tree();
  }
  a.path = range_from(c, begin);
  return {};
}

// What follows the path inside the brackets.
Status parse_attr_args(TokenCursor& c, AttributeNode& a) {
  if (c.at_end()) {
    set(a.args_kind, AttrArgs::None);
    return {};
  }
  if (c.peek_group(lex::Delimiter::Parenthesis) || c.peek_group(lex::Delimiter::Bracket) ||
      c.peek_group(lex::Delimiter::Brace)) {
    set(a.args_kind, AttrArgs::List);
    // Keeps the index of the group's Open token. The contents are not parsed here.
    a.args = c.next_tree();
    return c.expect_end();
  }
  if (c.peek_punct('=')) {
    set(a.args_kind, AttrArgs::NameValue);
    a.args = c.next_tree();
    if (c.at_end()) return c.error(EXPECTED_VALUE);
    // The value is the rest of the brackets, kept as a token run without parsing it as an
    // expression. That leaves nothing for expect_end to check.
    const uint32_t begin = c.pos();
    while (!c.at_end()) c.next_tree();
    a.value = range_from(c, begin);
    return {};
  }
  return c.error(EXPECTED_PAREN_OR_EQ);
}

// Precondition: a `#` and a bracket group are next, as parse_outer_attributes has checked. `c`
// moves past the whole attribute at once, while `inner` reads the contents.
Result<AttributeNode> parse_attribute(TokenCursor& c) {
  const uint32_t begin = c.pos();
  AttributeNode a;
  a.pound = c.next_tree();
  a.bracket = c.next_tree();
  TokenCursor inner = TokenCursor::inside(c.stream(), a.bracket);
  // `#[$m]` with `$m:meta` arrives as an invisible group holding the meta.
  if (inner.peek_group(lex::Delimiter::None) && inner.peek_index(1) == lex::NO_TOKEN) {
    // Done only when the invisible group is the sole tree in the brackets, and for one layer. From
    // here on, errors at the end point at this group.
    inner = TokenCursor::inside(c.stream(), inner.pos());
  }
  // Both ranges start out empty but tied to the stream, so a plain `#[path]` still has a valid,
  // empty value range.
  a.path = lex::TokenRange{&c.stream(), inner.pos(), inner.pos()};
  a.value = a.path;
  MARROW_RETURN_IF_ERROR(parse_attr_path(inner, a));
  MARROW_RETURN_IF_ERROR(parse_attr_args(inner, a));
  // Measured on the outer cursor, so it runs from `#` through the closing bracket.
  a.tokens = range_from(c, begin);
  return a;
}

}  // namespace

Result<Vec<AttributeNode>> parse_outer_attributes(TokenCursor& c) {
  Vec<AttributeNode> out;
  // Both trees must match, so a `#` followed by `!` ends the loop unread. No attributes gives an
  // empty list, not an error.
  while (c.peek_punct('#') && c.peek_group(lex::Delimiter::Bracket, 1)) {
    MARROW_ASSIGN_OR_RETURN(AttributeNode a, parse_attribute(c));
    out.push_back(MARROW_MOVE(a));
  }
  return out;
}

uint32_t AttributeNode::name_index() const {
  // Only a path of exactly one token has a name: `a::b` spans four tokens and gives NO_TOKEN. The
  // null test covers a node whose path was never set.
  if (path.stream == nullptr || path.end != path.begin + 1) return lex::NO_TOKEN;
  return same((*path.stream)[path.begin].kind, lex::TokenKind::Ident) ? path.begin : lex::NO_TOKEN;
}

Str AttributeNode::name() const {
  uint32_t i = name_index();
  return i == lex::NO_TOKEN ? Str() : path.stream->text(i);
}

Result<StringLit> parse_string_lit(TokenCursor& c) {
  if (!c.peek_string_literal()) return c.error(EXPECTED_STRING_LITERAL);
  // Resolved before the cursor moves, because the literal may sit inside invisible groups. The
  // move comes after the last check, so a failure leaves the cursor at the literal and the error
  // points there.
  const uint32_t i = c.peek_through_invisible();
  Str text = c.stream().text(i);
  if (has_suffix(text)) return c.error(STRING_LITERAL_SUFFIX);
  Maybe<Text> value = lex::string_value(text);
  if (!value) return c.error(INVALID_STRING_LITERAL);
  c.next_tree();
  // Holds the decoded value, the literal as written, and the span of the literal token itself, not
  // of a group around it.
  return StringLit{MARROW_MOVE(*value), Text(text), c.stream()[i].span};
}

}  // namespace marrow::parse
