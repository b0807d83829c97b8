// The wire fuzzer's invisible-group mutations over its seed corpus: each
// finds a place on every seed, and what it makes is input the decoder takes,
// with exactly the invisible groups it was meant to add.
#include "invisible_groups.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "entry/wire.hpp"
#include "lex/tokens.hpp"

namespace marrow::fuzz {
namespace {

struct Shape {
  size_t tokens = 0;
  size_t invisible = 0;  // invisible groups
  size_t max_depth = 0;  // of invisible groups directly inside one another
};

Shape shape_of(const lex::TokenStream& s) {
  Shape out;
  out.tokens = s.size();
  std::vector<bool> open;  // per enclosing group: invisible?
  size_t run = 0;          // innermost invisible groups directly nested
  for (uint32_t i = 0; i < s.size(); ++i) {
    const lex::Token& t = s[i];
    if (t.kind == lex::TokenKind::Open) {
      const bool none = t.delim == lex::Delimiter::None;
      if (none) {
        ++out.invisible;
        const bool direct =
            !open.empty() && open.back() && i > 0 && s[i - 1].kind == lex::TokenKind::Open;
        run = direct ? run + 1 : 1;
        out.max_depth = std::max(out.max_depth, run);
      }
      open.push_back(none);
    } else if (t.kind == lex::TokenKind::Close) {
      open.pop_back();
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> seeds() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& entry : std::filesystem::directory_iterator(MARROW_WIRE_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out.emplace_back(entry.path().filename().string(), std::move(bytes));
  }
  return out;
}

TEST(InvisibleGroups, EveryMutationAppliesToEverySeed) {
  using Mutation = std::function<size_t(uint8_t*, size_t, size_t, unsigned)>;
  struct Case {
    const char* name;
    Mutation mutate;
    size_t added_groups;  // invisible groups added
    size_t added_tokens;  // tokens added
    size_t min_depth;     // nesting of invisible groups at least
  };
  const Case cases[] = {
      {"token", wrap_token, 1, 2, 1},
      {"run", wrap_run, 1, 2, 1},
      {"nest 5", [](uint8_t* d, size_t n, size_t m, unsigned p) { return nest(d, n, m, p, 5); }, 5,
       10, 5},
      // Past the engine's own depth limits.
      {"nest 600", [](uint8_t* d, size_t n, size_t m, unsigned p) { return nest(d, n, m, p, 600); },
       600, 1200, 600},
      {"delimiter",
       [](uint8_t* d, size_t n, size_t, unsigned p) { return make_invisible(d, n, p); }, 1, 0, 1},
  };
  const auto corpus = seeds();
  ASSERT_GT(corpus.size(), 0u) << MARROW_WIRE_CORPUS;
  for (const auto& [name, bytes] : corpus) {
    auto before = entry::decode_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(before) << name << ": the seed does not decode";
    const Shape base = shape_of(before->tokens);
    for (const Case& c : cases) {
      for (unsigned pick : {0u, 1u, 7u, 12345u}) {
        std::vector<uint8_t> buf(bytes.begin(), bytes.end());
        buf.resize(bytes.size() + 600 * 15);
        const size_t n = c.mutate(buf.data(), bytes.size(), buf.size(), pick);
        ASSERT_NE(n, 0u) << name << ": " << c.name << " found nothing (pick " << pick << ")";
        auto after = entry::decode_input(buf.data(), n);
        ASSERT_TRUE(after) << name << ": " << c.name << " made input the decoder refuses: "
                           << std::string(after.error().message);
        EXPECT_EQ(after->flags, before->flags) << name;
        const Shape got = shape_of(after->tokens);
        EXPECT_EQ(got.tokens, base.tokens + c.added_tokens) << name << ": " << c.name;
        EXPECT_EQ(got.invisible, base.invisible + c.added_groups) << name << ": " << c.name;
        EXPECT_GE(got.max_depth, c.min_depth) << name << ": " << c.name;
      }
    }
  }
}

TEST(InvisibleGroups, WhatIsNotThereOrDoesNotFit) {
  // A header and one identifier: no run of two records, no delimiter.
  std::vector<uint8_t> one = {2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'x'};
  ASSERT_EQ(entry::INPUT_HEADER, 5u);
  const size_t size = one.size();
  one.resize(size + 15);
  EXPECT_EQ(wrap_run(one.data(), size, one.size(), 0), 0u);
  EXPECT_EQ(make_invisible(one.data(), size, 0), 0u);
  EXPECT_EQ(wrap_token(one.data(), size, size + 14, 0), 0u) << "one byte short";
  EXPECT_EQ(nest(one.data(), size, one.size(), 0, 3), size + 15) << "only one level fits";
  // Unbalanced or cut-short records: nothing to wrap.
  for (std::vector<uint8_t> bad :
       {std::vector<uint8_t>{1, 0, 0, 0, 0, 4}, std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}}) {
    const size_t n = bad.size();
    bad.resize(n + 100);
    EXPECT_EQ(wrap_token(bad.data(), n, bad.size(), 0), 0u);
    EXPECT_EQ(wrap_run(bad.data(), n, bad.size(), 0), 0u);
  }
}

}  // namespace
}  // namespace marrow::fuzz
