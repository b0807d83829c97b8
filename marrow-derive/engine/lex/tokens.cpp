#include "lex/tokens.hpp"

#include <cassert>

namespace marrow::lex {

// The per-token loops here and in tokens.hpp compare and set kinds with the
// plain operators rather than same() and set() (base/hot.hpp): they run for
// every token of every derive, and at -O0 even an inlined call costs each
// comparison a few more instructions than the compile saves.

Str TokenStream::text(uint32_t i) const {
  const Token& t = tokens_[i];
  if (t.kind == TokenKind::Open || t.kind == TokenKind::Close) return {};
  return spelling(t);
}

bool TokenStream::is_ident(uint32_t i, Str word) const {
  return tokens_[i].kind == TokenKind::Ident && text(i) == word;
}

void TokenStream::push(TokenKind k, uint8_t flags, const char* text, size_t len, SpanId span) {
  Token t{};
  t.kind = k;
  t.flags = flags;
  t.delim = Delimiter::None;
  if (fits(1, len)) {
    t.text_ = static_cast<uint32_t>(arena_.size());
    t.len_ = static_cast<uint32_t>(len);
    arena_.append(text, len);
  } else {
    overflowed_ = true;  // an empty spelling at offset 0
  }
  t.span = span;
  t.payload_ = 0;
  tokens_.push_back(t);
}

// The pushes hand on pointer and length: string_view's accessors are calls
// of their own in the crate's -O0 build, and every token comes through here.
void TokenStream::push_ident(Str text, SpanId span) {
  const char* d = text.data();
  const size_t n = text.size();
  const bool raw = n > 2 && d[0] == 'r' && d[1] == '#';
  push(TokenKind::Ident, raw ? RAW : 0, d, n, span);
}

void TokenStream::push_resolved_ident(Str text, SpanId span, SpanId resolution) {
  push_ident(text, span);
  resolve_at(size() - 1, resolution);
}

void TokenStream::resolve_at(uint32_t i, SpanId resolution) {
  Token& t = tokens_[i];
  assert(t.kind == TokenKind::Ident && (resolution.v & CALL_SITE_RESOLUTION) == 0);
  if (resolution == t.span) return;  // resolves there already
  t.flags |= RESOLVED;
  t.payload_ = resolution.v;
}

void TokenStream::push_punct(char c, bool joint, SpanId span) {
  push(TokenKind::Punct, joint ? JOINT : 0, &c, 1, span);
}

void TokenStream::push_literal(Str text, SpanId span) {
  push(TokenKind::Literal, 0, text.data(), text.size(), span);
}

void TokenStream::open(Delimiter d, SpanId whole, SpanId open_span, SpanId close_span) {
  if (!fits(1, 0)) overflowed_ = true;
  Token t{};
  t.kind = TokenKind::Open;
  t.delim = d;
  t.text_ = whole.v;
  t.span = open_span;
  // Until close(), the payload of an Open holds the close span.
  t.payload_ = close_span.v;
  open_stack_.push_back(size());
  tokens_.push_back(t);
}

void TokenStream::close() {
  if (!fits(1, 0)) overflowed_ = true;
  uint32_t o = open_stack_.back();
  open_stack_.pop_back();
  Token t{};
  t.kind = TokenKind::Close;
  t.delim = tokens_[o].delim;
  t.text_ = tokens_[o].text_;
  t.span = SpanId{tokens_[o].payload_};
  t.payload_ = o;
  tokens_[o].payload_ = size();
  tokens_.push_back(t);
}

void TokenStream::text_run(uint32_t begin, uint32_t end, uint32_t& offset, uint32_t& length) const {
  auto has_text = [](const Token& t) {
    return t.kind != TokenKind::Open && t.kind != TokenKind::Close;
  };
  uint32_t first = begin;
  while (first < end && !has_text(tokens_[first])) ++first;
  if (first == end) {
    offset = 0;
    length = 0;
    return;
  }
  uint32_t last = end - 1;
  while (!has_text(tokens_[last])) --last;
  offset = tokens_[first].text_;
  length = tokens_[last].text_ + tokens_[last].len_ - offset;
#ifndef NDEBUG
  uint32_t at = offset;
  for (uint32_t i = first; i <= last; ++i) {
    if (!has_text(tokens_[i])) continue;
    assert(tokens_[i].text_ == at && "spellings are laid out in token order");
    at += tokens_[i].len_;
  }
#endif
}

void TokenStream::grow(uint32_t tokens, uint32_t bytes) {
  const size_t need = tokens_.size() + tokens;
  if (need > tokens_.capacity()) {
    tokens_.reserve(need > 2 * tokens_.capacity() ? need : 2 * tokens_.capacity());
  }
  const size_t need_bytes = arena_.size() + bytes;
  if (need_bytes > arena_.capacity()) {
    arena_.reserve(need_bytes > 2 * arena_.capacity() ? need_bytes : 2 * arena_.capacity());
  }
}

uint32_t TokenStream::copy_raw(const TokenStream& src, uint32_t begin, uint32_t end,
                               uint32_t& moved) {
  const uint32_t first = size();
  uint32_t text_at = 0, text_len = 0;
  if (!src.overflowed_) src.text_run(begin, end, text_at, text_len);
  const bool fit = !src.overflowed_ && fits(end - begin, text_len);
  grow(end - begin, fit ? text_len : 0);
  tokens_.append(src.tokens_.begin() + begin, src.tokens_.begin() + end);
  if (!fit) {
    // The copies get empty spellings at offset 0, as push() gives them.
    overflowed_ = true;
    moved = 0;
    for (uint32_t k = first, n = size(); k < n; ++k) {
      Token& t = tokens_[k];
      if (t.kind != TokenKind::Open && t.kind != TokenKind::Close) t.text_ = t.len_ = 0;
    }
    return first;
  }
  // One copy of the spellings and one of the tokens; each copied token's
  // spelling offset then moves by the same amount.
  moved = static_cast<uint32_t>(arena_.size()) - text_at;  // wraps as intended
  arena_.append(src.arena_.data() + text_at, text_len);
  return first;
}

void TokenStream::append(const TokenStream& src, uint32_t begin, uint32_t end) {
  if (begin >= end) return;
  if (&src == this) {
    const TokenStream copy = *this;
    append(copy, begin, end);
    return;
  }
  uint32_t moved;
  const uint32_t first = copy_raw(src, begin, end, moved);
  const uint32_t shift = first - begin;  // unsigned wrap-around is intended
  Token* t = tokens_.data();
  for (uint32_t k = first, n = size(); k < n; ++k) {
    if (t[k].kind == TokenKind::Open || t[k].kind == TokenKind::Close) {
      t[k].payload_ += shift;
    } else {
      t[k].text_ += moved;
    }
  }
}

void TokenStream::append_run(const TokenStream& src, uint32_t begin, uint32_t end, SpanId span) {
  if (begin >= end) return;
  if (&src == this) {
    const TokenStream copy = *this;
    append_run(copy, begin, end, span);
    return;
  }
  uint32_t moved;
  const uint32_t first = copy_raw(src, begin, end, moved);
  // Each copied token as push_*(), open(d, span) and close() would make it.
  Token* t = tokens_.data();
  for (uint32_t k = first, n = size(); k < n; ++k) {
    Token& tok = t[k];
    switch (tok.kind) {
      case TokenKind::Open:
        tok.text_ = span.v;
        tok.span = span;
        tok.payload_ = span.v;  // the close span, until the Close
        open_stack_.push_back(k);
        break;
      case TokenKind::Close: {
        const uint32_t o = open_stack_.back();
        open_stack_.pop_back();
        tok.delim = t[o].delim;
        tok.text_ = t[o].text_;
        tok.span = SpanId{t[o].payload_};
        tok.payload_ = o;
        t[o].payload_ = k;
        break;
      }
      default:
        tok.text_ += moved;
        tok.span = span;
        break;
    }
  }
}

void TokenStream::set_last_joint(bool joint) { set_joint(size() - 1, joint); }

void TokenStream::set_joint(uint32_t i, bool joint) {
  Token& t = tokens_[i];
  t.flags = joint ? (t.flags | JOINT) : (t.flags & ~JOINT);
}

void TokenStream::reserve(uint32_t tokens, uint32_t text_bytes) {
  tokens_.reserve(tokens);
  arena_.reserve(text_bytes);
}

bool TokenStream::try_reserve(uint32_t tokens, uint32_t text_bytes) {
  return tokens_.try_reserve(tokens) && arena_.try_reserve(text_bytes);
}

SpanId TokenRange::first_span() const {
  if (empty()) return CALL_SITE;
  const Token& t = (*stream)[begin];
  return t.kind == TokenKind::Open ? stream->group_span(begin) : t.span;
}

SpanId TokenRange::last_span() const {
  if (empty()) return CALL_SITE;
  const Token& t = (*stream)[end - 1];
  return t.kind == TokenKind::Close ? stream->group_span(end - 1) : t.span;
}

char open_char(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis:
      return '(';
    case Delimiter::Brace:
      return '{';
    case Delimiter::Bracket:
      return '[';
    case Delimiter::None:
      return '\0';
  }
  return '\0';
}

char close_char(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis:
      return ')';
    case Delimiter::Brace:
      return '}';
    case Delimiter::Bracket:
      return ']';
    case Delimiter::None:
      return '\0';
  }
  return '\0';
}

Text text_form(const TokenStream& s, uint32_t begin, uint32_t end) {
  Text out;
  bool space = false;  // whether a separating space goes before the next token
  for (uint32_t i = begin; i < end; ++i) {
    const Token& t = s[i];
    switch (t.kind) {
      case TokenKind::Open: {
        if (space) out += ' ';
        char c = open_char(t.delim);
        if (c) out += c;
        // A brace group reads `{ a }`; an empty one `{}`.
        space = t.delim == Delimiter::Brace && t.partner() != i + 1;
        if (t.delim == Delimiter::None) space = false;
        break;
      }
      case TokenKind::Close: {
        if (t.delim == Delimiter::Brace && t.partner() != i - 1) out += ' ';
        char c = close_char(t.delim);
        if (c) out += c;
        space = true;
        break;
      }
      default:
        if (space) out += ' ';
        out += s.text(i);
        space = !(t.kind == TokenKind::Punct && (t.flags & JOINT));
        break;
    }
  }
  return out;
}

}  // namespace marrow::lex
