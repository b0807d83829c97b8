// What every reply of the C entry must be, whatever the input: the fuzz
// targets stop (and libFuzzer keeps the input) when one is not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "entry/wire.hpp"
#include "lex/tokens.hpp"

namespace marrow::fuzz {

[[noreturn]] inline void fail(const char* what, size_t at) {
  std::fprintf(stderr, "bad reply: %s at byte %zu\n", what, at);
  std::abort();
}

inline uint32_t u32_at(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Output records (engine/entry/wire.hpp) that the bridge can rebuild: known kinds,
// no record cut short, non-empty texts, punctuation that proc_macro accepts,
// balanced groups, and span ids (less their resolution bit; a resolved
// identifier's resolution without one) inside the input's table of
// `span_count` entries.
inline void check_output_records(const uint8_t* p, size_t n, uint32_t span_count) {
  auto check_span = [&](size_t at) {
    if (location_of(SpanId{u32_at(p + at)}).v >= span_count) fail("span id", at);
  };
  size_t at = 0;
  size_t depth = 0;
  while (at < n) {
    switch (static_cast<entry::RecordKind>(p[at])) {
      case entry::RecordKind::Ident:
      case entry::RecordKind::Literal: {
        if (n - at < 9) fail("short text record", at);
        check_span(at + 1);
        const uint32_t len = u32_at(p + at + 5);
        if (len == 0 || n - at - 9 < len) fail("text length", at);
        at += 9 + len;
        break;
      }
      case entry::RecordKind::ResolvedIdent: {
        if (n - at < 13) fail("short resolved identifier record", at);
        check_span(at + 1);
        if (u32_at(p + at + 5) >= span_count) fail("resolution span id", at);
        const uint32_t len = u32_at(p + at + 9);
        if (len == 0 || n - at - 13 < len) fail("text length", at);
        at += 13 + len;
        break;
      }
      case entry::RecordKind::Punct:
        if (n - at < 7) fail("short punct record", at);
        check_span(at + 1);
        if (p[at + 5] == 0 ||
            entry::PUNCT_CHARS.find(static_cast<char>(p[at + 5])) == std::string_view::npos) {
          fail("punct char", at);
        }
        if (p[at + 6] > 1) fail("spacing", at);
        at += 7;
        break;
      case entry::RecordKind::Open:
        if (n - at < 6) fail("short open record", at);
        if (p[at + 1] > static_cast<uint8_t>(lex::Delimiter::None)) fail("delimiter", at);
        check_span(at + 2);
        ++depth;
        at += 6;
        break;
      case entry::RecordKind::Close:
        if (depth == 0) fail("unbalanced close", at);
        --depth;
        at += 1;
        break;
      default:
        fail("record kind", at);
    }
  }
  if (depth != 0) fail("unclosed group", at);
}

}  // namespace marrow::fuzz
