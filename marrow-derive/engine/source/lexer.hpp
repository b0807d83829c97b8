// The full lexer: Rust source text to tokens, for marrow-expand, the fuzzers
// and the tests (the derive itself tokenizes only its own templates, with
// lex/template_lexer). Every token gets a span id of its own in a
// SourceMap, so that an error can be shown as file:line:column; without a
// map every token gets one given span.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "lex/tokens.hpp"
#include "source/source_map.hpp"

namespace marrow::source {

// Lexes `text`. With a SourceMap, every token and every group (as a whole, and
// each delimiter) gets a span id of its own; without one, every token gets
// `span`. Doc comments become `#[doc = "..."]` (`#![doc = "..."]` for inner
// ones), as rustc presents them. Fails on unbalanced delimiters, unterminated
// literals or comments, and characters that start no token. A leading byte
// order mark and a shebang line are skipped, as rustc skips them.
Result<lex::TokenStream> lex(std::string_view text, SourceMap* map, SpanId span = CALL_SITE);

}  // namespace marrow::source
