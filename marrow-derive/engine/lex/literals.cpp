#include "lex/literals.hpp"

#include "lex/char_class.hpp"
#include "lex/diagnostics.hpp"

namespace marrow::lex {

namespace {

// The classes literal text is read by. The lexer has judged non-ASCII
// identifier characters already, so every non-ASCII byte may stand in a suffix.
constexpr uint8_t DEC = CHAR_DIGIT;
constexpr uint8_t HEX = CHAR_HEX;
constexpr uint8_t ID_START = CHAR_ID_START | CHAR_NON_ASCII;
constexpr uint8_t ID_CONT = CHAR_ID_CONT | CHAR_NON_ASCII;

bool has_class(Str t, size_t i, uint8_t cls) { return i < t.size() && is_char(t[i], cls); }

// A literal suffix: empty, or an identifier.
bool is_suffix(Str s) {
  if (s.empty()) return true;
  if (!has_class(s, 0, ID_START)) return false;
  for (size_t i = 1; i < s.size(); ++i) {
    if (!has_class(s, i, ID_CONT)) return false;
  }
  return true;
}

// A numeric literal, split as rustc's lexer reads it.
struct Number {
  unsigned base = 10;
  Str digits;             // the integer part, underscores kept
  bool is_float = false;  // has a fraction or an exponent
  bool empty_exponent = false;
  Str suffix;
};

// Digits and underscores of `cls` from `p` on; returns the end and whether a
// digit (not only underscores) was seen.
size_t eat_digits(Str t, size_t p, uint8_t cls, bool* any) {
  *any = false;
  while (p < t.size() && (t[p] == '_' || has_class(t, p, cls))) {
    if (t[p] != '_') *any = true;
    ++p;
  }
  return p;
}

size_t eat_exponent(Str t, size_t p, Number& n) {
  ++p;  // e or E
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
  bool any = false;
  p = eat_digits(t, p, DEC, &any);
  n.is_float = true;
  n.empty_exponent = !any;
  return p;
}

Maybe<Number> split_number(Str t) {
  if (!has_class(t, 0, DEC)) return NOTHING;
  Number n;
  size_t p = 0;
  if (t[0] == '0' && t.size() > 1) {
    if (t[1] == 'x') n.base = 16;
    if (t[1] == 'o') n.base = 8;
    if (t[1] == 'b') n.base = 2;
    if (n.base != 10) p = 2;
  }
  bool any = false;
  size_t digits_end = eat_digits(t, p, n.base == 16 ? HEX : DEC, &any);
  n.digits = t.substr(p, digits_end - p);
  p = digits_end;
  // A base prefix without digits ends the number (`0x` then the suffix).
  if (any || n.base == 10) {
    bool fraction = p < t.size() && t[p] == '.' &&
                    (p + 1 == t.size() || (t[p + 1] != '.' && !has_class(t, p + 1, ID_START)));
    if (fraction) {
      n.is_float = true;
      ++p;
      if (has_class(t, p, DEC)) {
        p = eat_digits(t, p, DEC, &any);
        if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) p = eat_exponent(t, p, n);
      }
    } else if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
      p = eat_exponent(t, p, n);
    }
  }
  n.suffix = t.substr(p);
  if (!is_suffix(n.suffix)) return NOTHING;
  return n;
}

bool is_float_suffix(Str s) { return s == "f16" || s == "f32" || s == "f64" || s == "f128"; }

Maybe<Diagnostic> number_error(const Number& n) {
  bool any_digit = n.digits.find_first_not_of('_') != Str::NPOS;
  if (!any_digit) return NO_DIGITS;
  if (n.is_float) {
    if (n.empty_exponent) return EMPTY_EXPONENT;
    if (n.base == 16) return HEX_FLOAT;
    if (n.base == 8) return OCTAL_FLOAT;
    if (n.base == 2) return BINARY_FLOAT;
    return NOTHING;
  }
  if (n.base == 2 || n.base == 8) {
    for (char c : n.digits) {
      if (c != '_' && static_cast<unsigned>(c - '0') >= n.base) {
        return n.base == 2 ? BASE2_DIGIT : BASE8_DIGIT;
      }
    }
  }
  return NOTHING;
}

// A quoted literal: its kind, whether raw, the text between the quotes and
// the suffix.
struct Quoted {
  LiteralKind kind = LiteralKind::Str;
  bool raw = false;
  Str body;
  Str suffix;
};

Maybe<Quoted> split_raw(Str t, size_t p, Quoted q) {
  size_t hashes = 0;
  while (p < t.size() && t[p] == '#') ++hashes, ++p;
  if (p >= t.size() || t[p] != '"') return NOTHING;
  const size_t body = ++p;
  for (; p < t.size(); ++p) {
    if (t[p] != '"') continue;
    size_t h = 0;
    while (h < hashes && p + 1 + h < t.size() && t[p + 1 + h] == '#') ++h;
    if (h < hashes) continue;
    q.body = t.substr(body, p - body);
    q.suffix = t.substr(p + 1 + hashes);
    if (!is_suffix(q.suffix)) return NOTHING;
    return q;
  }
  return NOTHING;
}

Maybe<Quoted> split_quoted(Str t) {
  Quoted q;
  size_t p = 0;
  if (!t.empty() && (t[0] == 'b' || t[0] == 'c')) {
    set(q.kind, t[0] == 'b' ? LiteralKind::ByteStr : LiteralKind::CStr);
    p = 1;
  }
  if (p < t.size() && t[p] == 'r') {
    q.raw = true;
    return split_raw(t, p + 1, q);
  }
  if (p >= t.size()) return NOTHING;
  const char quote = t[p];
  if (quote == '\'') {
    if (same(q.kind, LiteralKind::CStr)) return NOTHING;
    set(q.kind, same(q.kind, LiteralKind::ByteStr) ? LiteralKind::Byte : LiteralKind::Char);
  } else if (quote != '"') {
    return NOTHING;
  }
  const size_t body = ++p;
  // Indexed through a pointer: string_view's accessors are calls per byte in
  // an -O0 build.
  const char* d = t.data();
  const size_t n = t.size();
  for (; p < n; ++p) {
    if (d[p] == '\\') {
      ++p;
    } else if (d[p] == quote) {
      q.body = t.substr(body, p - body);
      q.suffix = t.substr(p + 1);
      if (!is_suffix(q.suffix)) return NOTHING;
      return q;
    }
  }
  return NOTHING;
}

void append_utf8(Text& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// `\u{...}` at b[i] (just after the `u`).
Maybe<Diagnostic> unicode_escape(Str b, size_t& i, uint32_t& value) {
  if (i >= b.size() || b[i] != '{') return UNICODE_BRACE;
  ++i;
  if (i < b.size() && b[i] == '}') return UNICODE_EMPTY;
  if (i < b.size() && b[i] == '_') return UNICODE_UNDERSCORE;
  uint32_t v = 0;
  int digits = 0;
  for (;;) {
    if (i >= b.size()) return UNICODE_UNTERMINATED;
    const char h = b[i++];
    if (h == '}') break;
    if (h == '_') continue;
    const int d = digit_value(h);
    if (d < 0) return UNICODE_CHAR;
    if (++digits > 6) return UNICODE_OVERLONG;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return UNICODE_VALUE;
  value = v;
  return NOTHING;
}

// `\xHH` at b[i] (just after the `x`).
Maybe<Diagnostic> hex_escape(Str b, size_t& i, bool bytes, uint32_t& value) {
  if (i + 2 > b.size()) return HEX_ESCAPE_SHORT;
  const int hi = digit_value(b[i]);
  const int lo = digit_value(b[i + 1]);
  if (hi < 0 || lo < 0) return HEX_ESCAPE_CHAR;
  value = static_cast<uint32_t>(hi * 16 + lo);
  if (!bytes && value > 0x7F) return HEX_ESCAPE_RANGE;
  i += 2;
  return NOTHING;
}

bool is_skipped_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One escape sequence at b[i] (just after the backslash). Sets `value`, or
// `skipped` for a line continuation.
Maybe<Diagnostic> escape(Str b, size_t& i, const Quoted& q, uint32_t& value, bool& skipped) {
  const bool single = same(q.kind, LiteralKind::Char) || same(q.kind, LiteralKind::Byte);
  const bool bytes = same(q.kind, LiteralKind::ByteStr) || same(q.kind, LiteralKind::Byte);
  const char e = b[i++];
  skipped = false;
  switch (e) {
    case 'n':
      value = '\n';
      return NOTHING;
    case 'r':
      value = '\r';
      return NOTHING;
    case 't':
      value = '\t';
      return NOTHING;
    case '\\':
      value = '\\';
      return NOTHING;
    case '0':
      value = 0;
      return NOTHING;
    case '\'':
      value = '\'';
      return NOTHING;
    case '"':
      value = '"';
      return NOTHING;
    case 'x':
      return hex_escape(b, i, bytes || same(q.kind, LiteralKind::CStr), value);
    case 'u':
      return bytes ? UNICODE_IN_BYTES : unicode_escape(b, i, value);
    case '\r':
    case '\n':
      if (single || (e == '\r' && (i >= b.size() || b[i] != '\n'))) return UNKNOWN_ESCAPE;
      while (i < b.size() && is_skipped_space(b[i])) ++i;
      skipped = true;
      return NOTHING;
    default:
      return UNKNOWN_ESCAPE;
  }
}

// Whether `b` is ASCII without a backslash, CR or NUL: a body that means
// itself in every kind of string literal (format strings mostly are).
bool plain_ascii(Str b) {
  const char* d = b.data();
  const size_t n = b.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(d[i]);
    if (c >= 0x80 || c == '\\' || c == '\r' || c == 0) return false;
  }
  return true;
}

// Resolves the escapes of a quoted literal's body, appending the value to
// `out` when given (as UTF-8; byte values only arise in byte literals, whose
// value nobody asks for). CRLF reads as LF, as rustc normalises it.
Maybe<Diagnostic> unescape(const Quoted& q, Text* out) {
  const Str b = q.body;
  const bool single = same(q.kind, LiteralKind::Char) || same(q.kind, LiteralKind::Byte);
  const bool bytes = same(q.kind, LiteralKind::ByteStr) || same(q.kind, LiteralKind::Byte);
  if (!single && plain_ascii(b)) {
    // Every byte is its own value.
    if (out) out->append(b.data(), b.size());
    return NOTHING;
  }
  size_t count = 0;
  for (size_t i = 0; i < b.size();) {
    uint32_t value = 0;
    if (b[i] == '\\' && !q.raw) {
      if (i + 1 >= b.size()) return UNKNOWN_ESCAPE;
      ++i;
      bool skipped = false;
      if (Maybe<Diagnostic> e = escape(b, i, q, value, skipped)) return e;
      if (skipped) continue;
    } else if (b[i] == '\r') {
      if (i + 1 >= b.size() || b[i + 1] != '\n') return BARE_CR;
      value = '\n';
      i += 2;
      if (single) return MUST_ESCAPE;
    } else {
      const CodePoint c = decode_utf8(b, i);
      if (c.len == 0) return BAD_UTF8;
      value = c.value;
      i += c.len;
      if (single && (value == '\'' || value == '\n' || value == '\t')) return MUST_ESCAPE;
      if (bytes && value >= 0x80) return NON_ASCII_BYTE;
    }
    if (same(q.kind, LiteralKind::CStr) && value == 0) return NUL_IN_C_STR;
    ++count;
    if (out) append_utf8(*out, value);
  }
  if (single && count == 0) return EMPTY_CHAR;
  if (single && count > 1) return LONG_CHAR;
  return NOTHING;
}

// Whether `c` (one byte) is a control character to write as `\u{..}`.
bool is_other_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

void append_unicode_escape(Text& out, uint32_t c) {
  out += "\\u{";
  out.append_number(c, 16);
  out += '}';
}

}  // namespace

LiteralKind literal_kind(Str text) {
  Str t = text;
  if (t.size() > 1 && t[0] == '-') t.remove_prefix(1);  // a negative number made by a macro
  if (auto n = split_number(t)) {
    if (n->is_float || (n->base == 10 && is_float_suffix(n->suffix))) return LiteralKind::Float;
    return LiteralKind::Int;
  }
  if (t.size() != text.size()) return LiteralKind::Invalid;
  if (auto q = split_quoted(text)) return q->kind;
  return LiteralKind::Invalid;
}

Maybe<Diagnostic> literal_error(Str text) {
  if (has_class(text, 0, DEC)) {
    auto n = split_number(text);
    if (!n) return NOT_LITERAL;
    return n->suffix == "_" ? UNDERSCORE_SUFFIX : number_error(*n);
  }
  auto q = split_quoted(text);
  if (!q) return NOT_LITERAL;
  return q->suffix == "_" ? UNDERSCORE_SUFFIX : unescape(*q, nullptr);
}

Maybe<Text> string_value(Str text) {
  auto q = split_quoted(text);
  if (!q || !same(q->kind, LiteralKind::Str) || !q->suffix.empty()) return NOTHING;
  Text value;
  value.reserve(q->body.size());
  if (unescape(*q, &value)) return NOTHING;
  return value;
}

Text make_string_literal(Str value) {
  Text out;
  out.reserve(value.size() + 2);
  out += '"';
  const char* const d = value.data();
  const size_t n = value.size();
  for (size_t i = 0; i < n; ++i) {
    // A run of bytes written as they are whatever follows them (no quote,
    // backslash or control, no 0xC2, the lead byte of the C1 controls) goes
    // in with one append: a message is mostly such bytes. The test is written
    // out here, not called, as it runs for every byte.
    size_t run = i;
    for (; run < n; ++run) {
      const unsigned char b = static_cast<unsigned char>(d[run]);
      if (b < 0x20 || b == '"' || b == '\\' || b == 0x7F || b == 0xC2) break;
    }
    if (run > i) {
      out.append(d + i, run - i);
      i = run;
      if (i == n) break;
    }
    const unsigned char c = static_cast<unsigned char>(d[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\0':
        out += "\\0";
        continue;
      default:
        break;
    }
    if (is_other_control(c)) {
      append_unicode_escape(out, c);
    } else if (c == 0xC2 && i + 1 < n && static_cast<unsigned char>(d[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(d[i + 1]) <= 0x9F) {
      // U+0080..U+009F, the C1 controls.
      append_unicode_escape(out, static_cast<unsigned char>(d[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

Maybe<IntLiteral> split_int_literal(Str text) {
  auto n = split_number(text);
  if (!n || n->is_float || number_error(*n)) return NOTHING;
  if (n->base == 10 && is_float_suffix(n->suffix)) return NOTHING;
  IntLiteral out;
  out.base = n->base;
  out.suffix = n->suffix;
  for (char c : n->digits) {
    if (c != '_') out.digits += c;
  }
  return out;
}

Maybe<uint32_t> parse_u32(Str digits, unsigned base) {
  if (digits.empty()) return NOTHING;
  uint64_t v = 0;
  for (char c : digits) {
    const int d = digit_value(c);
    if (d < 0 || static_cast<unsigned>(d) >= base) return NOTHING;
    v = v * base + static_cast<uint64_t>(d);
    if (v > UINT32_MAX) return NOTHING;
  }
  return static_cast<uint32_t>(v);
}

}  // namespace marrow::lex
