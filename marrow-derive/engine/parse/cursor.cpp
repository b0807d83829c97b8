/*
 * Moves over a range of a token stream by index, giving parsers lookahead, optional matches and
 * required matches. Peeks look n trees ahead and leave the position alone. The consume forms
 * advance only on a match, while the parse forms return the index of the first token taken, or an
 * error with the position unchanged. Lookahead gathers the alternatives that missed and reports
 * them together through the cursor's own error, which blames the current token, or the enclosing
 * scope once the input has run out.
 */
#include "parse/cursor.hpp"

#include "lex/literals.hpp"
#include "parse/diagnostics.hpp"

namespace marrow::parse {

namespace {

// "`what`", for EXPECTED.
Text quoted(Str what) {
  Text msg = "`";
  msg += what;
  msg += '`';
  return msg;
}

// The span an error at token i blames: a group as a whole, else the token.
SpanId blame_span(const lex::TokenStream& s, uint32_t i) {
  const lex::Token& t = s[i];
  return same(t.kind, lex::TokenKind::Open) || same(t.kind, lex::TokenKind::Close) ? s.group_span(i)
                                                                                   : t.span;
}

}  // namespace

// Hops whole trees, so a group counts as one step: over `(a b) , c`, n = 1 lands on the comma.
// Running out of trees gives NO_TOKEN.
uint32_t TokenCursor::peek_index(uint32_t n) const {
  uint32_t i = pos_;
  for (uint32_t k = 0; k < n && i < end_; ++k) i = s_->tree_end(i);
  return i < end_ ? i : lex::NO_TOKEN;
}

// Jointness is not looked at, so ':' also matches the first half of `::`; where both are possible,
// test the longer form first.
bool TokenCursor::peek_punct(char c, uint32_t n) const {
  uint32_t i = peek_index(n);
  return i != lex::NO_TOKEN && s_->punct(i) == c;
}

bool TokenCursor::peek_puncts(Str p) const {
  // The size test keeps pos_ + k below end_ in the loop.
  if (p.empty() || pos_ >= end_ || end_ - pos_ < p.size()) return false;
  for (uint32_t k = 0; k < p.size(); ++k) {
    uint32_t i = pos_ + k;
    if (s_->punct(i) != p[k]) return false;
    // Marks must touch, so `: :` is not `::`. The last mark is exempt, so `::` also matches the
    // front of a longer run.
    if (k + 1 < p.size() && !s_->is_joint(i)) return false;
  }
  return true;
}

bool TokenCursor::peek_ident(uint32_t n) const {
  uint32_t i = peek_index(n);
  return i != lex::NO_TOKEN && same((*s_)[i].kind, lex::TokenKind::Ident);
}

bool TokenCursor::peek_word(Str word, uint32_t n) const {
  uint32_t i = peek_index(n);
  return i != lex::NO_TOKEN && s_->is_ident(i, word);
}

bool TokenCursor::peek_literal(uint32_t n) const {
  uint32_t i = peek_index(n);
  return i != lex::NO_TOKEN && same((*s_)[i].kind, lex::TokenKind::Literal);
}

bool TokenCursor::peek_group(lex::Delimiter d, uint32_t n) const {
  uint32_t i = peek_index(n);
  return i != lex::NO_TOKEN && same((*s_)[i].kind, lex::TokenKind::Open) && same((*s_)[i].delim, d);
}

uint32_t TokenCursor::peek_through_invisible(uint32_t n) const {
  uint32_t i = peek_index(n);
  // A fragment a declarative macro passed on (`$msg:literal`) arrives as an
  // invisible group around the one token.
  while (i != lex::NO_TOKEN && same((*s_)[i].kind, lex::TokenKind::Open) &&
         same((*s_)[i].delim, lex::Delimiter::None) && i + 1 < s_->partner(i) &&
         s_->tree_end(i + 1) == s_->partner(i)) {
    // With an invisible group opening at 4, a literal at 5 and the close at 6, tree_end(5) equals
    // partner(4), so the walk steps to 5. An empty group or one of several trees stays unopened.
    ++i;
  }
  return i;
}

bool TokenCursor::peek_string_literal(uint32_t n) const {
  uint32_t i = peek_through_invisible(n);
  return i != lex::NO_TOKEN && same((*s_)[i].kind, lex::TokenKind::Literal) &&
         same(lex::literal_kind(s_->text(i)), lex::LiteralKind::Str);
}

namespace {

// Whether tokens [i, end) are exactly one lifetime, possibly inside
// invisible groups.
bool is_lifetime_run(const lex::TokenStream& s, uint32_t i, uint32_t end) {
  // Each round strips one invisible group from both ends; the length test comes first so that s[i]
  // is read only inside the run.
  while (end - i >= 2 && same(s[i].kind, lex::TokenKind::Open) &&
         same(s[i].delim, lex::Delimiter::None) && s.partner(i) == end - 1) {
    ++i;
    --end;
  }
  return end - i == 2 && s.punct(i) == '\'' && s.is_joint(i) &&
         same(s[i + 1].kind, lex::TokenKind::Ident);
}

// The index of the apostrophe of the lifetime that the tree at `i` is or
// wraps, or NO_TOKEN. At an apostrophe, the lifetime runs on past the tree.
uint32_t lifetime_at(const lex::TokenStream& s, uint32_t i, uint32_t end) {
  if (same(s[i].kind, lex::TokenKind::Open)) {
    if (!same(s[i].delim, lex::Delimiter::None) || !is_lifetime_run(s, i, s.partner(i) + 1))
      return lex::NO_TOKEN;
    while (same(s[i].kind, lex::TokenKind::Open)) ++i;
    // is_lifetime_run has already shown that only group openings stand before the apostrophe, so
    // the loop ends on it.
    return i;
  }
  return i + 1 < end && is_lifetime_run(s, i, i + 2) ? i : lex::NO_TOKEN;
}

}  // namespace

bool TokenCursor::peek_lifetime(uint32_t n) const {
  uint32_t i = peek_index(n);
  return i != lex::NO_TOKEN && lifetime_at(*s_, i, end_) != lex::NO_TOKEN;
}

uint32_t TokenCursor::consume_lifetime() {
  if (at_end()) return lex::NO_TOKEN;
  uint32_t apostrophe = lifetime_at(*s_, pos_, end_);
  if (apostrophe == lex::NO_TOKEN) return lex::NO_TOKEN;
  // A bare lifetime is two tokens; a wrapped one is left by its outermost group. With the group
  // opening at 3, apostrophe at 4, identifier at 5 and close at 6, pos_ becomes 7 and the result
  // is 5.
  pos_ = apostrophe == pos_ ? pos_ + 2 : s_->tree_end(pos_);
  return apostrophe + 1;
}

uint32_t TokenCursor::next_through_invisible() {
  // Must be read before next_tree moves pos_.
  uint32_t inner = peek_through_invisible();
  next_tree();
  return inner;
}

// Needs a tree at pos_: there is no end check here, so callers test first.
uint32_t TokenCursor::next_tree() {
  uint32_t i = pos_;
  pos_ = s_->tree_end(pos_);
  return i;
}

bool TokenCursor::consume_punct(char c) {
  if (!peek_punct(c)) return false;
  ++pos_;
  return true;
}

bool TokenCursor::consume_puncts(Str p) {
  if (!peek_puncts(p)) return false;
  // Each character of p is a token of its own, so the size is also the token count.
  pos_ += static_cast<uint32_t>(p.size());
  return true;
}

bool TokenCursor::consume_word(Str word) {
  if (!peek_word(word)) return false;
  ++pos_;
  return true;
}

Result<uint32_t> TokenCursor::parse_punct(char c) {
  if (!peek_punct(c)) return error(EXPECTED, quoted(Str(&c, 1)));
  return pos_++;
}

Result<uint32_t> TokenCursor::parse_puncts(Str p) {
  if (!peek_puncts(p)) return error(EXPECTED, quoted(p));
  uint32_t first = pos_;
  pos_ += static_cast<uint32_t>(p.size());
  return first;
}

Result<uint32_t> TokenCursor::parse_ident() {
  if (!peek_ident()) return error(EXPECTED_IDENT);
  return pos_++;
}

Result<uint32_t> TokenCursor::parse_word(Str word) {
  if (!peek_word(word)) return error(EXPECTED, quoted(word));
  return pos_++;
}

Result<uint32_t> TokenCursor::parse_group(lex::Delimiter d, Str expected) {
  if (!peek_group(d)) return error(EXPECTED, expected);
  // Returns the index of the opening delimiter, with pos_ already past the closing one.
  return next_tree();
}

ExpansionError TokenCursor::error(Diagnostic d) const {
  if (!at_end()) return error_at(blame_span(*s_, pos_), d);
  // The end-of-input form is a message of its own: it keeps no kind.
  return error_at(scope_, END_OF_INPUT, Str(d.text, d.len));
}

ExpansionError TokenCursor::error(Diagnostic d, Str detail) const {
  ExpansionError e = error_at(at_end() ? scope_ : blame_span(*s_, pos_), d, detail);
  // The message built above, with its detail filled in, becomes the detail of the end-of-input
  // message.
  if (at_end()) e = error_at(scope_, END_OF_INPUT, e.message);
  return e;
}

Status TokenCursor::expect_end() const {
  if (at_end()) return {};
  return error(UNEXPECTED_TOKEN);
}

bool Lookahead::note(bool hit, Str display) {
  if (hit) return true;
  for (uint32_t k = 0; k < count_; ++k) {
    if (seen_[k] == display) return false;
  }
  // Once seen_ is full, further alternatives still count as misses but are left out of the
  // message.
  if (count_ < sizeof seen_ / sizeof seen_[0]) seen_[count_++] = display;
  return false;
}

ExpansionError Lookahead::error() const {
  if (count_ == 0) {
    // Nothing was asked for: the token is simply not wanted here.
    if (c_->at_end()) return error_at(c_->scope(), UNEXPECTED_END);
    return c_->error(UNEXPECTED_TOKEN);
  }
  // One alternative stands alone, two read `a or b`, and three read `one of: a, b, c`.
  Text msg;
  if (count_ == 1) {
    msg += seen_[0];
  } else if (count_ == 2) {
    msg += seen_[0];
    msg += " or ";
    msg += seen_[1];
  } else {
    msg += "one of: ";
    for (uint32_t k = 0; k < count_; ++k) {
      if (k) msg += ", ";
      msg += seen_[k];
    }
  }
  return c_->error(EXPECTED, msg);
}

}  // namespace marrow::parse
