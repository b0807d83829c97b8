// The `#[derive(Error)]` items of a Rust file, found without rustc.
#pragma once

#include <cstdint>
#include <vector>

#include "lex/tokens.hpp"
#include "source/lexer.hpp"

namespace marrow::tools {

struct Derive {
  lex::TokenStream input;                 // the item, its derive attributes removed
  uint32_t call_begin = 0, call_end = 0;  // byte range of `Error`: the call site
};

// A derive attribute inside the body of a `macro_rules!` (or `macro`)
// definition: the body is a template, not items, so it is not expanded.
struct SkippedDerive {
  uint32_t at = 0;  // byte offset of the attribute's `#`
};

// Every item of `file` (lexed with `map`) whose derive attribute names `Error`
// or `marrow::Error`, at any depth of brace groups (modules, functions), in
// source order. Such attributes inside macro definitions go to `skipped`
// when given, in source order too.
std::vector<Derive> find_derives(const lex::TokenStream& file, const source::SourceMap& map,
                                 std::vector<SkippedDerive>* skipped = nullptr);

}  // namespace marrow::tools
