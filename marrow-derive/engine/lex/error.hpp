// The error that blames a whole token range.
#pragma once

#include "base/result.hpp"
#include "lex/tokens.hpp"

namespace marrow::lex {

// The "spanned" form: from the first to the last token of a range; a range
// that holds no tokens blames the call site.
inline ExpansionError error_spanning(const TokenRange& r, Diagnostic d) {
  ExpansionError e = error_at(r.first_span(), d);
  e.end = r.last_span();
  return e;
}

}  // namespace marrow::lex
