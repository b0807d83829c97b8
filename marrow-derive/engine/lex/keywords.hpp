// The language's keywords, in one table: which words are reserved, which of
// them can still be a path segment, which exist only from the 2018 edition,
// and which cannot be written as raw identifiers.
#pragma once

#include <stdint.h>

#include "base/str.hpp"

namespace marrow::lex {

enum KeywordFlag : uint8_t {
  // Strict and reserved keywords, and `_`: never an identifier.
  KW_RESERVED = 1,
  // `crate`, `self`, `Self`, `super`: reserved, yet a path segment.
  KW_PATH_SEGMENT = 2,
  // Keywords of the 2018 edition on: ordinary names in a 2015 crate.
  KW_EDITION_2018 = 4,
  // No raw identifier of it exists (`r#self` is not one).
  KW_NOT_RAW = 8,
};

struct Keyword {
  Str word;
  uint8_t flags;
};

// Every keyword, in byte order (keywords.cpp: each unit that included the
// table would evaluate its 52 rows).
inline constexpr size_t KEYWORD_COUNT = 52;
extern const Keyword KEYWORDS[KEYWORD_COUNT];

// The flags of `word` (exact text, so `r#if` has none); 0 for a non-keyword.
uint8_t keyword_flags(Str word);

inline bool is_reserved_word(Str word) { return (keyword_flags(word) & KW_RESERVED) != 0; }
// A word that can stand as a path segment: not reserved, or a path keyword.
inline bool is_path_segment_word(Str word) {
  uint8_t f = keyword_flags(word);
  return (f & KW_RESERVED) == 0 || (f & KW_PATH_SEGMENT) != 0;
}
inline bool can_be_raw(Str word) { return (keyword_flags(word) & KW_NOT_RAW) == 0; }

}  // namespace marrow::lex
