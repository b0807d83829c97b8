#include "lex/unicode.hpp"

#include <cstddef>

namespace marrow::lex {
namespace {

struct CodeRange {
  uint32_t lo, hi;
};

#include "lex/unicode_tables.inc"

template <size_t N>
bool in_ranges(const CodeRange (&ranges)[N], uint32_t c) {
  size_t lo = 0, hi = N;  // the answer is the last range whose lo <= c
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (ranges[mid].lo <= c) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo > 0 && c <= ranges[lo - 1].hi;
}

}  // namespace

bool is_xid_start(uint32_t c) { return in_ranges(XID_START, c); }

bool is_xid_continue(uint32_t c) {
  return in_ranges(XID_START, c) || in_ranges(XID_CONTINUE_ONLY, c);
}

}  // namespace marrow::lex
