// Token model of the Rust-language layer.
//
// A TokenStream owns one vector of flat Token values and one text arena. Groups
// are kept inline as an Open token and a Close token that know each other's
// index, so skipping a group is a single load. A token never owns a location:
// it carries a SpanId, an index into the bridge's span table (0 = call site).
#pragma once

#include <stdint.h>

#include <cassert>

#include "base/hot.hpp"
#include "base/span_id.hpp"
#include "base/text.hpp"
#include "base/vec.hpp"

namespace marrow::lex {

// Index of "no token".
inline constexpr uint32_t NO_TOKEN = UINT32_MAX;
// The most spelling bytes, and the most tokens, a stream holds: offsets and
// indices are 32 bits.
inline constexpr uint32_t MAX_STREAM_SIZE = UINT32_MAX;

enum class TokenKind : uint8_t { Ident, Punct, Literal, Open, Close };
enum class Delimiter : uint8_t { Parenthesis, Brace, Bracket, None };

// Token::flags bits.
inline constexpr uint8_t JOINT = 1;  // Punct: joined to the next token
inline constexpr uint8_t RAW = 2;    // Ident: written `r#name` (the text keeps `r#`)
// Ident: located at its span, resolves names as the span id in its payload
// does (see TokenStream::push_resolved_ident).
inline constexpr uint8_t RESOLVED = 4;

// A flat value. What its two payload words hold depends on the kind, so they
// are read through accessors that say what they read and assert the kind;
// only TokenStream writes them.
struct Token {
  TokenKind kind;
  uint8_t flags;
  Delimiter delim;  // Open, Close
  uint8_t reserved;

  MARROW_HOT bool is_group() const { return kind == TokenKind::Open || kind == TokenKind::Close; }
  // Ident, Punct, Literal: where the spelling lies in the stream's arena.
  MARROW_HOT uint32_t spelling_offset() const {
    assert(!is_group());
    return text_;
  }
  MARROW_HOT uint32_t spelling_length() const {
    assert(!is_group());
    return len_;
  }
  // Open, Close: the span of the whole group (`span` is the delimiter's own).
  MARROW_HOT SpanId group_span() const {
    assert(is_group());
    return SpanId{text_};
  }
  // Open: the index of its Close; Close: the index of its Open.
  MARROW_HOT uint32_t partner() const {
    assert(is_group());
    return payload_;
  }
  // Ident: the span whose names it resolves: its own, or the one that
  // TokenStream::push_resolved_ident or resolve_at gave it (RESOLVED).
  SpanId resolution() const {
    assert(kind == TokenKind::Ident);
    return (flags & RESOLVED) != 0 ? SpanId{payload_} : span;
  }

 private:
  friend class TokenStream;
  uint32_t text_;  // Ident, Punct, Literal: spelling offset; Open, Close: group span id
  uint32_t len_;   // Ident, Punct, Literal: spelling length

 public:
  SpanId span;  // Open: the opening delimiter; Close: the closing delimiter

 private:
  uint32_t payload_;  // Open, Close: the partner's index (an Open's close span until close());
                      // Ident with RESOLVED: the span id it resolves names at
};
static_assert(sizeof(Token) == 20, "Token is a 20-byte value");

class TokenStream {
 public:
  TokenStream() = default;
  // A stream that holds at most `limit` spelling bytes and tokens (tests use
  // a small one instead of gigabytes of output).
  explicit TokenStream(uint32_t limit) : limit_(limit) {}

  // True once something did not fit (here, or in a stream appended to this
  // one). Tokens added from then on have an empty spelling, so nothing ever
  // points at the wrong text, but the stream is no longer the one that was
  // built: the entry reports "output too large" instead of encoding it.
  bool overflowed() const { return overflowed_; }

  MARROW_HOT uint32_t size() const { return static_cast<uint32_t>(tokens_.size()); }
  MARROW_HOT bool empty() const { return tokens_.empty(); }
  MARROW_HOT const Token& operator[](uint32_t i) const { return tokens_[i]; }

  // Spelling of an Ident (with `r#` when raw), Punct (one character) or Literal
  // (its source text). Empty for Open and Close.
  Str text(uint32_t i) const;
  // The bytes of spelling the stream holds: at least what its tokens spell.
  uint32_t text_bytes() const { return static_cast<uint32_t>(arena_.size()); }
  // The spellings, each at its token's `text` offset: a loop over many
  // tokens reads them from here rather than making a string_view each.
  MARROW_HOT const char* text_data() const { return arena_.data(); }
  // The spelling of an Ident, Punct or Literal token of this stream.
  Str spelling(const Token& t) const {
    return Str(arena_.data() + t.spelling_offset(), t.spelling_length());
  }
  // The span of a group as a whole (Open or Close token).
  SpanId group_span(uint32_t i) const { return tokens_[i].group_span(); }
  // Index of the partner of an Open or Close token.
  uint32_t partner(uint32_t i) const { return tokens_[i].partner(); }
  // Index one past the token tree starting at i.
  uint32_t tree_end(uint32_t i) const {
    return tokens_[i].kind == TokenKind::Open ? tokens_[i].partner() + 1 : i + 1;
  }
  // Punct character, '\0' for other kinds.
  char punct(uint32_t i) const {
    const Token& t = tokens_[i];
    return t.kind == TokenKind::Punct ? arena_.data()[t.spelling_offset()] : '\0';
  }
  bool is_punct(uint32_t i, char c) const { return punct(i) == c; }
  bool is_ident(uint32_t i, Str word) const;
  bool is_joint(uint32_t i) const { return (tokens_[i].flags & JOINT) != 0; }
  // The span whose names an Ident resolves (Token::resolution).
  SpanId resolution(uint32_t i) const { return tokens_[i].resolution(); }

  // Building. An identifier whose text starts with `r#` is raw.
  void push_ident(Str text, SpanId span);
  void push_punct(char c, bool joint, SpanId span);
  void push_literal(Str text, SpanId span);
  // An identifier located at `span` (where errors point) that resolves names
  // as `resolution` does: generated code that refers to a binding the user's
  // tokens made (a field's name) from tokens written elsewhere (a format
  // literal), perhaps in another macro context. `resolution` is a span table
  // index, never with CALL_SITE_RESOLUTION; one equal to `span` changes
  // nothing.
  void push_resolved_ident(Str text, SpanId span, SpanId resolution);
  // Makes the Ident at `i` resolve names as `resolution` does, as above.
  void resolve_at(uint32_t i, SpanId resolution);
  // Opens a group; every open must be matched by close(). The one-span form
  // gives the group, its opening and its closing delimiter the same span.
  void open(Delimiter d, SpanId whole, SpanId open_span, SpanId close_span);
  void open(Delimiter d, SpanId span) { open(d, span, span, span); }
  void close();
  // Appends the balanced token range [begin, end) of another stream, keeping
  // spans and flags.
  void append(const TokenStream& src, uint32_t begin, uint32_t end);
  void append(const TokenStream& src) { append(src, 0, src.size()); }
  // Appends the tokens [begin, end) of `src` with every span set to `span`,
  // as open()/close() would: the range need not be balanced (an Open opens a
  // group here, a Close closes the innermost open one). Templates copy their
  // written runs between holes with it.
  void append_run(const TokenStream& src, uint32_t begin, uint32_t end, SpanId span);
  // Marks the last token (a Punct) as joined, or not, to what follows.
  void set_last_joint(bool joint);
  // The same for the Punct at `i`.
  void set_joint(uint32_t i, bool joint);

  // True when every open() has been closed.
  bool balanced() const { return open_stack_.empty(); }
  void reserve(uint32_t tokens, uint32_t text_bytes);
  // reserve() that returns false when the memory cannot be had: for a stream
  // sized by the input, whose failure the entry reports.
  bool try_reserve(uint32_t tokens, uint32_t text_bytes);

 private:
  // The arena holds the spellings of the Ident, Punct and Literal tokens in
  // token order, each right after the previous one (tokens are only ever
  // added at the end), so the spellings of any token range are one run of it.
  // Returns that run of [begin, end): its offset and length (0 when none).
  void text_run(uint32_t begin, uint32_t end, uint32_t& offset, uint32_t& length) const;
  // Room for `tokens` more tokens and `bytes` more arena bytes, growing
  // geometrically so that many small additions stay linear.
  void grow(uint32_t tokens, uint32_t bytes);
  // Copies tokens [begin, end) of another stream and their spellings as they
  // are; returns the index of the first copy, sets `moved` to the shift of
  // the spelling offsets. The caller fixes group indices and spans.
  uint32_t copy_raw(const TokenStream& src, uint32_t begin, uint32_t end, uint32_t& moved);
  void push(TokenKind k, uint8_t flags, const char* text, size_t len, SpanId span);
  // Whether `tokens` more tokens and `bytes` more spelling bytes fit; once
  // one does not, nothing does.
  MARROW_HOT bool fits(uint64_t tokens, uint64_t bytes) const {
    return !overflowed_ && uint64_t{tokens_.size()} + tokens <= limit_ &&
           uint64_t{arena_.size()} + bytes <= limit_;
  }

  Vec<Token> tokens_;
  Text arena_;
  Vec<uint32_t> open_stack_;
  uint32_t limit_ = MAX_STREAM_SIZE;
  bool overflowed_ = false;
};

// A half-open range of token indices inside one stream; always balanced.
struct TokenRange {
  const TokenStream* stream = nullptr;
  uint32_t begin = 0;
  uint32_t end = 0;

  bool empty() const { return begin >= end; }
  // Span of the first token (the group span when it is a group); call site
  // when empty.
  SpanId first_span() const;
  // Span of the last token (the group span when it closes a group).
  SpanId last_span() const;
};

// A group's opening and closing character; '\0' for an invisible group.
char open_char(Delimiter d);
char close_char(Delimiter d);

// The text form of a token range: its rendering without spans. Tokens are
// separated by one space, except after a joint punctuation, after an opening
// delimiter and before a closing one. Keys, bound dedup and type comparisons
// use it, so it must never depend on spans.
Text text_form(const TokenStream& s, uint32_t begin, uint32_t end);
inline Text text_form(const TokenStream& s) { return text_form(s, 0, s.size()); }
inline Text text_form(const TokenRange& r) { return text_form(*r.stream, r.begin, r.end); }

// An identifier owned outside any stream: its text (with `r#` when raw) and
// its span. Model records own their names as Idents.
struct Ident {
  Text text;
  SpanId span;

  bool raw() const { return text.size() > 2 && text[0] == 'r' && text[1] == '#'; }
  void to_tokens(TokenStream& out) const { out.push_ident(text, span); }
};
inline Ident ident_of(const TokenStream& s, uint32_t i) {
  return Ident{Text(s.text(i)), s[i].span};
}

}  // namespace marrow::lex
