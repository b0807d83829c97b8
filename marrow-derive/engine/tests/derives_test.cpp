// Which derives marrow-expand finds in a file: items at any depth of brace
// groups, and derives inside macro definitions, which it skips and names.
#include "derives.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lex/tokens.hpp"
#include "source/lexer.hpp"

namespace marrow::tools {
namespace {

// The name of the item a derive was found on.
std::string item_name(const lex::TokenStream& s) {
  for (uint32_t i = 0; i + 1 < s.size(); ++i) {
    if (s.is_ident(i, "struct") || s.is_ident(i, "enum")) return std::string(s.text(i + 1));
  }
  return "?";
}

TEST(FindDerives, ItemsAndMacroDefinitions) {
  struct Case {
    const char* source;
    std::vector<std::string> found;    // item names, in order
    std::vector<std::string> skipped;  // line:column of each skipped `#`
  };
  const Case cases[] = {
      // A template between two items: both items are found, the template's
      // derive is skipped.
      {"#[derive(Error)] struct A;\n"
       "macro_rules! make {\n"
       "    ($name:ident) => { #[derive(Debug, Error)] #[error(\"x\")] pub struct $name; };\n"
       "}\n"
       "#[derive(marrow::Error)] enum B {}\n",
       {"A", "B"},
       {"3:24"}},
      // Every delimiter of a macro_rules body, several rules, inside a
      // function inside a module, after #[macro_export].
      {"mod m { fn f() {\n"
       "#[macro_export] macro_rules! two [\n"
       "  () => { #[derive(marrow::Error, Debug)] struct C; };\n"
       "  ($t:ty) => ( #[derive(Error)] struct D($t); );\n"
       "];\n"
       "macro_rules! three ( () => { #[derive(Error)] struct E; } );\n"
       "} }\n"
       "#[derive(Error)] struct F;\n",
       {"F"},
       {"3:11", "4:16", "6:30"}},
      // Declarative macros 2.0, with and without a parameter list.
      {"macro m($n:ident) { #[derive(Error)] struct $n; }\n"
       "macro n { () => { #[derive(Error)] struct G; } }\n"
       "#[derive(Error)] struct H;\n",
       {"H"},
       {"1:21", "2:19"}},
      // Only derives of Error are named; a derive of another crate's Error
      // in a template is not one.
      {"macro_rules! k {\n"
       "    () => { #[derive(Debug)] #[other::Error] #[derive(other::Error)] struct I; }\n"
       "}\n",
       {},
       {}},
      // A macro call is not a definition: its derives are found as before.
      {"make! { #[derive(Error)] struct J; }\n", {"J"}, {}},
      // Not a definition: `macro_rules` without a name and a body.
      {"fn macro_rules() {} #[derive(Error)] struct K;\n", {"K"}, {}},
  };
  for (const Case& c : cases) {
    source::SourceMap map(c.source);
    auto lexed = source::lex(c.source, &map);
    ASSERT_TRUE(lexed) << c.source;
    std::vector<SkippedDerive> skipped;
    std::vector<std::string> found;
    for (const Derive& d : find_derives(*lexed, map, &skipped)) found.push_back(item_name(d.input));
    std::vector<std::string> at;
    for (const SkippedDerive& s : skipped) {
      const source::LineCol lc = map.line_col(s.at);
      at.push_back(std::to_string(lc.line) + ":" + std::to_string(lc.column));
    }
    EXPECT_EQ(found, c.found) << c.source;
    EXPECT_EQ(at, c.skipped) << c.source;
    // Without a list to fill, the same items.
    EXPECT_EQ(find_derives(*lexed, map).size(), c.found.size()) << c.source;
  }
}

}  // namespace
}  // namespace marrow::tools
