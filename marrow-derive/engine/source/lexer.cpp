/*
 * Turns Rust source text into a token stream, working forward from one byte offset, `pos_`.
 * `run()` first checks the size and the UTF-8, because the later steps use 32-bit offsets and
 * decode characters without checking them again. It then calls `token()` until the text ends, and
 * `token()` picks a method by looking at the next few bytes. The literal methods just find where a
 * literal ends and meet in `finish_literal()`, which takes the suffix and validates the text. Open
 * delimiters wait on a stack until their closers arrive, and the first error ends the run.
 */
#include "source/lexer.hpp"

#include <array>
#include <string>
#include <string_view>

#include "lex/char_class.hpp"
#include "lex/keywords.hpp"
#include "lex/literals.hpp"
#include "lex/unicode.hpp"

namespace marrow::source {

namespace {

using lex::Delimiter;
using lex::literal_error;
using lex::make_string_literal;
using lex::TokenStream;

// Messages, worded as rustc's lexer words them.
constexpr Diagnostic BAD_UTF8 = diagnostic("stream did not contain valid UTF-8");
constexpr Diagnostic TOO_LARGE = diagnostic("source text too large");
// Messages with a `{}` go through the overload of `fail()` that takes a detail string.
constexpr Diagnostic UNKNOWN_TOKEN = diagnostic("unknown start of token: {}");
constexpr Diagnostic UNCLOSED = diagnostic("this file contains an unclosed delimiter");
constexpr Diagnostic UNEXPECTED_CLOSE = diagnostic("unexpected closing delimiter: `{}`");
constexpr Diagnostic MISMATCHED_CLOSE = diagnostic("mismatched closing delimiter: `{}`");
constexpr Diagnostic UNTERMINATED_STR = diagnostic("unterminated double quote string");
constexpr Diagnostic UNTERMINATED_BYTE_STR = diagnostic("unterminated double quote byte string");
constexpr Diagnostic UNTERMINATED_C_STR = diagnostic("unterminated C string");
constexpr Diagnostic UNTERMINATED_RAW = diagnostic("unterminated raw string");
constexpr Diagnostic UNTERMINATED_CHAR = diagnostic("unterminated character literal");
constexpr Diagnostic UNTERMINATED_BYTE = diagnostic("unterminated byte constant");
constexpr Diagnostic UNTERMINATED_COMMENT = diagnostic("unterminated block comment");
constexpr Diagnostic UNTERMINATED_DOC = diagnostic("unterminated block doc-comment");
constexpr Diagnostic RAW_DELIMITER =
    diagnostic("found invalid character; only `#` is allowed in raw string delimitation");
constexpr Diagnostic TOO_MANY_HASHES =
    diagnostic("too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols");
constexpr Diagnostic UNKNOWN_PREFIX = diagnostic("prefix `{}` is unknown");
constexpr Diagnostic NOT_RAW_IDENT = diagnostic("`{}` cannot be a raw identifier");
constexpr Diagnostic NOT_RAW_LIFETIME = diagnostic("`{}` cannot be a raw lifetime");
constexpr Diagnostic LIFETIME_NUMBER = diagnostic("lifetimes cannot start with a number");

// White space above ASCII (Pattern_White_Space).
bool is_unicode_space(uint32_t c) {
  return c == 0x85 || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029;
}

using lex::is_xid_continue;
using lex::is_xid_start;

// Whether the character the lead byte `lead` begins is well-formed UTF-8: a
// whole sequence, in its shortest form, no surrogate, nothing above U+10FFFF.
bool well_formed_utf8(lex::CodePoint c, unsigned char lead) {
  // Smallest value that needs a sequence of each length, indexed by length. A two-byte sequence
  // holding 0x41 is below 0x80 and so is refused as overlong. The length and lead byte are tested
  // before the table is indexed.
  static constexpr uint32_t SHORTEST[] = {0, 0, 0x80, 0x800, 0x10000};
  return c.len != 0 && lead < 0xF5 && c.value >= SHORTEST[c.len] && c.value <= 0x10FFFF &&
         !(c.value >= 0xD800 && c.value <= 0xDFFF);
}

// Offset of the first byte that does not begin a well-formed UTF-8 character;
// s.size() when all of s is UTF-8.
size_t first_invalid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const lex::CodePoint c = lex::decode_utf8(s, i);
    // A zero length counts as malformed, so `i` moves forward on each pass that does not return.
    if (!well_formed_utf8(c, static_cast<unsigned char>(s[i]))) return i;
    i += c.len;
  }
  return s.size();
}

// Whatever is not `(` or `[` is taken as a brace, so callers must pass an opening delimiter.
Delimiter delimiter_of(char open) {
  return open == '(' ? Delimiter::Parenthesis : open == '[' ? Delimiter::Bracket : Delimiter::Brace;
}

char closing_of(char open) { return open == '(' ? ')' : open == '[' ? ']' : '}'; }

// The comment text as rustc presents it: line breaks as LF.
std::string without_cr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops a CR only when an LF follows: "a\r\nb\rc" becomes "a\nb\rc", with the lone CR kept.
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  }
  return out;
}

// Holds the state of one pass over one text. `run()` moves the result out, so an object serves for
// a single run.
class Lexer {
 public:
  Lexer(std::string_view src, SourceMap* map, SpanId span) : src_(src), map_(map), span_(span) {}

  Result<TokenStream> run();

 private:
  // An opened group whose closer has not been seen: the closing character it needs, the offset of
  // its opener, and the span ids to complete later.
  struct OpenGroup {
    char close;
    uint32_t begin;
    SpanId whole, open, close_span;
  };

  // Lossless once `run()` has refused texts of UINT32_MAX bytes or more.
  uint32_t size() const { return static_cast<uint32_t>(src_.size()); }
  // The byte at p; '\0' past the end (a NUL inside the text starts no token
  // of interest to the look-ahead either).
  char at(uint32_t p) const { return p < src_.size() ? src_[p] : '\0'; }
  // Yields 0 past the end, so every class test fails there and the scanning loops stop without a
  // bounds check of their own.
  uint8_t class_at(uint32_t p) const { return p < src_.size() ? lex::char_class(src_[p]) : 0; }
  // Length of the identifier-start (or -continue) character at p; 0 if none.
  uint32_t ident_start_len(uint32_t p) const;
  uint32_t ident_continue_len(uint32_t p) const;
  // End of the run of identifier-continue characters from p.
  uint32_t ident_end(uint32_t p) const;
  uint32_t digits_end(uint32_t p, uint8_t cls, bool* any) const;
  // Doc comments: `///` (not `////`), `//!`, `/**` (not `/***`, `/**/`), `/*!`.
  bool is_line_doc(uint32_t p) const {
    return at(p + 2) == '!' || (at(p + 2) == '/' && at(p + 3) != '/');
  }
  bool is_block_doc(uint32_t p) const {
    return at(p + 2) == '!' || (at(p + 2) == '*' && at(p + 3) != '*' && at(p + 3) != '/');
  }
  // End of the (nested) block comment at p; 0 when it is unterminated.
  uint32_t block_comment_end(uint32_t p) const;
  uint32_t line_end(uint32_t p) const;
  uint32_t after_shebang(uint32_t p) const;

  SpanId span_of(uint32_t begin, uint32_t end);
  ExpansionError fail(uint32_t begin, uint32_t end, Diagnostic d);
  ExpansionError fail(uint32_t begin, uint32_t end, Diagnostic d, const std::string& detail);

  // On success these methods leave `pos_` past what they consumed, at least one byte, which is
  // what makes the loop in `run()` end.
  Status token();
  Status comment();
  void push_doc(uint32_t begin, uint32_t end, std::string_view content, bool inner);
  void open_group();
  Status close_group();
  Status ident();
  Status raw_ident();
  Status lifetime_or_char();
  Status number();
  Status single_quoted(uint32_t begin, uint32_t body, Diagnostic unterminated);
  Status double_quoted(uint32_t begin, uint32_t body, Diagnostic unterminated);
  Status raw_string(uint32_t begin, uint32_t hashes);
  Status finish_literal(uint32_t begin, uint32_t end);
  void punct();
  ExpansionError unknown_token(uint32_t p, uint32_t len);
  ExpansionError unknown_prefix(uint32_t begin, uint32_t end) {
    const std::string prefix(src_.substr(begin, end - begin));
    return fail(begin, end, UNKNOWN_PREFIX, prefix);
  }

  // A view, so the caller's text must stay alive during the run. Spans are byte offsets into it,
  // counted from its start even when a byte order mark is skipped.
  std::string_view src_;
  // May be null; then every token carries `span_`.
  SourceMap* map_;
  SpanId span_;
  uint32_t pos_ = 0;
  TokenStream out_;
  // Innermost group last; it is pushed and popped in step with the groups opened in `out_` for
  // source delimiters.
  Vec<OpenGroup> groups_;
};

uint32_t Lexer::ident_start_len(uint32_t p) const {
  const uint8_t k = class_at(p);
  if (k & lex::CHAR_ID_START) return 1;
  if (!(k & lex::CHAR_NON_ASCII)) return 0;
  // Reached for non-ASCII bytes, where decoding relies on `p` being the start of a character.
  const lex::CodePoint c = lex::decode_utf8(src_, p);
  return is_xid_start(c.value) ? c.len : 0;
}

uint32_t Lexer::ident_continue_len(uint32_t p) const {
  const uint8_t k = class_at(p);
  if (k & lex::CHAR_ID_CONT) return 1;
  if (!(k & lex::CHAR_NON_ASCII)) return 0;
  const lex::CodePoint c = lex::decode_utf8(src_, p);
  return is_xid_continue(c.value) ? c.len : 0;
}

uint32_t Lexer::ident_end(uint32_t p) const {
  while (uint32_t len = ident_continue_len(p)) p += len;
  return p;
}

uint32_t Lexer::digits_end(uint32_t p, uint8_t cls, bool* any) const {
  *any = false;
  // Underscores are consumed but do not set `any`, so `0x_` still counts as having no digits.
  for (; at(p) == '_' || (class_at(p) & cls); ++p) {
    if (at(p) != '_') *any = true;
  }
  return p;
}

// With a map, every call adds a new span id, even for a range already recorded. Call it once per
// span wanted, since the order of calls decides the numbering.
SpanId Lexer::span_of(uint32_t begin, uint32_t end) { return map_ ? map_->add(begin, end) : span_; }

ExpansionError Lexer::fail(uint32_t begin, uint32_t end, Diagnostic d) {
  // Guards against a reversed range by collapsing it to an empty one at `begin`.
  return error_at(span_of(begin, end < begin ? begin : end), d);
}

ExpansionError Lexer::fail(uint32_t begin, uint32_t end, Diagnostic d, const std::string& detail) {
  return error_at(span_of(begin, end < begin ? begin : end), d, detail);
}

Result<TokenStream> Lexer::run() {
  // Must come first: offsets are 32-bit from here on. No offset can describe the failure, so the
  // caller's span is used.
  if (src_.size() >= UINT32_MAX) return error_at(span_, TOO_LARGE);
  const size_t bad = first_invalid_utf8(src_);
  if (bad < src_.size()) {
    const uint32_t at = static_cast<uint32_t>(bad);
    return fail(at, at + 1, BAD_UTF8);
  }
  if (src_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a byte order mark
  // Comes after the byte order mark is passed, because the `#!` is looked for exactly at this
  // offset.
  pos_ = after_shebang(pos_);
  out_.reserve(size() / 3 + 8, size() + 8);
  while (pos_ < size()) {
    MARROW_RETURN_IF_ERROR(token());
  }
  // Groups still open at the end are reported at the innermost opener, whose span was already
  // recorded.
  if (!groups_.empty()) return error_at(groups_.back().open, UNCLOSED);
  return std::move(out_);
}

// One token, comment or white-space character at pos_.
Status Lexer::token() {
  const uint32_t p = pos_;
  const char c = src_[p];
  const uint8_t k = class_at(p);
  if (k & lex::CHAR_SPACE) {
    ++pos_;
    return {};
  }
  // Tested ahead of punctuation, since `/` on its own is an operator.
  if (c == '/' && (at(p + 1) == '/' || at(p + 1) == '*')) return comment();
  if (k & lex::CHAR_DELIM) {
    if (c == '(' || c == '[' || c == '{') {
      open_group();
      return {};
    }
    return close_group();
  }
  if (k & lex::CHAR_DIGIT) return number();
  switch (c) {
    case '\'':
      return lifetime_or_char();
    case '"':
      return double_quoted(p, p + 1, UNTERMINATED_STR);
    case 'r':
      // `r#` begins both raw identifiers and raw strings. An identifier start after the `#`
      // decides for the former, so `r#type` goes to `raw_ident()` while `r#"a"#` and `r##"a"##` go
      // on to `raw_string()`.
      if (at(p + 1) == '#' && ident_start_len(p + 2)) return raw_ident();
      if (at(p + 1) == '#' || at(p + 1) == '"') return raw_string(p, p + 1);
      // A plain word such as `row` leaves the switch here and is read as an identifier below; the
      // `b` and `c` cases do the same.
      break;
    case 'b':
      if (at(p + 1) == '\'') return single_quoted(p, p + 2, UNTERMINATED_BYTE);
      if (at(p + 1) == '"') return double_quoted(p, p + 2, UNTERMINATED_BYTE_STR);
      if (at(p + 1) == 'r' && (at(p + 2) == '"' || at(p + 2) == '#')) return raw_string(p, p + 2);
      break;
    case 'c':
      if (at(p + 1) == '"') return double_quoted(p, p + 2, UNTERMINATED_C_STR);
      if (at(p + 1) == 'r' && (at(p + 2) == '"' || at(p + 2) == '#')) return raw_string(p, p + 2);
      break;
    default:
      break;
  }
  if (k & lex::CHAR_ID_START) return ident();
  if (k & lex::CHAR_PUNCT) {
    punct();
    return {};
  }
  if (k & lex::CHAR_NON_ASCII) {
    const lex::CodePoint cp = lex::decode_utf8(src_, p);
    if (is_unicode_space(cp.value)) {
      pos_ += cp.len;
      return {};
    }
    if (is_xid_start(cp.value)) return ident();
    return unknown_token(p, cp.len);
  }
  return unknown_token(p, 1);
}

ExpansionError Lexer::unknown_token(uint32_t p, uint32_t len) {
  std::string message;
  const unsigned char c = static_cast<unsigned char>(src_[p]);
  if (c < 0x20 || c == 0x7F) {
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    message += "\\u{";
    if (c >= 0x10) message += HEX_DIGITS[c >> 4];
    message += HEX_DIGITS[c & 15];
    message += '}';
  } else {
    message += src_.substr(p, len);
  }
  return fail(p, p + len, UNKNOWN_TOKEN, message);
}

uint32_t Lexer::block_comment_end(uint32_t p) const {
  uint32_t depth = 1;
  for (p += 2; p < size();) {
    if (src_[p] == '/' && at(p + 1) == '*') {
      ++depth;
      p += 2;
    } else if (src_[p] == '*' && at(p + 1) == '/') {
      p += 2;
      if (--depth == 0) return p;
    } else {
      ++p;
    }
  }
  return 0;
}

uint32_t Lexer::line_end(uint32_t p) const {
  const size_t nl = src_.find('\n', p);
  return nl == std::string_view::npos ? size() : static_cast<uint32_t>(nl);
}

// A first line `#!...` is a shebang, skipped, unless what follows the `#!`
// (past white space and plain comments) is `[`: then it is an attribute.
uint32_t Lexer::after_shebang(uint32_t p) const {
  if (src_.substr(p, 2) != "#!") return p;
  uint32_t q = p + 2;
  while (q < size()) {
    if (class_at(q) & lex::CHAR_SPACE) {
      ++q;
    } else if ((class_at(q) & lex::CHAR_NON_ASCII) &&
               is_unicode_space(lex::decode_utf8(src_, q).value)) {
      q += lex::decode_utf8(src_, q).len;
    } else if (at(q) == '/' && at(q + 1) == '/' && !is_line_doc(q)) {
      q = line_end(q);
    } else if (at(q) == '/' && at(q + 1) == '*' && !is_block_doc(q)) {
      const uint32_t e = block_comment_end(q);
      // An unterminated comment runs to the end of the text, where no `[` can be found, so the
      // first line is still skipped.
      q = e ? e : size();
    } else {
      break;
    }
  }
  // `#! [allow(x)]` returns `p` and is lexed as an attribute, while `#!/bin/sh` returns the offset
  // of its line feed, which `token()` then skips as white space.
  return at(q) == '[' ? p : line_end(p);
}

// `//...` or `/*...*/` at pos_; doc comments become attributes.
Status Lexer::comment() {
  const uint32_t b = pos_;
  const bool inner = at(b + 2) == '!';
  if (at(b + 1) == '/') {
    uint32_t e = line_end(b);
    pos_ = e;
    if (is_line_doc(b)) {
      // Leaves out the CR of a CRLF line break. The length test keeps `e` from dropping below `b +
      // 3`, which would make the content length wrap around.
      if (e > b + 3 && src_[e - 1] == '\r') --e;
      push_doc(b, e, src_.substr(b + 3, e - (b + 3)), inner);
    }
    return {};
  }
  const bool doc = is_block_doc(b);
  const uint32_t e = block_comment_end(b);
  if (e == 0) return fail(b, size(), doc ? UNTERMINATED_DOC : UNTERMINATED_COMMENT);
  pos_ = e;
  if (doc) push_doc(b, e, src_.substr(b + 3, e - 2 - (b + 3)), inner);
  return {};
}

// `#[doc = "..."]` (`#![doc = "..."]` when inner), all with the comment's span.
void Lexer::push_doc(uint32_t begin, uint32_t end, std::string_view content, bool inner) {
  // One span id is shared by the whole attribute, so an error on any of its tokens points at the
  // comment.
  const SpanId s = span_of(begin, end);
  out_.push_punct('#', false, s);
  if (inner) out_.push_punct('!', false, s);
  // This bracket is closed below in the same method, so it does not go on `groups_`.
  out_.open(Delimiter::Bracket, s);
  out_.push_ident("doc", s);
  out_.push_punct('=', false, s);
  // The content keeps its leading space: `/// hi` gives the string " hi".
  out_.push_literal(make_string_literal(without_cr(content)), s);
  out_.close();
}

void Lexer::open_group() {
  const uint32_t p = pos_++;
  // The whole and closing spans are completed when the group closes.
  const SpanId whole = span_of(p, p + 1);
  const SpanId open = span_of(p, p + 1);
  const SpanId close = span_of(p, p + 1);
  groups_.push_back(OpenGroup{closing_of(src_[p]), p, whole, open, close});
  out_.open(delimiter_of(src_[p]), whole, open, close);
}

Status Lexer::close_group() {
  const uint32_t p = pos_;
  const char c = src_[p];
  if (groups_.empty()) return fail(p, p + 1, UNEXPECTED_CLOSE, std::string(1, c));
  // The closer must match the innermost open group: in `(a]` the top entry expects `)`, so the
  // error falls on `]`.
  const OpenGroup g = groups_.back();
  if (g.close != c) return fail(p, p + 1, MISMATCHED_CLOSE, std::string(1, c));
  if (map_) {
    // For `(a)` at offset 4 the whole span becomes [4, 7) and the closing one [6, 7). The ids stay
    // the same, so tokens already holding them see the new ranges.
    map_->set_range(g.whole, g.begin, p + 1);
    map_->set_range(g.close_span, p, p + 1);
  }
  groups_.pop_back();
  out_.close();
  ++pos_;
  return {};
}

// An identifier; one followed at once by `#`, `"` or `'` is a reserved prefix.
Status Lexer::ident() {
  const uint32_t b = pos_;
  const uint32_t e = ident_end(b + ident_start_len(b));
  const char next = at(e);
  // The prefixes Rust defines, as in `b"` or `r#"`, were taken by `token()` before this point, so
  // a word arriving here with such a follower is an unknown one.
  if (next == '#' || next == '"' || next == '\'') {
    return unknown_prefix(b, e);
  }
  out_.push_ident(src_.substr(b, e - b), span_of(b, e));
  pos_ = e;
  return {};
}

// `r#name`: one identifier whose text keeps the `r#`.
Status Lexer::raw_ident() {
  const uint32_t b = pos_;
  const uint32_t e = ident_end(b + 2 + ident_start_len(b + 2));
  const std::string_view word = src_.substr(b + 2, e - b - 2);
  // The test sees the word without its `r#`, and the message names that bare word.
  if (!lex::can_be_raw(word)) {
    return fail(b, e, NOT_RAW_IDENT, std::string(word));
  }
  out_.push_ident(src_.substr(b, e - b), span_of(b, e));
  pos_ = e;
  return {};
}

// At `'`: a lifetime or label (`'` joined to an identifier), or a character
// literal. Follows rustc: `'ab'` is a (bad) character literal, `'ab` a
// lifetime.
Status Lexer::lifetime_or_char() {
  const uint32_t b = pos_;
  const uint32_t p = b + 1;
  // Must precede the decoding below, which needs a character at `p`.
  if (p >= size()) return fail(b, p, UNTERMINATED_CHAR);
  const uint32_t first_len = lex::decode_utf8(src_, p).len;
  const bool starts_with_digit = (class_at(p) & lex::CHAR_DIGIT) != 0;
  // One character followed by a quote is a character literal even if it could start a lifetime, as
  // in `'a'`. Text that starts neither an identifier nor a number, such as the backslash of
  // `'\n'`, can't be a lifetime either.
  if (at(p + first_len) == '\'' || (!ident_start_len(p) && !starts_with_digit)) {
    return single_quoted(b, p, UNTERMINATED_CHAR);
  }
  uint32_t e;
  if (at(p) == 'r' && at(p + 1) == '#' && ident_start_len(p + 2)) {
    e = ident_end(p + 2 + ident_start_len(p + 2));
    const std::string_view word = src_.substr(p + 2, e - p - 2);
    // A closing quote makes this a character literal, so it is looked for before the word is
    // judged as a raw lifetime.
    if (at(e) == '\'') return finish_literal(b, e + 1);
    if (!lex::can_be_raw(word)) {
      return fail(b, e, NOT_RAW_LIFETIME, std::string(word));
    }
  } else {
    e = ident_end(p + first_len);
    if (at(e) == '\'') return finish_literal(b, e + 1);
    // `'1'` was already taken as a character literal above; `'1a` ends up here.
    if (starts_with_digit) return fail(b, e, LIFETIME_NUMBER);
    if (at(e) == '#') return unknown_prefix(b, e);
  }
  // A lifetime is two tokens, a joint `'` and an identifier, each with its own span. For `'r#a`
  // the identifier keeps its `r#`.
  out_.push_punct('\'', true, span_of(b, p));
  out_.push_ident(src_.substr(p, e - p), span_of(p, e));
  pos_ = e;
  return {};
}

// A number, following rustc's lexer: `1..2` and `1.foo` end the number at the
// `.`, `1.` and `0.1` are floats. Malformed digits are judged afterwards.
Status Lexer::number() {
  const uint32_t b = pos_;
  uint32_t p = b + 1;
  bool any = false;
  if (src_[b] == '0' && (at(p) == 'b' || at(p) == 'o' || at(p) == 'x')) {
    // Hexadecimal digits include `e`, so `0x1e3` is one run of digits. Binary and octal accept any
    // decimal digit here, which keeps `0b12` in one piece for `literal_error()` to judge.
    p = digits_end(p + 1, at(p) == 'x' ? lex::CHAR_HEX : lex::CHAR_DIGIT, &any);
    // With no digits after the base there is no search for a fraction or exponent.
    if (!any) return finish_literal(b, p);
  } else {
    p = digits_end(p, lex::CHAR_DIGIT, &any);
  }
  // Takes the offset of the `e` and returns the end of the exponent, after an optional sign.
  const auto exponent = [&](uint32_t q) {
    ++q;
    if (at(q) == '+' || at(q) == '-') ++q;
    return digits_end(q, lex::CHAR_DIGIT, &any);
  };
  // For `1.5e3` the dot at 1 is followed by a digit, the fraction ends at 3 and the exponent at 5.
  // In `1..2` and `1.foo` the dot is left for `punct()`.
  if (at(p) == '.' && at(p + 1) != '.' && !ident_start_len(p + 1)) {
    ++p;
    if (class_at(p) & lex::CHAR_DIGIT) {
      p = digits_end(p, lex::CHAR_DIGIT, &any);
      if (at(p) == 'e' || at(p) == 'E') p = exponent(p);
    }
  } else if (at(p) == 'e' || at(p) == 'E') {
    p = exponent(p);
  }
  return finish_literal(b, p);
}

// `'...'` or `b'...'`: the body starts at `body`.
Status Lexer::single_quoted(uint32_t begin, uint32_t body, Diagnostic unterminated) {
  uint32_t p = body;
  // Tries exactly one unescaped character first. That accepts `'/'` and `'''`, which the loop
  // below would end too early.
  if (p < size() && src_[p] != '\\') {
    const uint32_t len = lex::decode_utf8(src_, p).len;
    if (at(p + len) == '\'') return finish_literal(begin, p + len + 1);
  }
  for (;;) {
    if (p >= size()) return fail(begin, size(), unterminated);
    const char c = src_[p];
    if (c == '\'') return finish_literal(begin, p + 1);
    // A slash or a line feed ends the search, unless the line feed is directly followed by a
    // quote, so a stray quote does not swallow the following lines.
    if (c == '/' || (c == '\n' && at(p + 1) != '\'')) return fail(begin, p, unterminated);
    // A backslash takes the next byte with it: in `'\''` the scan goes from 1 to 3 and finds the
    // real closing quote. The step may pass the end, hence the `>=` test above.
    p += c == '\\' ? 2 : 1;
  }
}

// `"..."`, `b"..."` or `c"..."`: the body starts at `body`.
Status Lexer::double_quoted(uint32_t begin, uint32_t body, Diagnostic unterminated) {
  for (uint32_t p = body; p < size(); ++p) {
    if (src_[p] == '"') return finish_literal(begin, p + 1);
    // Steps over the escaped byte, so the `\"` in `"a\"b"` does not close the string.
    if (src_[p] == '\\') ++p;
  }
  return fail(begin, size(), unterminated);
}

// `r#"..."#` and its byte and C forms: the `#`s start at `hashes`.
Status Lexer::raw_string(uint32_t begin, uint32_t hashes) {
  uint32_t p = hashes;
  while (at(p) == '#') ++p;
  const uint32_t count = p - hashes;
  if (at(p) != '"') {
    // At the end of the text there is no character to mark, so the error range is empty.
    const uint32_t len = p < size() ? lex::decode_utf8(src_, p).len : 0;
    return fail(p, p + len, RAW_DELIMITER);
  }
  if (count > 255) return fail(begin, p, TOO_MANY_HASHES);
  for (++p;;) {
    const size_t quote = src_.find('"', p);
    if (quote == std::string_view::npos) return fail(begin, size(), UNTERMINATED_RAW);
    const uint32_t q = static_cast<uint32_t>(quote);
    uint32_t h = 0;
    while (h < count && at(q + 1 + h) == '#') ++h;
    // The closer is a quote followed by as many `#` as the opener had. In `r##"a"#b"##` the quote
    // at 5 has one `#` and is passed over; the one at 8 has two, so the literal ends at 8 + 1 + 2
    // = 11. Backslashes play no part.
    if (h == count) return finish_literal(begin, q + 1 + count);
    p = q + 1;
  }
}

// A literal ending at `end`, before its suffix: takes the suffix, checks
// escapes and digits, and pushes the literal.
Status Lexer::finish_literal(uint32_t begin, uint32_t end) {
  // In `1u8` the end moves from 1 to 3, and the suffix becomes part of the literal's text.
  if (uint32_t len = ident_start_len(end)) end = ident_end(end + len);
  const std::string_view text = src_.substr(begin, end - begin);
  // Checked before anything is pushed, so a malformed literal adds no token.
  if (Maybe<Diagnostic> problem = literal_error(text)) return fail(begin, end, *problem);
  out_.push_literal(text, span_of(begin, end));
  pos_ = end;
  return {};
}

// One punctuation character, joined to the next when that is punctuation too
// (not a comment, a lifetime or a character literal).
void Lexer::punct() {
  const uint32_t p = pos_++;
  const char next = at(p + 1);
  // The slash of a following comment is not an operator, so the `+` in `a+//x` is not joint, while
  // the `+` in `a+=b` is.
  const bool comment = next == '/' && (at(p + 2) == '/' || at(p + 2) == '*');
  const bool joint = (class_at(p + 1) & lex::CHAR_PUNCT) && !comment;
  out_.push_punct(src_[p], joint, span_of(p, p + 1));
}

}  // namespace

Result<lex::TokenStream> lex(std::string_view text, SourceMap* map, SpanId span) {
  return Lexer(text, map, span).run();
}

}  // namespace marrow::source
