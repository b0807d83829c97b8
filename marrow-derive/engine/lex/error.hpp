// Failures of the Rust-language layer: the engine's Result and Error, and the
// error that blames a whole token range.
#pragma once

#include <string>
#include <utility>

#include "base/result.hpp"
#include "lex/tokens.hpp"

namespace marrow::lex {

using marrow::ExpansionError;
using marrow::error_at;
using marrow::Result;
using marrow::Status;

// The "spanned" form: from the first to the last token of a range; a range
// that holds no tokens blames the call site.
inline ExpansionError error_spanning(const TokenRange& r, std::string message) {
  return ExpansionError{r.first_span(), r.last_span(), std::move(message)};
}

}  // namespace marrow::lex
