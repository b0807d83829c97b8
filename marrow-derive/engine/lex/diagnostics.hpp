// The lexing stage's messages: why a literal's text is malformed (for the
// full lexer and the wire decoder's checks), and why a template does not
// tokenize (a bug in the template, caught by its unit test).
#pragma once

#include "base/diagnostic.hpp"

namespace marrow::lex {

// ---- literals: the wording follows rustc's lexer ----
inline constexpr Diagnostic NOT_LITERAL = diagnostic("not a literal");
inline constexpr Diagnostic NO_DIGITS = diagnostic("no valid digits found for number");
inline constexpr Diagnostic BASE2_DIGIT = diagnostic("invalid digit for a base 2 literal");
inline constexpr Diagnostic BASE8_DIGIT = diagnostic("invalid digit for a base 8 literal");
inline constexpr Diagnostic EMPTY_EXPONENT = diagnostic("expected at least one digit in exponent");
// `0x1.5` is such a float; `0x1e3` is not, since `e` is a hex digit there.
inline constexpr Diagnostic HEX_FLOAT = diagnostic("hexadecimal float literal is not supported");
inline constexpr Diagnostic OCTAL_FLOAT = diagnostic("octal float literal is not supported");
inline constexpr Diagnostic BINARY_FLOAT = diagnostic("binary float literal is not supported");
inline constexpr Diagnostic UNKNOWN_ESCAPE = diagnostic("unknown character escape");
inline constexpr Diagnostic HEX_ESCAPE_SHORT = diagnostic("numeric character escape is too short");
inline constexpr Diagnostic HEX_ESCAPE_CHAR =
    diagnostic("invalid character in numeric character escape");
// In a string or character literal `\x7F` is the largest; byte and C strings take values up to
// `\xFF`.
inline constexpr Diagnostic HEX_ESCAPE_RANGE = diagnostic("out of range hex escape");
inline constexpr Diagnostic UNICODE_BRACE = diagnostic("incorrect unicode escape sequence");
inline constexpr Diagnostic UNICODE_EMPTY = diagnostic("empty unicode escape");
inline constexpr Diagnostic UNICODE_UNDERSCORE = diagnostic("invalid start of unicode escape: `_`");
inline constexpr Diagnostic UNICODE_CHAR = diagnostic("invalid character in unicode escape");
inline constexpr Diagnostic UNICODE_OVERLONG = diagnostic("overlong unicode escape");
inline constexpr Diagnostic UNICODE_UNTERMINATED = diagnostic("unterminated unicode escape");
// The digits are well formed but name no Unicode scalar value: a surrogate (D800 to DFFF) or
// anything above 10FFFF.
inline constexpr Diagnostic UNICODE_VALUE = diagnostic("invalid unicode character escape");
inline constexpr Diagnostic UNICODE_IN_BYTES = diagnostic("unicode escape in byte string");
inline constexpr Diagnostic NON_ASCII_BYTE =
    diagnostic("non-ASCII character in byte string literal");
inline constexpr Diagnostic NUL_IN_C_STR =
    diagnostic("null characters in C string literals are not supported");
inline constexpr Diagnostic MUST_ESCAPE = diagnostic("character constant must be escaped");
inline constexpr Diagnostic EMPTY_CHAR = diagnostic("empty character literal");
// Code points count here, not what a reader sees: `e` followed by a combining accent is two.
inline constexpr Diagnostic LONG_CHAR =
    diagnostic("character literal may only contain one codepoint");
inline constexpr Diagnostic BARE_CR =
    diagnostic("bare CR not allowed in string, use `\\r` instead");
inline constexpr Diagnostic BAD_UTF8 = diagnostic("invalid UTF-8");
// A suffix that is `_` alone, as in `"a"_`; in `1_` the underscore belongs to the number.
inline constexpr Diagnostic UNDERSCORE_SUFFIX =
    diagnostic("underscore literal suffix is not allowed");

// ---- templates: the hole holds the text where lexing stopped ----
inline constexpr Diagnostic TEMPLATE_NOT_TEXT = diagnostic("not template text: {}");
// No space stands before the hole, so the text filled in has to bring its own separator;
// TEMPLATE_NOT_TEXT writes one itself.
inline constexpr Diagnostic TEMPLATE_COMMENT = diagnostic("a template holds no comments{}");
inline constexpr Diagnostic TEMPLATE_UNTERMINATED = diagnostic("unterminated literal{}");
// Rust reserves these forms as literal prefixes from edition 2021 on, so `a"b"` does not lex as an
// identifier and a string.
inline constexpr Diagnostic TEMPLATE_PREFIX =
    diagnostic("an identifier followed by `#`, `\"` or `'`: {}");
// Has no hole: an unclosed delimiter is certain only at the end of the text, where nothing is left
// to quote.
inline constexpr Diagnostic TEMPLATE_UNCLOSED = diagnostic("unclosed delimiter");
inline constexpr Diagnostic TEMPLATE_UNEXPECTED_CLOSE =
    diagnostic("unexpected closing delimiter{}");
// A group is open but of another kind, as in `(]`; the unexpected form fits a closer with no group
// open.
inline constexpr Diagnostic TEMPLATE_MISMATCHED_CLOSE =
    diagnostic("mismatched closing delimiter{}");

}  // namespace marrow::lex
