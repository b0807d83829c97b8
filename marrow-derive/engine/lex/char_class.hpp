// Characters of source text: one 256-entry class table (no <cctype>), the
// value of a digit, and the one UTF-8 decoder. The template tokenizer, the
// literal reader, the format-string reader and the full lexer (source/) all
// read text through these.
#pragma once

#include <stdint.h>

#include "base/array.hpp"
#include "base/str.hpp"

namespace marrow::lex {

constexpr uint8_t CHAR_SPACE = 1;     // ASCII white space
constexpr uint8_t CHAR_ID_START = 2;  // a-z A-Z _
constexpr uint8_t CHAR_ID_CONT = 4;   // a-z A-Z _ 0-9
constexpr uint8_t CHAR_DIGIT = 8;     // 0-9
constexpr uint8_t CHAR_HEX = 16;      // 0-9 a-f A-F
constexpr uint8_t CHAR_PUNCT = 32;    // a one-character punctuation token (not `'`)
constexpr uint8_t CHAR_DELIM = 64;    // ( ) [ ] { }
constexpr uint8_t CHAR_NON_ASCII = 128;

// The classes of every byte, built at compile time in char_class.cpp: built
// here, the table cost every unit that reads it 8 M instructions of clang++
// -O0's constant evaluation.
extern const Array<uint8_t, 256> CHAR_CLASSES;

inline uint8_t char_class(char c) { return CHAR_CLASSES[static_cast<unsigned char>(c)]; }
inline bool is_char(char c, uint8_t classes) { return (char_class(c) & classes) != 0; }

// The value of a digit of any base up to 16 (0-9, a-f, A-F); -1 for any
// other character.
inline int digit_value(char c) {
  if (!is_char(c, CHAR_HEX)) return -1;
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// The code point at t[i] and its length in bytes; length 0 where no UTF-8
// sequence of its lead byte's length stands there. It does not judge what it
// decodes (an overlong form, a surrogate): the full lexer checks its text.
struct CodePoint {
  uint32_t value;
  uint32_t len;
};
inline CodePoint decode_utf8(Str t, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(t[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return {c, 1};
  const uint32_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (len == 0 || i + len > t.size()) return {0, 0};
  uint32_t v = c & (0x3F >> (len - 1));
  for (uint32_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return {0, 0};
    v = (v << 6) | (b(i + k) & 0x3F);
  }
  return {v, len};
}

}  // namespace marrow::lex
