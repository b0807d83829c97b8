#include "lex/quote.hpp"

#include <cassert>

#include "lex/template_lexer.hpp"

namespace marrow::lex {

namespace {

// Index of the hole named `name` among the given ones, or `count`.
size_t find_given_hole(const Hole* given, size_t count, Str name) {
  for (size_t k = 0; k < count; ++k) {
    if (given[k].name == name) return k;
  }
  return count;
}

// Whether a punctuation that directly precedes token `i` of `s` is joined to
// it, as the lexer decides: only punctuation joins, and never a lifetime's
// apostrophe.
bool joins_onto(const TokenStream& s, uint32_t i) {
  return same(s[i].kind, TokenKind::Punct) && !s.is_punct(i, '\'');
}

}  // namespace

// The lexed template keeps each hole as its identifier alone (see
// lex_template); the written runs between holes are the segments that
// fill_into() copies.
//
// Spacing at a hole is decided when it is filled, so that the output reads as
// the template's text with the filled tokens written in place: a punctuation
// written right before a hole (`<#ty`, `&#x`) joins onto the filled tokens
// only if they begin with punctuation, and the filled tokens' last
// punctuation joins onto the template's next token only if the template wrote
// it right after the hole (`#ty>`, `#step.x`).
Template::Template(Str source) {
  TokenStream tokens;
  Vec<uint32_t> holes;
  const Status lexed = lex_template(source, tokens, holes);
  assert(lexed.ok() && "a template must lex");
  if (!lexed.ok()) return;  // an empty template rather than a broken one
  tokens_ = MARROW_MOVE(tokens);
  holes_ = MARROW_MOVE(holes);
}

void Template::fill_into(TokenStream& out, std::initializer_list<Hole> holes, SpanId span) const {
  span = resolved_at_call_site(span);
  const Hole* given = holes.begin();
  const size_t count = holes.size();
#ifndef NDEBUG
  // Every given hole must be used; a name the template lacks is a typo.
  for (size_t k = 0; k < count; ++k) {
    bool used = false;
    for (uint32_t h : holes_) used = used || tokens_.text(h) == given[k].name;
    assert(used && "a filled hole is not in the template");
  }
#endif
  uint32_t pos = 0;
  for (uint32_t h : holes_) {
    out.append_run(tokens_, pos, h, span);
    pos = h + 1;
    size_t k = find_given_hole(given, count, tokens_.text(h));
    assert(k < count && "a hole of the template is not filled");
    const bool filled = k < count && given[k].begin < given[k].end;
    const bool glued_after = tokens_.is_joint(h);
    // A written punctuation right before the hole was joined to its `#`.
    const bool glued_before =
        h > 0 && same(tokens_[h - 1].kind, TokenKind::Punct) && tokens_.is_joint(h - 1);
    if (glued_before) {
      out.set_last_joint(filled ? joins_onto(*given[k].stream, given[k].begin) : glued_after);
    }
    if (!filled) continue;
    const Hole& hole = given[k];
    out.append(*hole.stream, hole.begin, hole.end);
    if (same(out[out.size() - 1].kind, TokenKind::Punct)) out.set_last_joint(glued_after);
  }
  out.append_run(tokens_, pos, tokens_.size(), span);
}

}  // namespace marrow::lex
