// The language's keywords, in one table: which words are reserved, which of
// them can still be a path segment, which exist only from the 2018 edition,
// and which cannot be written as raw identifiers.
#pragma once

#include <cstdint>
#include <string_view>

namespace marrow::syntax {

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

namespace keyword_table {
inline constexpr uint8_t R = KW_RESERVED;
inline constexpr uint8_t P = KW_RESERVED | KW_PATH_SEGMENT | KW_NOT_RAW;
inline constexpr uint8_t E = KW_RESERVED | KW_EDITION_2018;
}  // namespace keyword_table

// In byte order.
inline constexpr Keyword KEYWORDS[] = {
    {"Self", keyword_table::P},     {"_", KW_RESERVED | KW_NOT_RAW},
    {"abstract", keyword_table::R}, {"as", keyword_table::R},
    {"async", keyword_table::E},    {"await", keyword_table::E},
    {"become", keyword_table::R},   {"box", keyword_table::R},
    {"break", keyword_table::R},    {"const", keyword_table::R},
    {"continue", keyword_table::R}, {"crate", keyword_table::P},
    {"do", keyword_table::R},       {"dyn", keyword_table::E},
    {"else", keyword_table::R},     {"enum", keyword_table::R},
    {"extern", keyword_table::R},   {"false", keyword_table::R},
    {"final", keyword_table::R},    {"fn", keyword_table::R},
    {"for", keyword_table::R},      {"if", keyword_table::R},
    {"impl", keyword_table::R},     {"in", keyword_table::R},
    {"let", keyword_table::R},      {"loop", keyword_table::R},
    {"macro", keyword_table::R},    {"match", keyword_table::R},
    {"mod", keyword_table::R},      {"move", keyword_table::R},
    {"mut", keyword_table::R},      {"override", keyword_table::R},
    {"priv", keyword_table::R},     {"pub", keyword_table::R},
    {"ref", keyword_table::R},      {"return", keyword_table::R},
    {"self", keyword_table::P},     {"static", keyword_table::R},
    {"struct", keyword_table::R},   {"super", keyword_table::P},
    {"trait", keyword_table::R},    {"true", keyword_table::R},
    {"try", keyword_table::E},      {"type", keyword_table::R},
    {"typeof", keyword_table::R},   {"unsafe", keyword_table::R},
    {"unsized", keyword_table::R},  {"use", keyword_table::R},
    {"virtual", keyword_table::R},  {"where", keyword_table::R},
    {"while", keyword_table::R},    {"yield", keyword_table::R},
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

}  // namespace marrow::syntax
