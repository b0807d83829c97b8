// A set of strings for the engine's repeat checks and name lookups. Each text
// gets a slot, its position in first-insertion order, and is found through a
// hash table of slots (open addressing, linear probing), so inserts and
// lookups take constant time on average. The table is a plain vector of slot
// numbers: it costs the compiler far less than a standard associative
// container.
#pragma once

#include <stdint.h>

#include "base/text.hpp"
#include "base/vec.hpp"

namespace marrow {

class TextSet {
 public:
  static constexpr uint32_t NO_SLOT = UINT32_MAX;

  struct Inserted {
    uint32_t slot;  // the text's slot, new or not
    bool added;     // false when the text was already there
  };

  Inserted insert(Str text);
  // The text's slot, or NO_SLOT.
  uint32_t find(Str text) const;
  bool contains(Str text) const { return find(text) != NO_SLOT; }

  uint32_t size() const { return static_cast<uint32_t>(texts_.size()); }
  bool empty() const { return texts_.empty(); }
  // The texts in first-insertion order: slots 0 to size() - 1.
  Str text(uint32_t slot) const { return texts_[slot]; }

 private:
  // The table position that holds `text`'s slot, or the empty one where it
  // would go. Precondition: the table is not empty.
  uint32_t position_of(Str text) const;
  // Doubles the table (16 positions at first) and re-enters every slot.
  void grow();

  Vec<Text> texts_;      // by slot
  Vec<uint32_t> table_;  // slots by hash; NO_SLOT when empty
};

}  // namespace marrow
