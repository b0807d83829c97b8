// Format shorthand: `{name}` and `{0:?}` inside a display attribute's format
// string, rewritten to named arguments bound to the fields. The rewrite itself
// is attr::Display::expand_shorthand, defined in fmt.cpp.
#pragma once

#include <string>
#include <string_view>

#include "rust/cursor.hpp"
#include "rust/result.hpp"
#include "rust/tokens.hpp"
#include "text_set.hpp"

namespace marrow::fmt {

struct FmtArguments {
  TextSet named;  // identifiers given as `name = value`
};

// Removes the longest run of ASCII digits from the front of `rest`.
std::string_view take_int(std::string_view& rest);
// Removes `r#`? followed by the longest run of [A-Za-z0-9_] from the front of
// `rest`; the Ident carries `span`.
rust::Ident take_ident(std::string_view& rest, rust::SpanId span);

// The explicitly named arguments among a display attribute's arguments.
FmtArguments explicit_named_args(rust::TokenCursor& input);
rust::Result<FmtArguments> try_explicit_named_args(rust::TokenCursor& input);
rust::Result<FmtArguments> fallback_explicit_named_args(rust::TokenCursor& input);
// Whether a full expression parser is at hand: this engine has none.
bool full_expr_parser_available();

}  // namespace marrow::fmt
