// A token's location as the engine sees it: an index into the bridge's span
// table, never a file position. Only the bridge turns one into a real span.
#pragma once

#include <stdint.h>

namespace marrow {

struct SpanId {
  uint32_t v = 0;
  friend bool operator==(SpanId a, SpanId b) { return a.v == b.v; }
  friend bool operator!=(SpanId a, SpanId b) { return a.v != b.v; }
};
inline constexpr SpanId CALL_SITE{0};

// The high bit of a span id asks the bridge for a span located where the
// indexed span is, that resolves names as the call site does. Written-out
// tokens of a spanned template use it: they point at the user's code without
// taking on its edition (a 2015 crate resolves `::core` from its own root).
inline constexpr uint32_t CALL_SITE_RESOLUTION = 0x80000000u;
inline SpanId resolved_at_call_site(SpanId s) {
  return s == CALL_SITE ? s : SpanId{s.v | CALL_SITE_RESOLUTION};
}
// The span id without its resolution bit: an index into the span table.
inline SpanId location_of(SpanId s) { return SpanId{s.v & ~CALL_SITE_RESOLUTION}; }

}  // namespace marrow
