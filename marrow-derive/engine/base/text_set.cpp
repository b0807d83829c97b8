/*
 * Probing starts at the text's hash and steps forward to its slot or a free position. insert grows
 * the table before probing, since growing moves the positions.
 */
#include "base/text_set.hpp"

namespace marrow {
namespace {

// FNV-1a, 32 bits.
uint32_t hash_of(Str text) {
  uint32_t h = 2166136261u;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

uint32_t TextSet::position_of(Str text) const {
  // The mask replaces a modulo because the size is a power of two: 16, then doubled.
  const uint32_t mask = static_cast<uint32_t>(table_.size()) - 1;
  uint32_t at = hash_of(text) & mask;
  while (table_[at] != NO_SLOT && texts_[table_[at]] != text) at = (at + 1) & mask;
  return at;
}

void TextSet::grow() {
  const size_t positions = table_.empty() ? 16 : 2 * table_.size();
  table_.assign(positions, NO_SLOT);
  for (uint32_t slot = 0; slot < size(); ++slot) table_[position_of(texts_[slot])] = slot;
}

TextSet::Inserted TextSet::insert(Str text) {
  // At most half full, so that probe runs stay short.
  if (2 * (texts_.size() + 1) > table_.size()) grow();
  const uint32_t at = position_of(text);
  if (table_[at] != NO_SLOT) return {table_[at], false};
  const uint32_t slot = size();
  texts_.emplace_back(text);
  table_[at] = slot;
  return {slot, true};
}

uint32_t TextSet::find(Str text) const {
  if (table_.empty()) return NO_SLOT;
  return table_[position_of(text)];
}

}  // namespace marrow
