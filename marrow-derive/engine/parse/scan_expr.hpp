// Skips one expression on a cursor without building a syntax tree: a table
// of states, each an ordered list of (input test, action) rows.
#pragma once

#include "lex/error.hpp"
#include "parse/cursor.hpp"

namespace marrow::parse {

// On success the cursor stands in front of the `,` that ends the expression,
// or at the end. On failure: "unsupported expression" at the cursor's token
// (the cursor may have moved; run it on a fork).
Status scan_expr(TokenCursor& input);

}  // namespace marrow::parse
