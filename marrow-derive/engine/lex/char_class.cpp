/*
 * Builds the 256-entry class table at compile time, one entry per byte value. Class bits combine
 * by OR, so a single lookup can test several classes at once.
 */
#include "lex/char_class.hpp"

#include <initializer_list>

namespace marrow::lex {

namespace {

constexpr Array<uint8_t, 256> make_char_classes() {
  Array<uint8_t, 256> t{};
  for (char c : {' ', '\t', '\n', '\r', '\v', '\f'}) t[static_cast<unsigned char>(c)] = CHAR_SPACE;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = CHAR_ID_START | CHAR_ID_CONT;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = CHAR_ID_START | CHAR_ID_CONT;
  // ORs into the letter bits set above rather than replacing them: `b` ends as 2 | 4 | 16 = 22.
  for (int c = 'a'; c <= 'f'; ++c) t[c] |= CHAR_HEX;
  for (int c = 'A'; c <= 'F'; ++c) t[c] |= CHAR_HEX;
  for (int c = '0'; c <= '9'; ++c) t[c] = CHAR_ID_CONT | CHAR_DIGIT | CHAR_HEX;
  t['_'] = CHAR_ID_START | CHAR_ID_CONT;
  for (char c : Str("=<>!~+-*/%^&|@.,;:#$?")) t[static_cast<unsigned char>(c)] = CHAR_PUNCT;
  for (char c : Str("()[]{}")) t[static_cast<unsigned char>(c)] = CHAR_DELIM;
  for (int c = 0x80; c < 256; ++c) t[c] = CHAR_NON_ASCII;
  return t;
}

}  // namespace

// The header's extern declaration gives this external linkage; constexpr alone would make it
// internal.
constexpr Array<uint8_t, 256> CHAR_CLASSES = make_char_classes();

}  // namespace marrow::lex
