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

// The three kinds of rows below: a reserved word, a path-segment keyword, a
// keyword of the 2018 edition on.
inline constexpr uint8_t KW_WORD = KW_RESERVED;
inline constexpr uint8_t KW_SEGMENT = KW_RESERVED | KW_PATH_SEGMENT | KW_NOT_RAW;
inline constexpr uint8_t KW_2018 = KW_RESERVED | KW_EDITION_2018;

// In byte order.
inline constexpr Keyword KEYWORDS[] = {
    {"Self", KW_SEGMENT},  {"_", KW_RESERVED | KW_NOT_RAW},
    {"abstract", KW_WORD}, {"as", KW_WORD},
    {"async", KW_2018},    {"await", KW_2018},
    {"become", KW_WORD},   {"box", KW_WORD},
    {"break", KW_WORD},    {"const", KW_WORD},
    {"continue", KW_WORD}, {"crate", KW_SEGMENT},
    {"do", KW_WORD},       {"dyn", KW_2018},
    {"else", KW_WORD},     {"enum", KW_WORD},
    {"extern", KW_WORD},   {"false", KW_WORD},
    {"final", KW_WORD},    {"fn", KW_WORD},
    {"for", KW_WORD},      {"if", KW_WORD},
    {"impl", KW_WORD},     {"in", KW_WORD},
    {"let", KW_WORD},      {"loop", KW_WORD},
    {"macro", KW_WORD},    {"match", KW_WORD},
    {"mod", KW_WORD},      {"move", KW_WORD},
    {"mut", KW_WORD},      {"override", KW_WORD},
    {"priv", KW_WORD},     {"pub", KW_WORD},
    {"ref", KW_WORD},      {"return", KW_WORD},
    {"self", KW_SEGMENT},  {"static", KW_WORD},
    {"struct", KW_WORD},   {"super", KW_SEGMENT},
    {"trait", KW_WORD},    {"true", KW_WORD},
    {"try", KW_2018},      {"type", KW_WORD},
    {"typeof", KW_WORD},   {"unsafe", KW_WORD},
    {"unsized", KW_WORD},  {"use", KW_WORD},
    {"virtual", KW_WORD},  {"where", KW_WORD},
    {"while", KW_WORD},    {"yield", KW_WORD},
};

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
