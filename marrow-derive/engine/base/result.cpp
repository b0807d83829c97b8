#include "base/result.hpp"

#include <cassert>

namespace marrow {

ExpansionError error_at(SpanId span, Diagnostic d, Str detail) {
  uint32_t hole = 0;
  while (hole + 1 < d.len && !(d.text[hole] == '{' && d.text[hole + 1] == '}')) ++hole;
  assert(hole + 1 < d.len && "a diagnostic given a detail has a {} hole");
  Text message(d.text, hole);
  message += detail;
  if (hole + 2 < d.len) message.append(d.text + hole + 2, d.len - hole - 2);
  return ExpansionError{span, span, d.kind, MARROW_MOVE(message)};
}

}  // namespace marrow
