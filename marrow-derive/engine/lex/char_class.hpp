// Character classes of source bytes: one 256-entry table, no <cctype>. The
// template tokenizer and the full lexer (source/) read the same table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace marrow::lex {

constexpr uint8_t CHAR_SPACE = 1;      // ASCII white space
constexpr uint8_t CHAR_ID_START = 2;   // a-z A-Z _
constexpr uint8_t CHAR_ID_CONT = 4;    // a-z A-Z _ 0-9
constexpr uint8_t CHAR_DIGIT = 8;      // 0-9
constexpr uint8_t CHAR_HEX = 16;       // 0-9 a-f A-F
constexpr uint8_t CHAR_PUNCT = 32;     // a one-character punctuation token (not `'`)
constexpr uint8_t CHAR_DELIM = 64;     // ( ) [ ] { }
constexpr uint8_t CHAR_NON_ASCII = 128;

constexpr std::array<uint8_t, 256> make_char_classes() {
  std::array<uint8_t, 256> t{};
  for (char c : {' ', '\t', '\n', '\r', '\v', '\f'}) t[static_cast<unsigned char>(c)] = CHAR_SPACE;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = CHAR_ID_START | CHAR_ID_CONT;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = CHAR_ID_START | CHAR_ID_CONT;
  for (int c = 'a'; c <= 'f'; ++c) t[c] |= CHAR_HEX;
  for (int c = 'A'; c <= 'F'; ++c) t[c] |= CHAR_HEX;
  for (int c = '0'; c <= '9'; ++c) t[c] = CHAR_ID_CONT | CHAR_DIGIT | CHAR_HEX;
  t['_'] = CHAR_ID_START | CHAR_ID_CONT;
  for (char c : std::string_view("=<>!~+-*/%^&|@.,;:#$?")) t[static_cast<unsigned char>(c)] = CHAR_PUNCT;
  for (char c : std::string_view("()[]{}")) t[static_cast<unsigned char>(c)] = CHAR_DELIM;
  for (int c = 0x80; c < 256; ++c) t[c] = CHAR_NON_ASCII;
  return t;
}
inline constexpr std::array<uint8_t, 256> CHAR_CLASSES = make_char_classes();

}  // namespace marrow::lex
