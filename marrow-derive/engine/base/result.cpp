/*
 * Composes a located error from a diagnostic and a detail, joining the text before the hole, the
 * detail and the text after it.
 */
#include "base/result.hpp"

#include <stdint.h>

#include <cassert>

#include "base/message_store.hpp"

namespace marrow {

ExpansionError error_at(SpanId span, Diagnostic d, Str detail) {
  uint32_t hole = 0;
  while (hole + 1 < d.len && !(d.text[hole] == '{' && d.text[hole + 1] == '}')) ++hole;
  assert(hole + 1 < d.len && "a diagnostic given a detail has a {} hole");
  // For "expected {}", hole is 9 and after is empty.
  const Str after = hole + 2 < d.len ? Str(d.text + hole + 2, d.len - hole - 2) : Str();
  return ExpansionError{span, span, d.kind, MessageStore::keep(Str(d.text, hole), detail, after)};
}

}  // namespace marrow
