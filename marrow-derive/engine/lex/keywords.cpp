// Keyword lookup: a hash table built at compile time from KEYWORDS, so a
// lookup is one hash, one probe most of the time and one comparison.
#include "lex/keywords.hpp"

#include <stddef.h>

namespace marrow::lex {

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
