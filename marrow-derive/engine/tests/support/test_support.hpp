// Shared helpers of the engine's test suites: Rust source text in, token
// streams and spans as line:column out.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "lex/error.hpp"
#include "lex/tokens.hpp"
#include "parse/parser.hpp"
#include "source/lexer.hpp"
#include "support/text_print.hpp"

namespace marrow::testing {

// A lexed source that owns its text, its spans and its tokens, and stays put
// in memory (syntax nodes point into it).
struct Source {
  std::string text;
  std::unique_ptr<source::SourceMap> map;
  lex::TokenStream tokens;

  // "L:C" of the start of a span.
  std::string at(SpanId span) const;
  // "L:C-L:C": start of `start` to end of `end`; the call site prints "call_site".
  std::string range(SpanId start, SpanId end) const;
  // The source text that a span covers.
  std::string_view text_of(SpanId span) const;
};

// Lexes `text`, failing the current test on a lex error.
std::unique_ptr<Source> lex_source(std::string_view text);
// Lexes and parses a type definition; the definition borrows from `source`.
Result<parse::TypeDefinition> parse_source(const Source& source);

// "L:C-L:C: message" for an error, with spans resolved against `source`.
std::string describe(const Source& source, const ExpansionError& error);

// Text form of lexing `text` without spans (for comparing with templates).
std::string text_of_rust(std::string_view text);

}  // namespace marrow::testing
