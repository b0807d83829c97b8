// The built-in layout of marrow-expand: its line and spacing rules, and that
// it changes whitespace only, over every Rust file of the repository.
#include "tools/layout.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "entry/lib.hpp"
#include "lex/tokens.hpp"
#include "source/lexer.hpp"
#include "support/text_print.hpp"
#include "tools/derives.hpp"

namespace marrow::tools {
namespace {

using lex::TokenKind;
using lex::TokenStream;

TokenStream lex_or_fail(const std::string& text) {
  auto lexed = source::lex(text, nullptr);
  EXPECT_TRUE(lexed) << text;
  return lexed ? *lexed : TokenStream();
}

TEST(Layout, LinesAndSpacing) {
  struct Case {
    const char* tokens;
    const char* laid_out;
  };
  const Case cases[] = {
      // Attributes on their own lines; `::`, generics, `&self`, `'static`.
      {"#[allow(unused)] #[automatically_derived] impl<'a, T: Clone> ::core::fmt::Display for "
       "a::B<'a, T> where T: Copy + 'static { fn f(&self, x: &mut u8) -> &'a str { \"x\" } }",
       "#[allow(unused)]\n#[automatically_derived]\n"
       "impl<'a, T: Clone> ::core::fmt::Display for a::B<'a, T> where T: Copy + 'static {\n"
       "    fn f(&self, x: &mut u8) -> &'a str {\n        \"x\"\n    }\n}\n"},
      // Statements one per line; a struct pattern stays on its line; macros.
      {"fn f() { #[allow(unused_variables)] let Self { a, b: c } = self; "
       "::core::write!(f, \"{}\", a.len()) }",
       "fn f() {\n    #[allow(unused_variables)]\n    let Self { a, b: c } = self;\n"
       "    ::core::write!(f, \"{}\", a.len())\n}\n"},
      // Match arms one per line, with struct patterns, blocks and empty ones.
      {"match *self { E::A { 0: x, .. } => Some(x), E::B(_0) => { g(); None } E::C {} => {} }",
       "match *self {\n    E::A { 0: x, .. } => Some(x),\n    E::B(_0) => {\n        g();\n"
       "        None\n    }\n    E::C {} => {}\n}\n"},
      {"match self {}", "match self {}\n"},
      // `if let` pattern braces stay inline; `} else {`.
      {"if let S { a } = s { a } else { b }", "if let S { a } = s {\n    a\n} else {\n    b\n}\n"},
      // Operators: binary ones spaced, prefix ones not, joint ones together.
      {"let x = -a * *b - !c && d != e | &f; x <= 1..=2; f::<u8>(x)?;",
       "let x = -a * *b - !c && d != e | &f;\nx <= 1..=2;\nf::<u8>(x)?;\n"},
      // A comparison is no generic argument list.
      {"if a < b && c > d { }", "if a < b && c > d {}\n"},
      // Fields one per line in a definition; empty items.
      {"pub struct S<T> { a: u8, pub b: Vec<T>, } impl X for S {}",
       "pub struct S<T> {\n    a: u8,\n    pub b: Vec<T>,\n}\nimpl X for S {}\n"},
      // Raw identifiers and literals are written as they are.
      {"let r#type = [b'x', 1_u8]; f(r\"a\", 0.5f32)",
       "let r#type = [b'x', 1_u8];\nf(r\"a\", 0.5f32)\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout(lex_or_fail(c.tokens)), c.laid_out) << c.tokens;
  }
}

// Whether two streams hold the same tokens: kind, spelling, delimiter and,
// for punctuation, jointness.
::testing::AssertionResult same_tokens(const TokenStream& a, const TokenStream& b) {
  if (a.size() != b.size()) {
    return ::testing::AssertionFailure() << a.size() << " tokens against " << b.size();
  }
  for (uint32_t i = 0; i < a.size(); ++i) {
    bool same = a[i].kind == b[i].kind && a.text(i) == b.text(i) && a[i].delim == b[i].delim &&
                (a[i].kind != TokenKind::Punct || a.is_joint(i) == b.is_joint(i));
    if (!same) {
      return ::testing::AssertionFailure()
             << "token " << i << " differs: `" << a.text(i) << "` against `" << b.text(i)
             << "` near `" << lex::text_form(a, i > 3 ? i - 3 : 0, i) << "`";
    }
  }
  return ::testing::AssertionSuccess();
}

// Lexing the layout gives what lexing the one-line text form gives (what
// `--raw` prints): for every derive expansion of every Rust file of the
// repository, and for each file's own tokens, which hold far more kinds of
// Rust than generated code does.
TEST(Layout, ChangesOnlyWhitespaceOverTheRepository) {
  namespace fs = std::filesystem;
  const fs::path root = MARROW_REPO_ROOT;
  size_t files = 0, expansions = 0;
  auto check = [](const TokenStream& tokens, const std::string& what) {
    std::string laid_out = layout(tokens);
    auto relexed = source::lex(laid_out, nullptr);
    ASSERT_TRUE(relexed) << what << ": the layout does not lex:\n" << laid_out;
    const Text text = lex::text_form(tokens);
    auto raw = source::lex(std::string_view(text), nullptr);
    ASSERT_TRUE(raw) << what;
    EXPECT_TRUE(same_tokens(*relexed, *raw)) << what << "\n" << laid_out;
  };
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name == "target" || name == "build" || name[0] == '.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || it->path().extension() != ".rs") continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    source::SourceMap map(text);
    auto lexed = source::lex(text, &map);
    if (!lexed) continue;  // files that test lexing errors
    ++files;
    const std::string file = it->path().string();
    check(*lexed, file);
    for (const Derive& d : find_derives(*lexed, map)) {
      entry::Expansion e = entry::expand_input(d.input);
      ++expansions;
      check(e.tokens, file + ", an expansion");
    }
  }
  // The repository's tests and examples hold hundreds of derives; finding
  // none means the walk went wrong.
  EXPECT_GT(files, 50u);
  EXPECT_GT(expansions, 100u);
}

}  // namespace
}  // namespace marrow::tools
