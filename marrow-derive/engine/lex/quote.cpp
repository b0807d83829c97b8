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

void Template::Split::finish(TokenStream& out, std::initializer_list<Hole> holes) const {
  owner->fill_to(out, Str(), holes, span, this);
}

Template::Split Template::fill_to(TokenStream& out, Str stop, std::initializer_list<Hole> holes,
                                  SpanId span, const Split* after) const {
  span = resolved_at_call_site(span);
  const Hole* given = holes.begin();
  const size_t count = holes.size();
  if (after != nullptr && after->hole >= tokens_.size()) return *after;  // nothing left
  const uint32_t first = after != nullptr ? after->hole + 1 : 0;
#ifndef NDEBUG
  // Every given hole must be in this part of the template; a name the
  // template lacks is a typo.
  for (size_t k = 0; k < count; ++k) {
    bool used = false;
    bool stopped = false;
    for (uint32_t h : holes_) {
      if (h < first || stopped) continue;
      stopped = tokens_.text(h) == stop;
      used = used || (!stopped && tokens_.text(h) == given[k].name);
    }
    assert(used && "a filled hole is not in the template");
  }
#endif
  const bool stops = !stop.empty();
  uint32_t pos = first;
  // The hole whose tokens were just written, from `start` on.
  uint32_t h = after != nullptr ? after->hole : NO_TOKEN;
  uint32_t start = after != nullptr ? after->start : 0;
  for (uint32_t next = 0;; ++next) {
    if (h != NO_TOKEN) {
      const bool filled = out.size() > start;
      const bool glued_after = tokens_.is_joint(h);
      // A written punctuation right before the hole was joined to its `#`.
      if (h > 0 && same(tokens_[h - 1].kind, TokenKind::Punct) && tokens_.is_joint(h - 1)) {
        out.set_joint(start - 1, filled ? joins_onto(out, start) : glued_after);
      }
      if (filled && same(out[out.size() - 1].kind, TokenKind::Punct)) {
        out.set_last_joint(glued_after);
      }
    }
    while (next < holes_.size() && holes_[next] < first) ++next;
    if (next == holes_.size()) break;
    h = holes_[next];
    out.append_run(tokens_, pos, h, span);
    pos = h + 1;
    const Str hole_name = tokens_.text(h);
    if (stops && hole_name == stop) return Split{this, h, out.size(), span};
    size_t k = find_given_hole(given, count, hole_name);
    assert(k < count && "a hole of the template is not filled");
    start = out.size();
    if (k < count) out.append(*given[k].stream, given[k].begin, given[k].end);
  }
  assert(!stops && "a split hole is not in the template");
  out.append_run(tokens_, pos, tokens_.size(), span);
  // No hole to resume after: finish() writes nothing more.
  return Split{this, tokens_.size(), out.size(), span};
}

}  // namespace marrow::lex
