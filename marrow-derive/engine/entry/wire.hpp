// The wire format between the host bridge (marrow-derive/src/, whose wire.rs
// holds the same codes) and the engine. All integers are little-endian.
//
// Input (bridge -> engine):
//   u32  span_count          number of entries in the bridge's span table (>= 1)
//   u8   flags               NO_PROVIDE, NO_STD, CORE_ERROR; other bits are rejected
//   records...
// Output (engine -> bridge): records only.
//
// Records, one per token; a group is an Open record, its contents, a Close:
//   0 Ident    u32 span, u32 len > 0, len bytes (UTF-8, `r#` prefix when raw)
//   1 Punct    u32 span, u8 char (one of =<>!~+-*/%^&|@.,;:#$?'), u8 joint (0 or 1)
//   2 Literal  u32 span, u32 len > 0, len bytes (the literal's source text)
//   3 Open     u8 delimiter (0 paren, 1 brace, 2 bracket, 3 none),
//              input: u32 whole, u32 open, u32 close; output: u32 span
//   4 Close
//   5 ResolvedIdent  (output only) u32 span, u32 resolution, u32 len > 0,
//              len bytes: an identifier located at `span` that resolves names
//              as `resolution` does (Span::resolved_at); `resolution` is a
//              table index without CALL_SITE_RESOLUTION
//
// Span ids index the bridge's table; 0 is the call site. The decoder rejects
// anything malformed (truncated records, unknown kinds or delimiters, span ids
// out of range, unbalanced groups) with an error, and never reads out of
// bounds.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "base/text.hpp"
#include "lex/error.hpp"
#include "lex/tokens.hpp"

namespace marrow::entry {

enum class RecordKind : uint8_t {
  Ident = 0,
  Punct = 1,
  Literal = 2,
  Open = 3,
  Close = 4,
  ResolvedIdent = 5
};
// A delimiter's code is its lex::Delimiter value.
static_assert(static_cast<uint8_t>(lex::Delimiter::Parenthesis) == 0 &&
              static_cast<uint8_t>(lex::Delimiter::Brace) == 1 &&
              static_cast<uint8_t>(lex::Delimiter::Bracket) == 2 &&
              static_cast<uint8_t>(lex::Delimiter::None) == 3);

// The characters of a Punct record: those proc_macro accepts as a Punct.
inline constexpr Str PUNCT_CHARS = "=<>!~+-*/%^&|@.,;:#$?'";

// Bytes of the input header: the span count and the flags.
inline constexpr size_t INPUT_HEADER = 5;
// Input flag: the compiler has no `std::error::Request` (a stable toolchain),
// so an expansion cannot provide a backtrace.
inline constexpr uint8_t NO_PROVIDE = 1;
// Input flag: the runtime crate is built without its `std` feature, so a
// backtrace (a std type) cannot be offered.
inline constexpr uint8_t NO_STD = 2;
// Input flag: a crate of the build is `#![no_std]`: the error trait is named
// `::core::error::Error` (the trait `std::error::Error` re-exports).
inline constexpr uint8_t CORE_ERROR = 4;
inline constexpr uint8_t KNOWN_FLAGS = NO_PROVIDE | NO_STD | CORE_ERROR;

struct Input {
  lex::TokenStream tokens;
  uint8_t flags = 0;
};

Result<Input> decode_input(const uint8_t* data, size_t len);
// The tokens of decode_input.
Result<lex::TokenStream> decode(const uint8_t* data, size_t len);
// Appends the output records of `tokens` to `out`; false, with `out`
// unchanged, when the memory for them cannot be had.
[[nodiscard]] bool encode(const lex::TokenStream& tokens, Text& out);

}  // namespace marrow::entry
