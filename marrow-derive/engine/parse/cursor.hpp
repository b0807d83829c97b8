// A cursor over a token range, for hand-written parsers.
//
// Verbs: `peek_*` looks without moving; `consume_*` moves only on a match and
// never reports; `parse_*` must succeed or returns an error at the current
// token. A cursor is a few words, so fork() is a copy and advance_to() moves to
// a fork's position. Only the cursor applies the end-of-input rule: an error
// raised with no token left points at the enclosing delimiters (`scope`) and
// reads "unexpected end of input, " followed by the message.
#pragma once

#include <stdint.h>

#include "base/diagnostic.hpp"
#include "base/text.hpp"
#include "lex/error.hpp"
#include "lex/tokens.hpp"

namespace marrow::parse {

class TokenCursor {
 public:
  TokenCursor(const lex::TokenStream& s, uint32_t begin, uint32_t end, SpanId scope = CALL_SITE)
      : s_(&s), pos_(begin), end_(end), scope_(scope) {}
  // A cursor over the contents of the group whose Open token is `open`; its
  // scope is the group's whole span.
  static TokenCursor inside(const lex::TokenStream& s, uint32_t open) {
    return TokenCursor(s, open + 1, s.partner(open), s.group_span(open));
  }

  const lex::TokenStream& stream() const { return *s_; }
  uint32_t pos() const { return pos_; }
  uint32_t end() const { return end_; }
  SpanId scope() const { return scope_; }
  bool at_end() const { return pos_ >= end_; }

  // Index of the first token of the n-th token tree ahead; NO_TOKEN when
  // there are fewer trees left.
  uint32_t peek_index(uint32_t n = 0) const;
  // The n-th token tree ahead, or nullptr.
  const lex::Token* peek(uint32_t n = 0) const {
    uint32_t i = peek_index(n);
    return i == lex::NO_TOKEN ? nullptr : &(*s_)[i];
  }

  // Whether the n-th tree ahead is a punctuation `c`, whatever is joined to
  // it (so `=` matches the start of `==`).
  bool peek_punct(char c, uint32_t n = 0) const;
  // Whether the next tokens spell the punctuation run `p`, each character
  // but the last joined to the next (the last may be joined or not).
  bool peek_puncts(Str p) const;
  bool peek_ident(uint32_t n = 0) const;
  // An identifier whose text is exactly `word` (so `r#if` is not `if`).
  bool peek_word(Str word, uint32_t n = 0) const;
  bool peek_literal(uint32_t n = 0) const;
  bool peek_group(lex::Delimiter d, uint32_t n = 0) const;
  // A string literal, also inside invisible groups that hold only it.
  bool peek_string_literal(uint32_t n = 0) const;
  // Index of the n-th tree ahead, or of the one token tree inside the
  // invisible groups that wrap it; NO_TOKEN past the end.
  uint32_t peek_through_invisible(uint32_t n = 0) const;
  // A lifetime: an apostrophe joined to an identifier, as the n-th tree
  // ahead or alone inside invisible groups (a `$lt:lifetime` fragment).
  bool peek_lifetime(uint32_t n = 0) const;

  // Consumes one token tree and returns the index of its first token.
  // Precondition: !at_end().
  uint32_t next_tree();
  // Consumes one token tree and returns the index of the token it stands
  // for: peek_through_invisible() before the move.
  uint32_t next_through_invisible();
  // Consumes a lifetime (see peek_lifetime) and returns the index of its
  // identifier; NO_TOKEN, without moving, when none is next.
  uint32_t consume_lifetime();
  bool consume_punct(char c);
  bool consume_puncts(Str p);
  bool consume_word(Str word);

  // "expected `c`" (or "expected `p`") at the current token.
  Result<uint32_t> parse_punct(char c);
  Result<uint32_t> parse_puncts(Str p);
  // "expected identifier".
  Result<uint32_t> parse_ident();
  // "expected `word`".
  Result<uint32_t> parse_word(Str word);
  // A group with the given delimiter; returns the index of its Open.
  Result<uint32_t> parse_group(lex::Delimiter d, Str expected);

  TokenCursor fork() const { return *this; }
  void advance_to(const TokenCursor& fork) { pos_ = fork.pos_; }

  // An error at the current token; at the end, at `scope` with the prefix
  // "unexpected end of input, ".
  ExpansionError error(Diagnostic d) const;
  // The same for a diagnostic with a `{}` hole, `detail` in the hole.
  ExpansionError error(Diagnostic d, Str detail) const;
  // "unexpected token" at the first token left, if any.
  Status expect_end() const;

 private:
  const lex::TokenStream* s_;
  uint32_t pos_;
  uint32_t end_;
  SpanId scope_;
};

// One-token lookahead that remembers what it was asked for, for messages
// such as "expected string literal or `transparent`".
class Lookahead {
 public:
  explicit Lookahead(const TokenCursor& c) : c_(&c) {}

  bool peek_string_literal() { return note(c_->peek_string_literal(), "string literal"); }
  // `display` is the text shown in the message, such as "`transparent`".
  bool peek_word(Str word, Str display) { return note(c_->peek_word(word), display); }
  bool peek_punct(char c, Str display) { return note(c_->peek_punct(c), display); }
  bool peek_ident() { return note(c_->peek_ident(), "identifier"); }

  // "expected A", "expected A or B", or "expected one of: A, B, C".
  ExpansionError error() const;

 private:
  bool note(bool hit, Str display);

  const TokenCursor* c_;
  Str seen_[8];
  uint32_t count_ = 0;
};

}  // namespace marrow::parse
