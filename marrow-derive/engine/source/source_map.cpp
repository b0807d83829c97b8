/*
 * Records byte ranges under consecutive span ids and turns offsets into lines and columns by
 * binary search over line starts collected once in the constructor. The text is held as a view, so
 * it must outlive the map.
 */
#include "source/source_map.hpp"

namespace marrow::source {

namespace {

// Index of the line holding `offset`: the last line start <= offset.
size_t line_index(const Vec<uint32_t>& starts, uint32_t offset) {
  // Lines before `lo` start at or before `offset`; those from `hi` on start after it. With starts
  // {0, 4, 9}, offset 4 ends with `lo` at 2, giving index 1.
  size_t lo = 0, hi = starts.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (starts[mid] <= offset) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo - 1;  // starts[0] == 0 <= offset
}

}  // namespace

// The first range, empty at 0, reserves id 0.
SourceMap::SourceMap(std::string_view text) : text_(text), begins_{0}, ends_{0}, line_starts_{0} {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') line_starts_.push_back(static_cast<uint32_t>(i + 1));
  }
}

SpanId SourceMap::add(uint32_t begin, uint32_t end) {
  begins_.push_back(begin);
  ends_.push_back(end);
  return SpanId{static_cast<uint32_t>(begins_.size() - 1)};
}

LineCol SourceMap::line_col(uint32_t offset) const {
  if (offset > text_.size()) offset = static_cast<uint32_t>(text_.size());
  const size_t line = line_index(line_starts_, offset);
  uint32_t column = 1;
  for (uint32_t i = line_starts_[line]; i < offset; ++i) {
    // UTF-8 continuation bytes don't advance the column.
    if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++column;
  }
  return LineCol{static_cast<uint32_t>(line + 1), column};
}

std::string_view SourceMap::line_text(uint32_t offset) const {
  if (offset > text_.size()) offset = static_cast<uint32_t>(text_.size());
  const uint32_t start = line_starts_[line_index(line_starts_, offset)];
  size_t end = text_.find('\n', start);
  if (end == std::string_view::npos) end = text_.size();
  if (end > start && text_[end - 1] == '\r') --end;
  return text_.substr(start, end - start);
}

}  // namespace marrow::source
