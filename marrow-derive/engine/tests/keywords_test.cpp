#include "lex/keywords.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace marrow {
namespace {

using lex::keyword_flags;

// What each kind of word answers to every question the table is asked.
TEST(Keywords, FlagsByWord) {
  struct Case {
    std::string_view word;
    bool reserved, path_segment, can_be_raw, edition_2018;
  };
  const Case cases[] = {
      {"match", true, false, true, false},
      {"abstract", true, false, true, false},
      {"override", true, false, true, false},
      {"yield", true, false, true, false},
      {"true", true, false, true, false},
      {"Self", true, true, false, false},
      {"self", true, true, false, false},
      {"crate", true, true, false, false},
      {"super", true, true, false, false},
      {"_", true, false, false, false},
      {"async", true, false, true, true},
      {"await", true, false, true, true},
      {"dyn", true, false, true, true},
      {"try", true, false, true, true},
      // Not keywords: contextual words, near misses, raw forms, case.
      {"union", false, true, true, false},
      {"auto", false, true, true, false},
      {"macro_rules", false, true, true, false},
      {"r#type", false, true, true, false},
      {"SELF", false, true, true, false},
      {"matches", false, true, true, false},
      {"matc", false, true, true, false},
      {"abstracts", false, true, true, false},
      {"x", false, true, true, false},
      {"", false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word));
    EXPECT_EQ(lex::is_reserved_word(c.word), c.reserved);
    EXPECT_EQ(lex::is_path_segment_word(c.word), c.path_segment);
    EXPECT_EQ(lex::can_be_raw(c.word), c.can_be_raw);
    EXPECT_EQ((keyword_flags(c.word) & lex::KW_EDITION_2018) != 0, c.edition_2018);
  }
}

// Every entry of the table is found by its own text, with its own flags,
// and a word one byte longer or shorter is not.
TEST(Keywords, EveryEntryIsFound) {
  for (const lex::Keyword& k : lex::KEYWORDS) {
    SCOPED_TRACE(std::string(k.word));
    EXPECT_EQ(keyword_flags(k.word), k.flags);
    EXPECT_NE(k.flags & lex::KW_RESERVED, 0);
    EXPECT_EQ(keyword_flags(std::string(k.word) + "x"), 0);
    EXPECT_EQ(keyword_flags(k.word.substr(1)), 0);
  }
  EXPECT_EQ(std::size(lex::KEYWORDS), 52u);
}

}  // namespace
}  // namespace marrow
