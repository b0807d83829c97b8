/*
 * Checks a set that numbers its texts in order of first insertion. A short hand-written sequence
 * pins the exact slots, with repeats and the empty text among them; a large generated one then
 * checks that slots and lookups hold as the set grows.
 */
#include "base/text_set.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace marrow {
namespace {

TEST(TextSet, SlotsFollowFirstInsertionAndRepeatsAreRefused) {
  TextSet set;
  EXPECT_EQ(set.find("a"), TextSet::NO_SLOT);  // empty: no table yet
  const char* texts[] = {"m", "a", "z", "a", "", "m", "ab"};
  // The second "a" gets its old slot 1 back and uses up no number, so the empty text after it
  // takes 3.
  const uint32_t slots[] = {0, 1, 2, 1, 3, 0, 4};
  const bool added[] = {true, true, true, false, true, false, true};
  for (size_t i = 0; i < std::size(texts); ++i) {
    TextSet::Inserted r = set.insert(texts[i]);
    EXPECT_EQ(r.slot, slots[i]) << texts[i];
    EXPECT_EQ(r.added, added[i]) << texts[i];
  }
  ASSERT_EQ(set.size(), 5u);
  EXPECT_EQ(set.text(2), "z");
  EXPECT_EQ(set.text(3), "");
  EXPECT_EQ(set.find("ab"), 4u);
  EXPECT_EQ(set.find("b"), TextSet::NO_SLOT);
  EXPECT_TRUE(set.contains(""));
  EXPECT_FALSE(set.contains("aa"));
}

// Through many growths of the table, every text keeps its slot and is found
// once; texts never inserted are not.
TEST(TextSet, FindsEveryTextOfALargeSet) {
  TextSet set;
  const uint32_t n = 5000;
  for (uint32_t i = 0; i < n; ++i) {
    // 7919 shares no factor with 5000, so the products modulo n run through each number below n
    // once, out of order: 0, 2919, 838 and so on.
    EXPECT_TRUE(set.insert("k" + std::to_string((i * 7919) % n)).added);
  }
  ASSERT_EQ(set.size(), n);
  for (uint32_t i = 0; i < n; ++i) {
    const std::string text = "k" + std::to_string((i * 7919) % n);
    EXPECT_EQ(set.find(text), i);
    EXPECT_FALSE(set.insert(text).added);
    EXPECT_EQ(set.find("x" + std::to_string(i)), TextSet::NO_SLOT);
  }
  EXPECT_EQ(set.size(), n);
}

}  // namespace
}  // namespace marrow
