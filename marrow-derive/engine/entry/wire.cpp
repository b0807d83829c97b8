#include "entry/wire.hpp"

#include "base/hot.hpp"
#include "base/libc.hpp"
#include "base/text.hpp"
#include "entry/diagnostics.hpp"
#include "lex/char_class.hpp"
#include "lex/literals.hpp"

namespace marrow::entry {
namespace {

using lex::Delimiter;
using lex::TokenKind;
using lex::TokenStream;

// A Punct record's character: a one-character punctuation token of the
// character-class table, or the `'` of a lifetime.
bool is_punct_char(uint8_t c) {
  return lex::is_char(static_cast<char>(c), lex::CHAR_PUNCT) || c == '\'';
}
// That these are PUNCT_CHARS is checked by the wire tests: evaluated here as a
// constant, the check cost every build of the engine a twentieth of its compile.

// A bounds-checked reader over the input buffer. Every read reports whether
// the bytes were there; nothing is read past `end_`.
class Reader {
 public:
  Reader(const uint8_t* data, size_t len) : at_(data), end_(data + len) {}

  bool done() const { return at_ == end_; }
  size_t offset(const uint8_t* start) const { return static_cast<size_t>(at_ - start); }
  const uint8_t* position() const { return at_; }

  MARROW_HOT bool u8(uint8_t& v) {
    if (at_ == end_) return false;
    v = *at_++;
    return true;
  }
  MARROW_HOT bool u32(uint32_t& v) {
    if (end_ - at_ < 4) return false;
    v = static_cast<uint32_t>(at_[0]) | static_cast<uint32_t>(at_[1]) << 8 |
        static_cast<uint32_t>(at_[2]) << 16 | static_cast<uint32_t>(at_[3]) << 24;
    at_ += 4;
    return true;
  }
  bool bytes(uint32_t len, Str& v) {
    if (static_cast<size_t>(end_ - at_) < len) return false;
    v = Str(reinterpret_cast<const char*>(at_), len);
    at_ += len;
    return true;
  }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

ExpansionError failure(Diagnostic why, size_t offset) {
  Text detail(why.text, why.len);
  detail += " at byte ";
  detail.append_number(offset);
  return error_at(CALL_SITE, MALFORMED_INPUT, detail);
}

// Decodes the records after the span count, checking each as it goes.
class Decoder {
 public:
  Decoder(const uint8_t* data, size_t len, uint32_t span_count)
      : start_(data), in_(data, len), span_count_(span_count) {}

  // False when a record is malformed: why() says how, and `at` is the offset
  // of the record that failed.
  bool run(TokenStream& out, size_t& at) {
    while (!in_.done()) {
      at = in_.offset(start_);
      if (!record(out)) return false;
    }
    at = in_.offset(start_);
    return depth_ == 0 || fail(UNCLOSED_GROUP);
  }
  Diagnostic why() const { return why_; }

 private:
  bool fail(Diagnostic why) {
    why_ = why;
    return false;
  }
  MARROW_HOT bool span(SpanId& s) {
    if (!in_.u32(s.v)) return false;
    if (s.v >= span_count_) {
      bad_span_ = true;
      return false;
    }
    return true;
  }
  bool truncated_or_bad_span() { return fail(bad_span_ ? SPAN_OUT_OF_RANGE : TRUNCATED_RECORD); }

  bool text_record(TokenStream& out, TokenKind kind) {
    SpanId s;
    uint32_t len;
    Str text;
    if (!span(s) || !in_.u32(len) || !in_.bytes(len, text)) return truncated_or_bad_span();
    if (len == 0) return fail(same(kind, TokenKind::Ident) ? EMPTY_IDENT : EMPTY_LITERAL);
    if (same(kind, TokenKind::Ident)) {
      out.push_ident(text, s);
    } else {
      out.push_literal(text, s);
    }
    return true;
  }

  bool punct_record(TokenStream& out) {
    SpanId s;
    uint8_t c, joint;
    if (!span(s) || !in_.u8(c) || !in_.u8(joint)) return truncated_or_bad_span();
    if (!is_punct_char(c)) return fail(BAD_PUNCT);
    if (joint > 1) return fail(BAD_SPACING);
    out.push_punct(static_cast<char>(c), joint == 1, s);
    return true;
  }

  bool open_record(TokenStream& out) {
    uint8_t d;
    SpanId whole, open, close;
    if (!in_.u8(d)) return fail(TRUNCATED_RECORD);
    if (d > static_cast<uint8_t>(Delimiter::None)) return fail(BAD_DELIMITER);
    if (!span(whole) || !span(open) || !span(close)) return truncated_or_bad_span();
    out.open(static_cast<Delimiter>(d), whole, open, close);
    ++depth_;
    return true;
  }

  bool record(TokenStream& out) {
    uint8_t kind;
    if (!in_.u8(kind)) return fail(TRUNCATED_RECORD);
    switch (static_cast<RecordKind>(kind)) {
      case RecordKind::Ident:
        return text_record(out, TokenKind::Ident);
      case RecordKind::Punct:
        return punct_record(out);
      case RecordKind::Literal:
        return text_record(out, TokenKind::Literal);
      case RecordKind::Open:
        return open_record(out);
      case RecordKind::Close:
        if (depth_ == 0) return fail(UNBALANCED_CLOSE);
        --depth_;
        out.close();
        return true;
      case RecordKind::ResolvedIdent:
        break;  // output only
    }
    return fail(UNKNOWN_RECORD);
  }

  const uint8_t* start_;
  Reader in_;
  uint32_t span_count_;
  uint32_t depth_ = 0;
  bool bad_span_ = false;
  Diagnostic why_ = TRUNCATED_RECORD;
};

// Output record sizes: kind, span, length, text / kind, span, resolution,
// length, text / kind, span, char, joint / kind, delimiter, span / kind.
constexpr size_t TEXT_RECORD = 9;
constexpr size_t RESOLVED_IDENT_RECORD = 13;
constexpr size_t PUNCT_RECORD = 7;
constexpr size_t OPEN_RECORD = 6;
static_assert(TEXT_RECORD <= RESOLVED_IDENT_RECORD && PUNCT_RECORD <= RESOLVED_IDENT_RECORD &&
                  OPEN_RECORD <= RESOLVED_IDENT_RECORD,
              "a resolved identifier's record is the longest: encoded_size_bound counts on it");

// Little-endian: on such a host one four-byte store.
MARROW_HOT char* put_u32(char* p, uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  MARROW_MEMCPY(p, &v, 4);
#else
  p[0] = static_cast<char>(v & 0xff);
  p[1] = static_cast<char>((v >> 8) & 0xff);
  p[2] = static_cast<char>((v >> 16) & 0xff);
  p[3] = static_cast<char>((v >> 24) & 0xff);
#endif
  return p + 4;
}

// The spelling comes as pointer and length: string_view's accessors are calls
// of their own in the crate's -O0 build.
MARROW_HOT char* put_text(char* p, RecordKind kind, SpanId span, const char* text, uint32_t len) {
  *p++ = static_cast<char>(kind);
  p = put_u32(p, span.v);
  p = put_u32(p, len);
  if (len != 0) MARROW_MEMCPY(p, text, len);
  return p + len;
}

// A text record with the resolution span id between the span and the length.
char* put_resolved_ident(char* p, SpanId span, SpanId resolution, const char* text, uint32_t len) {
  *p++ = static_cast<char>(RecordKind::ResolvedIdent);
  p = put_u32(p, span.v);
  p = put_u32(p, resolution.v);
  p = put_u32(p, len);
  if (len != 0) MARROW_MEMCPY(p, text, len);
  return p + len;
}

// At least the size of the records of `tokens`: every token within the
// longest record's fixed part, plus every byte of spelling the stream holds.
// One pass fewer than the exact size; encode() trims what is left over.
size_t encoded_size_bound(const TokenStream& tokens) {
  return size_t{tokens.size()} * RESOLVED_IDENT_RECORD + tokens.text_bytes();
}

}  // namespace

Result<Input> decode_input(const uint8_t* data, size_t len) {
  Reader header(data, len);
  uint32_t span_count;
  uint8_t flags;
  if (!header.u32(span_count)) return failure(MISSING_SPAN_COUNT, 0);
  if (span_count == 0) return failure(EMPTY_SPAN_TABLE, 0);
  if (!header.u8(flags)) return failure(MISSING_FLAGS, 4);
  if ((flags & ~KNOWN_FLAGS) != 0) return failure(UNKNOWN_FLAGS, 4);
  // Token text offsets are 32-bit.
  if (len > UINT32_MAX) return failure(INPUT_TOO_LARGE, 0);

  Input in;
  in.flags = flags;
  const size_t records = len - INPUT_HEADER;
  // Each record is at least one byte and most are ten or more; the text
  // arena never needs more than the buffer itself.
  if (!in.tokens.try_reserve(static_cast<uint32_t>(records / 8), static_cast<uint32_t>(records))) {
    return error_at(CALL_SITE, OUT_OF_MEMORY);
  }
  Decoder decoder(header.position(), records, span_count);
  size_t at = 0;
  if (!decoder.run(in.tokens, at)) return failure(decoder.why(), at + INPUT_HEADER);
  return in;
}

Result<TokenStream> decode(const uint8_t* data, size_t len) {
  Result<Input> in = decode_input(data, len);
  if (!in) return in.error();
  return MARROW_MOVE(in->tokens);
}

bool encode(const TokenStream& tokens, Text& out) {
  char* p = out.try_extend(encoded_size_bound(tokens));
  if (p == nullptr) return false;
  char* const first = out.data();
  const char* const text = tokens.text_data();
  for (uint32_t i = 0, n = tokens.size(); i < n; ++i) {
    const lex::Token& t = tokens[i];
    switch (t.kind) {
      case TokenKind::Ident:
        if ((t.flags & lex::RESOLVED) != 0) {
          p = put_resolved_ident(p, t.span, t.resolution(), text + t.spelling_offset(),
                                 t.spelling_length());
        } else {
          p = put_text(p, RecordKind::Ident, t.span, text + t.spelling_offset(),
                       t.spelling_length());
        }
        break;
      case TokenKind::Literal:
        p = put_text(p, RecordKind::Literal, t.span, text + t.spelling_offset(),
                     t.spelling_length());
        break;
      case TokenKind::Punct:
        *p++ = static_cast<char>(RecordKind::Punct);
        p = put_u32(p, t.span.v);
        *p++ = text[t.spelling_offset()];
        *p++ = static_cast<char>((t.flags & lex::JOINT) != 0 ? 1 : 0);
        break;
      case TokenKind::Open:
        *p++ = static_cast<char>(RecordKind::Open);
        *p++ = static_cast<char>(t.delim);
        p = put_u32(p, t.group_span().v);
        break;
      case TokenKind::Close:
        *p++ = static_cast<char>(RecordKind::Close);
        break;
    }
  }
  out.resize(static_cast<size_t>(p - first));
  return true;
}

}  // namespace marrow::entry
