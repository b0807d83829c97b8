// Where the spans of one lexed source text lie: byte ranges by span id, and
// line:column of an offset, computed only when asked.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/span_id.hpp"
#include "base/vec.hpp"

namespace marrow::source {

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
  uint32_t begin(SpanId s) const { return begins_[location_of(s).v]; }
  uint32_t end(SpanId s) const { return ends_[location_of(s).v]; }
  void set_call_site(uint32_t begin, uint32_t end) { set_range(CALL_SITE, begin, end); }
  // Moves span `s` (the lexer completes a group's spans at its closing delimiter).
  void set_range(SpanId s, uint32_t begin, uint32_t end) {
    begins_[s.v] = begin;
    ends_[s.v] = end;
  }
  uint32_t span_count() const { return static_cast<uint32_t>(begins_.size()); }
  LineCol line_col(uint32_t offset) const;
  // The text of the line holding `offset`, without its line break.
  std::string_view line_text(uint32_t offset) const;
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  // The byte range of span id i is [begins_[i], ends_[i]).
  Vec<uint32_t> begins_;
  Vec<uint32_t> ends_;
  Vec<uint32_t> line_starts_;
};

}  // namespace marrow::source
