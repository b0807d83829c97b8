// Rust source text to tokens.
//
// The lexer serves templates (every token gets one given span), marrow-expand
// and the tests (every token gets a span id of its own in a SourceMap, so an
// error can be shown as file:line:column).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rust/result.hpp"
#include "rust/tokens.hpp"

namespace marrow::rust {

struct LineCol {
  uint32_t line;    // 1-based
  uint32_t column;  // 1-based, in characters (UTF-8 code points)
};

// Byte ranges of the spans of one lexed source. Span id 0 is the call site,
// given the range `call_site` (empty at offset 0 unless set).
class SourceMap {
 public:
  explicit SourceMap(std::string_view text);

  SpanId add(uint32_t begin, uint32_t end);
  uint32_t begin(SpanId s) const { return ranges_[location_of(s).v].begin; }
  uint32_t end(SpanId s) const { return ranges_[location_of(s).v].end; }
  void set_call_site(uint32_t begin, uint32_t end) { ranges_[0] = {begin, end}; }
  // Moves span `s` (the lexer completes a group's spans at its closing delimiter).
  void set_range(SpanId s, uint32_t begin, uint32_t end) { ranges_[s.v] = {begin, end}; }
  uint32_t span_count() const { return static_cast<uint32_t>(ranges_.size()); }
  LineCol line_col(uint32_t offset) const;
  // The text of the line holding `offset`, without its line break.
  std::string_view line_text(uint32_t offset) const;
  std::string_view text() const { return text_; }

 private:
  struct Range {
    uint32_t begin, end;
  };
  std::string_view text_;
  std::vector<Range> ranges_;
  std::vector<uint32_t> line_starts_;
};

// Lexes `text`. With a SourceMap, every token and every group (as a whole, and
// each delimiter) gets a span id of its own; without one, every token gets
// `span`. Doc comments become `#[doc = "..."]` (`#![doc = "..."]` for inner
// ones), as rustc presents them. Fails on unbalanced delimiters, unterminated
// literals or comments, and characters that start no token. A leading byte
// order mark and a shebang line are skipped, as rustc skips them.
Result<TokenStream> lex(std::string_view text, SourceMap* map, SpanId span = CALL_SITE);

}  // namespace marrow::rust
