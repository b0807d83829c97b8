#include "lex/unicode.hpp"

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

CodePoint decode_utf8(std::string_view s, size_t at) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(at);
  if (c < 0x80) return {c, 1};
  const uint32_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (len == 0 || at + len > s.size()) return {0, 0};
  uint32_t v = c & (0x3F >> (len - 1));
  for (uint32_t k = 1; k < len; ++k) {
    if ((b(at + k) & 0xC0) != 0x80) return {0, 0};
    v = (v << 6) | (b(at + k) & 0x3F);
  }
  return {v, len};
}

}  // namespace marrow::lex
