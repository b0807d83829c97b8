// The language's keywords, in one table: which words are reserved, which of
// them can still be a path segment, which exist only from the 2018 edition,
// and which cannot be written as raw identifiers.
#pragma once

#include <cstdint>
#include <string_view>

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
  std::string_view word;
  uint8_t flags;
};

inline constexpr uint8_t R = KW_RESERVED;
inline constexpr uint8_t P = KW_RESERVED | KW_PATH_SEGMENT | KW_NOT_RAW;
inline constexpr uint8_t E = KW_RESERVED | KW_EDITION_2018;

// In byte order.
inline constexpr Keyword KEYWORDS[] = {
    {"Self", P},     {"_", KW_RESERVED | KW_NOT_RAW},
    {"abstract", R}, {"as", R},
    {"async", E},    {"await", E},
    {"become", R},   {"box", R},
    {"break", R},    {"const", R},
    {"continue", R}, {"crate", P},
    {"do", R},       {"dyn", E},
    {"else", R},     {"enum", R},
    {"extern", R},   {"false", R},
    {"final", R},    {"fn", R},
    {"for", R},      {"if", R},
    {"impl", R},     {"in", R},
    {"let", R},      {"loop", R},
    {"macro", R},    {"match", R},
    {"mod", R},      {"move", R},
    {"mut", R},      {"override", R},
    {"priv", R},     {"pub", R},
    {"ref", R},      {"return", R},
    {"self", P},     {"static", R},
    {"struct", R},   {"super", P},
    {"trait", R},    {"true", R},
    {"try", E},      {"type", R},
    {"typeof", R},   {"unsafe", R},
    {"unsized", R},  {"use", R},
    {"virtual", R},  {"where", R},
    {"while", R},    {"yield", R},
};

// The flags of `word` (exact text, so `r#if` has none); 0 for a non-keyword.
uint8_t keyword_flags(std::string_view word);

inline bool is_reserved_word(std::string_view word) {
  return (keyword_flags(word) & KW_RESERVED) != 0;
}
inline bool is_path_keyword(std::string_view word) {
  return (keyword_flags(word) & KW_PATH_SEGMENT) != 0;
}
// A word that can stand as a path segment: not reserved, or a path keyword.
inline bool is_path_segment_word(std::string_view word) {
  uint8_t f = keyword_flags(word);
  return (f & KW_RESERVED) == 0 || (f & KW_PATH_SEGMENT) != 0;
}
inline bool can_be_raw(std::string_view word) { return (keyword_flags(word) & KW_NOT_RAW) == 0; }

}  // namespace marrow::lex
