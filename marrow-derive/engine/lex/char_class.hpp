// Character classes of source bytes: one 256-entry table, no <cctype>. The
// template tokenizer and the full lexer (source/) read the same table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace marrow::syntax::char_class {

constexpr uint8_t SPACE = 1;      // ASCII white space
constexpr uint8_t ID_START = 2;   // a-z A-Z _
constexpr uint8_t ID_CONT = 4;    // a-z A-Z _ 0-9
constexpr uint8_t DIGIT = 8;      // 0-9
constexpr uint8_t HEX = 16;       // 0-9 a-f A-F
constexpr uint8_t PUNCT = 32;     // a one-character punctuation token (not `'`)
constexpr uint8_t DELIM = 64;     // ( ) [ ] { }
constexpr uint8_t NON_ASCII = 128;

constexpr std::array<uint8_t, 256> make_table() {
  std::array<uint8_t, 256> t{};
  for (char c : {' ', '\t', '\n', '\r', '\v', '\f'}) t[static_cast<unsigned char>(c)] = SPACE;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = ID_START | ID_CONT;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = ID_START | ID_CONT;
  for (int c = 'a'; c <= 'f'; ++c) t[c] |= HEX;
  for (int c = 'A'; c <= 'F'; ++c) t[c] |= HEX;
  for (int c = '0'; c <= '9'; ++c) t[c] = ID_CONT | DIGIT | HEX;
  t['_'] = ID_START | ID_CONT;
  for (char c : std::string_view("=<>!~+-*/%^&|@.,;:#$?")) t[static_cast<unsigned char>(c)] = PUNCT;
  for (char c : std::string_view("()[]{}")) t[static_cast<unsigned char>(c)] = DELIM;
  for (int c = 0x80; c < 256; ++c) t[c] = NON_ASCII;
  return t;
}
inline constexpr std::array<uint8_t, 256> TABLE = make_table();

}  // namespace marrow::syntax::char_class
