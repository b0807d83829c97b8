// The templates' own tokenizer against the full lexer: on template text both
// must give the same tokens, flags and groups, since a template's output is
// compared with code the full lexer read.
#include "lex/template_lexer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lex/tokens.hpp"
#include "source/lexer.hpp"
#include "source/token_dump.hpp"
#include "support/text_print.hpp"

namespace marrow::lex {
namespace {

struct Lexed {
  Status status;
  TokenStream tokens;
  Vec<uint32_t> holes;
};

Lexed lexed(std::string_view text) {
  Lexed out;
  out.status = lex_template(text, out.tokens, out.holes);
  return out;
}

TEST(TemplateLexer, AgreesWithTheFullLexer) {
  const char* const cases[] = {
      // identifiers, raw identifiers, paths and attributes
      "impl<'a, T: ::core::fmt::Debug> Trait for r#type<T> where T: 'static {}",
      "#[allow(unused_qualifications)] #![doc = \"x\"] #[automatically_derived]",
      // punctuation runs and their jointness, lifetimes after punctuation
      "a::b -> c => d..=e &&f ||g <<= >>= != &'a &mut 'b x? $y @z ~w ^v %u",
      "fn provide<'_request>(&'_request self, r: &mut Request<'_request>) {}",
      "x.0.1 .. y. z ; a , b # ! # [c] #",
      // literals as templates write them
      "\"\" \"a \\\" b\" \"\\\\\" \"x\"suffix 'c' '\\n' '\\'' ' ' 'x'u8",
      "0 1u8 0x1F 0b1010_u8 0o7 1_000 1.0 1. 1.5e3 2E-3 1e+9f64 1f32 1.max(2) 1..2 0..=9",
      // groups, nested and empty, spread over lines
      "f( [ { } ] ) ()\n\t[\r\n]{\x0B\x0C}",
      "",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const Lexed ours = lexed(text);
    Result<TokenStream> full = source::lex(text, nullptr);
    ASSERT_TRUE(full.ok()) << full.error().message;
    ASSERT_TRUE(ours.status.ok()) << ours.status.error().message;
    EXPECT_EQ(dump(ours.tokens), dump(*full));
    EXPECT_EQ(ours.holes.size(), 0u);
    EXPECT_TRUE(ours.tokens.balanced());
  }
}

// The dump of `s` without jointness: what a template's text says apart from
// spacing, which holes decide when filled.
std::string kinds_and_texts(const TokenStream& s) {
  std::string d(dump(s));
  for (size_t at; (at = d.find(" joint")) != std::string::npos;) d.erase(at, 6);
  return d;
}

// A hole keeps its name alone, joined when punctuation follows it at once;
// the tokens around it are those of the text without the hole's `#`.
TEST(TemplateLexer, HolesAreNamesJoinedToFollowingPunctuation) {
  struct Case {
    const char* text;
    const char* without_holes;  // the same text, each `#` of a hole removed
    std::vector<const char*> holes;
    std::vector<bool> joint;
  };
  const Case cases[] = {
      {"let #name = #value;", "let name = value;", {"name", "value"}, {false, true}},
      {"#src.as_ref()?", "src.as_ref()?", {"src"}, {true}},
      {"From<#ty>", "From<ty>", {"ty"}, {true}},
      {"(#a #b) #c;", "(a b) c;", {"a", "b", "c"}, {false, false, true}},
      {"(#deep)", "(deep)", {"deep"}, {false}},
      {"# spaced::x", "spaced::x", {"spaced"}, {true}},
      {"<#a", "<a", {"a"}, {false}},
      {"##x", "#x", {"x"}, {false}},
      {"#r#raw", "r#raw", {"r#raw"}, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Lexed ours = lexed(c.text);
    ASSERT_TRUE(ours.status.ok()) << ours.status.error().message;
    std::vector<std::string> names;
    std::vector<bool> joint;
    const TokenStream& tokens = ours.tokens;
    for (uint32_t h : ours.holes) {
      names.emplace_back(tokens.text(h));
      joint.push_back(tokens.is_joint(h));
    }
    EXPECT_EQ(names, std::vector<std::string>(c.holes.begin(), c.holes.end()));
    EXPECT_EQ(joint, c.joint);
    Result<TokenStream> plain = source::lex(c.without_holes, nullptr);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(kinds_and_texts(tokens), kinds_and_texts(*plain));
  }
}

TEST(TemplateLexer, RejectsWhatIsNoTemplateText) {
  const char* const cases[] = {
      "a // comment",
      "/* block */ a",
      "/// doc",
      "let caf\xC3\xA9 = 1;",
      "\"unterminated",
      "'\\n",
      "' '' x",
      "(]",
      "a)",
      "{ (",
      "b\"bytes\"",
      "r\"raw\"",
      "c\"c string\"",
      "name#hole",
      "`",
      "\\",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(lexed(text).status.ok()) << text;
  }
}

}  // namespace
}  // namespace marrow::lex
