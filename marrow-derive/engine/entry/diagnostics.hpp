// The entry's messages. A malformed input is a bug in the bridge, not in the
// user's code: MALFORMED_INPUT holds one of the reasons below and
// " at byte N".
#pragma once

#include "base/diagnostic.hpp"

namespace marrow::entry {

inline constexpr Diagnostic MALFORMED_INPUT = diagnostic("malformed token input: {}");
inline constexpr Diagnostic OUTPUT_TOO_LARGE = diagnostic("output too large");
// The memory for the decoded input or for the output records cannot be had.
inline constexpr Diagnostic OUT_OF_MEMORY = diagnostic("out of memory");

// ---- reasons ----
inline constexpr Diagnostic MISSING_SPAN_COUNT = diagnostic("missing span count");
inline constexpr Diagnostic EMPTY_SPAN_TABLE = diagnostic("empty span table");
inline constexpr Diagnostic MISSING_FLAGS = diagnostic("missing flags");
inline constexpr Diagnostic UNKNOWN_FLAGS = diagnostic("unknown flags");
inline constexpr Diagnostic INPUT_TOO_LARGE = diagnostic("input too large");
inline constexpr Diagnostic TRUNCATED_RECORD = diagnostic("truncated record");
inline constexpr Diagnostic SPAN_OUT_OF_RANGE = diagnostic("span id out of range");
inline constexpr Diagnostic EMPTY_IDENT = diagnostic("empty identifier");
inline constexpr Diagnostic EMPTY_LITERAL = diagnostic("empty literal");
inline constexpr Diagnostic BAD_PUNCT = diagnostic("bad punctuation character");
inline constexpr Diagnostic BAD_SPACING = diagnostic("bad spacing flag");
inline constexpr Diagnostic BAD_DELIMITER = diagnostic("bad delimiter");
inline constexpr Diagnostic UNBALANCED_CLOSE = diagnostic("unbalanced group close");
inline constexpr Diagnostic UNCLOSED_GROUP = diagnostic("unclosed group");
inline constexpr Diagnostic UNKNOWN_RECORD = diagnostic("unknown record kind");

}  // namespace marrow::entry
