// Format shorthand: `{name}` and `{0:?}` inside a display attribute's format
// string, rewritten to named arguments bound to the fields. The rewrite itself
// is attr::Display::expand_shorthand, defined in fmt.cpp.
#pragma once

#include <string>
#include <string_view>

#include "syntax/cursor.hpp"
#include "syntax/error.hpp"
#include "syntax/tokens.hpp"
#include "base/text_set.hpp"

namespace marrow::fmt {

struct FmtArguments {
  TextSet named;  // identifiers given as `name = value`
};

// Removes the longest run of ASCII digits from the front of `rest`.
std::string_view take_int(std::string_view& rest);
// Removes `r#`? followed by the longest run of [A-Za-z0-9_] from the front of
// `rest`; the Ident carries `span`.
syntax::Ident take_ident(std::string_view& rest, syntax::SpanId span);

// The explicitly named arguments among a display attribute's arguments.
FmtArguments explicit_named_args(syntax::TokenCursor& input);
syntax::Result<FmtArguments> try_explicit_named_args(syntax::TokenCursor& input);
syntax::Result<FmtArguments> fallback_explicit_named_args(syntax::TokenCursor& input);
// Whether a full expression parser is at hand: this engine has none.
bool full_expr_parser_available();

}  // namespace marrow::fmt
