// The parsing stage's messages. An error raised where the tokens run out
// blames the enclosing delimiters and its text goes into END_OF_INPUT
// (TokenCursor::error applies the rule).
#pragma once

#include "base/diagnostic.hpp"

namespace marrow::parse {

// The hole takes the whole message of the error being raised: EXPECTED_COMMA_OR_GT with no token
// left reads "unexpected end of input, expected `,` or `>`".
inline constexpr Diagnostic END_OF_INPUT = diagnostic("unexpected end of input, {}");
// Has no hole, so it is a complete text. Raised through TokenCursor::error with no token left, it
// would gain the prefix as well and say the same thing twice.
inline constexpr Diagnostic UNEXPECTED_END = diagnostic("unexpected end of input");
// Given what was expected: "`>`", "string literal or `transparent`".
inline constexpr Diagnostic EXPECTED = diagnostic("expected {}");
// A type, a path or an expression nested beyond the parser's limits.
inline constexpr Diagnostic NESTING_TOO_DEEP =
    diagnostic("nesting too deep", ErrorKind::NestingTooDeep);
// Passes no ErrorKind, unlike NESTING_TOO_DEEP, so it gets the default kind of diagnostic().
inline constexpr Diagnostic UNSUPPORTED_EXPRESSION = diagnostic("unsupported expression");

// The messages from here on are fixed texts without a hole, so they go to TokenCursor::error
// without a detail. EXPECTED is for wording put together by the caller.
inline constexpr Diagnostic EXPECTED_IDENT = diagnostic("expected identifier");
// Raised by parse_lifetime, and by parse_for_binder for an entry that is neither a lifetime nor an
// identifier, such as the `3` in `for<3>`.
inline constexpr Diagnostic EXPECTED_LIFETIME = diagnostic("expected lifetime");
// For an entry of a `use<...>` capture list, which may be either of the two.
inline constexpr Diagnostic EXPECTED_LIFETIME_OR_IDENT =
    diagnostic("expected lifetime or identifier");
inline constexpr Diagnostic EXPECTED_TYPE = diagnostic("expected type");
// Also the answer to empty parentheses in a bound: `()` leaves the inner cursor at its end, so the
// message gets the end-of-input prefix and points at the parentheses.
inline constexpr Diagnostic EXPECTED_TRAIT_BOUND = diagnostic("expected trait bound");
inline constexpr Diagnostic EXPECTED_GENERIC_PARAM = diagnostic("expected generic parameter");
inline constexpr Diagnostic EXPECTED_GENERIC_ARG = diagnostic("expected generic argument");
inline constexpr Diagnostic EXPECTED_ARRAY_LENGTH = diagnostic("expected array length");
inline constexpr Diagnostic EXPECTED_EXPRESSION = diagnostic("expected expression");
// The attribute parser raises this for `#[path =]`, where nothing follows the `=`, so there it
// carries the end-of-input prefix.
inline constexpr Diagnostic EXPECTED_VALUE = diagnostic("expected value");
// parse_string_lit can fail in three ways, tested in this order: the next tree is no string
// literal (this message), the literal has a suffix, or its text yields no value.
inline constexpr Diagnostic EXPECTED_STRING_LITERAL = diagnostic("expected string literal");
inline constexpr Diagnostic EXPECTED_ITEM_KEYWORD =
    diagnostic("expected `struct`, `enum` or `union`");
inline constexpr Diagnostic EXPECTED_BODY = diagnostic("expected `{`, `(` or `;`");
inline constexpr Diagnostic EXPECTED_BRACE_OR_SEMI = diagnostic("expected `{` or `;`");
inline constexpr Diagnostic EXPECTED_BRACE = diagnostic("expected `{`");
inline constexpr Diagnostic EXPECTED_CLOSE_PAREN = diagnostic("expected `)`");
inline constexpr Diagnostic EXPECTED_COMMA_OR_PAREN = diagnostic("expected `,` or `)`");
// After a complete entry of a `for<...>` or `use<...>` list, when neither a separator nor the
// closing bracket comes next.
inline constexpr Diagnostic EXPECTED_COMMA_OR_GT = diagnostic("expected `,` or `>`");
inline constexpr Diagnostic EXPECTED_SEMI_OR_BRACKET = diagnostic("expected `;` or `]`");
inline constexpr Diagnostic EXPECTED_PAREN_OR_EQ = diagnostic("expected `(` or `=`");
inline constexpr Diagnostic EXPECTED_AS_OR_GT = diagnostic("expected `as` or `>`");
inline constexpr Diagnostic EXPECTED_CONST_OR_MUT = diagnostic("expected `const` or `mut`");
inline constexpr Diagnostic EXPECTED_PATH_SEP = diagnostic("expected `::`");
inline constexpr Diagnostic EXPECTED_COLON = diagnostic("expected `:`");
inline constexpr Diagnostic EXPECTED_GT = diagnostic("expected `>`");
inline constexpr Diagnostic EXPECTED_LT = diagnostic("expected `<`");
inline constexpr Diagnostic INVALID_STRING_LITERAL = diagnostic("invalid string literal");
inline constexpr Diagnostic STRING_LITERAL_SUFFIX =
    diagnostic("unexpected suffix on string literal");
// For tokens left over after a complete construct, such as the `x` in `#[path(a) x]`;
// TokenCursor::expect_end gives this text.
inline constexpr Diagnostic UNEXPECTED_TOKEN = diagnostic("unexpected token");

}  // namespace marrow::parse
