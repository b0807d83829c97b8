/*
 * Turns Rust source text into tokens and spans, and spans back into line and column text that
 * tests can compare as strings. A Source from lex_source is what parse_source borrows from and
 * what describe resolves an error against, so one Source has to serve all three steps.
 */
#include "support/test_support.hpp"

#include <gtest/gtest.h>

namespace marrow::testing {

std::string Source::at(SpanId span) const {
  if (span == CALL_SITE) return "call_site";
  source::LineCol lc = map->line_col(map->begin(span));
  return std::to_string(lc.line) + ":" + std::to_string(lc.column);
}

std::string Source::range(SpanId start, SpanId end) const {
  if (start == CALL_SITE && end == CALL_SITE) return "call_site";
  std::string out = at(start);
  if (end == CALL_SITE) return out + "-call_site";
  source::LineCol lc = map->line_col(map->end(end));
  return out + "-" + std::to_string(lc.line) + ":" + std::to_string(lc.column);
}

std::string_view Source::text_of(SpanId span) const {
  return std::string_view(text).substr(map->begin(span), map->end(span) - map->begin(span));
}

std::unique_ptr<Source> lex_source(std::string_view text) {
  auto s = std::make_unique<Source>();
  s->text = std::string(text);
  // The text is copied in first, so the map and the lexer both read the bytes the Source owns, not
  // the caller's.
  s->map = std::make_unique<source::SourceMap>(s->text);
  Result<lex::TokenStream> r = source::lex(s->text, s->map.get());
  // The failure is not fatal: the caller still gets a Source, with no tokens in it.
  EXPECT_TRUE(r.ok()) << "lex error: " << (r.ok() ? "" : r.error().message) << " in\n" << text;
  if (r.ok()) s->tokens = r.take();
  return s;
}

Result<parse::TypeDefinition> parse_source(const Source& source) {
  return parse::parse_type_definition(source.tokens);
}

std::string describe(const Source& source, const ExpansionError& error) {
  return source.range(error.start, error.end) + ": " + std::string(error.message);
}

std::string text_of_rust(std::string_view text) {
  Result<lex::TokenStream> r = source::lex(text, nullptr);
  EXPECT_TRUE(r.ok()) << "lex error in\n" << text;
  return r.ok() ? std::string(lex::text_form(*r)) : std::string();
}

}  // namespace marrow::testing
