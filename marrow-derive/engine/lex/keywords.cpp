// Keyword lookup: a hash table built at compile time from KEYWORDS, so a
// lookup is one hash, one probe most of the time and one comparison.
#include "lex/keywords.hpp"

#include <stddef.h>

namespace marrow::lex {

// The three kinds of rows below: a reserved word, a path-segment keyword, a
// keyword of the 2018 edition on.
namespace {
constexpr uint8_t KW_WORD = KW_RESERVED;
constexpr uint8_t KW_SEGMENT = KW_RESERVED | KW_PATH_SEGMENT | KW_NOT_RAW;
constexpr uint8_t KW_2018 = KW_RESERVED | KW_EDITION_2018;
}  // namespace

// In byte order.
constexpr Keyword KEYWORDS[KEYWORD_COUNT] = {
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

namespace {

constexpr uint32_t SLOTS = 128;  // a power of two, more than twice the keywords
constexpr uint8_t EMPTY = 0xff;

constexpr uint32_t hash(Str word) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char ch : word) {
    h ^= static_cast<uint8_t>(ch);
    h *= 16777619u;
  }
  return h;
}

struct Table {
  uint8_t slot[SLOTS];  // index into KEYWORDS, or EMPTY
};

constexpr Table build() {
  Table t{};
  for (uint32_t i = 0; i < SLOTS; ++i) t.slot[i] = EMPTY;
  for (size_t k = 0; k < count_of(KEYWORDS); ++k) {
    uint32_t i = hash(KEYWORDS[k].word) & (SLOTS - 1);
    while (t.slot[i] != EMPTY) i = (i + 1) & (SLOTS - 1);
    t.slot[i] = static_cast<uint8_t>(k);
  }
  return t;
}

constexpr Table TABLE = build();

// Byte order, unsigned, a prefix first: Str's own comparison is not constexpr.
constexpr bool sorts_before(Str a, Str b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

constexpr bool in_byte_order() {
  for (size_t k = 1; k < count_of(KEYWORDS); ++k) {
    if (!sorts_before(KEYWORDS[k - 1].word, KEYWORDS[k].word)) return false;
  }
  return true;
}
static_assert(in_byte_order(), "KEYWORDS is sorted and holds no word twice");
static_assert(count_of(KEYWORDS) * 2 < SLOTS, "the table stays sparse");

constexpr size_t LONGEST = 8;
constexpr bool none_longer() {
  for (const Keyword& k : KEYWORDS) {
    if (k.word.size() > LONGEST) return false;
  }
  return true;
}
static_assert(none_longer(), "no keyword is longer than LONGEST");

}  // namespace

uint8_t keyword_flags(Str word) {
  if (word.empty() || word.size() > LONGEST) return 0;
  for (uint32_t i = hash(word) & (SLOTS - 1);; i = (i + 1) & (SLOTS - 1)) {
    uint8_t k = TABLE.slot[i];
    if (k == EMPTY) return 0;
    if (KEYWORDS[k].word == word) return KEYWORDS[k].flags;
  }
}

}  // namespace marrow::lex
