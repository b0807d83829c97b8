// Literal tokens: what kind a literal's source text is, the value of string
// literals, integer literals as field indexes, and new string literals.
#pragma once

#include <stdint.h>

#include "base/diagnostic.hpp"
#include "base/maybe.hpp"
#include "base/text.hpp"

namespace marrow::lex {

enum class LiteralKind : uint8_t {
  Str,      // "..."   r"..." r#"..."#
  ByteStr,  // b"..."  br"..."
  CStr,     // c"..."  cr"..."
  Char,     // 'a'
  Byte,     // b'a'
  Int,      // 1  0x1f  1_000u8
  Float,    // 1.0  1e3  1f32
  Invalid,
};

// Classifies a literal by its source text (suffix included).
LiteralKind literal_kind(Str text);

// Why `text`, the source text of one literal token, is not a well-formed
// literal: an escape its kind does not allow, a character literal holding
// more or less than one character, a number without digits or with a digit
// its base lacks... Nothing when it is well formed. The full lexer (source/)
// rejects such literals; suffixes are not judged. It lives here because it is
// the same walk over the text as string_value() and split_int_literal().
Maybe<Diagnostic> literal_error(Str text);

// The value of a string literal ("...", r"...", r#"..."#), escapes resolved.
// None for any other literal, for a literal with a suffix, or for a malformed
// escape.
Maybe<Text> string_value(Str text);

// The source text of an ordinary string literal whose value is `value`, with
// `"`, `\` and control characters escaped.
Text make_string_literal(Str value);

// An integer literal split into its digits (underscores removed, base prefix
// kept out) and its suffix.
struct IntLiteral {
  Text digits;
  unsigned base = 10;
  Str suffix;
};
Maybe<IntLiteral> split_int_literal(Str text);

// A string of digits of `base` (up to 16; no sign, no underscores, no prefix)
// as a u32; none when empty, not all digits of the base, or too large.
Maybe<uint32_t> parse_u32(Str digits, unsigned base = 10);

}  // namespace marrow::lex
