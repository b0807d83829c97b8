#include "lex/unicode.hpp"

#include <stddef.h>

namespace marrow::lex {
namespace {

#include "lex/unicode_tables.inc"

// `bounds` holds the ranges as pairs: the lowest and the highest code point of each.
template <size_t N>
bool in_ranges(const uint32_t (&bounds)[N], uint32_t c) {
  size_t lo = 0, hi = N / 2;  // the answer is the last range whose lowest is <= c
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (bounds[2 * mid] <= c) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo > 0 && c <= bounds[2 * lo - 1];
}

}  // namespace

bool is_xid_start(uint32_t c) { return in_ranges(XID_START, c); }

bool is_xid_continue(uint32_t c) {
  return in_ranges(XID_START, c) || in_ranges(XID_CONTINUE_ONLY, c);
}

}  // namespace marrow::lex
