// Format shorthand: `{name}` and `{0:?}` inside a display attribute's format
// string, rewritten to named arguments bound to the fields.
#pragma once

#include "attr/attr.hpp"
#include "base/str.hpp"
#include "base/text_set.hpp"
#include "base/vec.hpp"
#include "lex/error.hpp"
#include "lex/tokens.hpp"
#include "model/ast.hpp"
#include "parse/cursor.hpp"

namespace marrow::model {

// What `display` writes, its placeholders that name one of `fields` rewritten
// into named arguments bound to the fields' local bindings. Never fails; at a
// placeholder it cannot handle it gives the format and arguments as written
// (but for needs_write_macro), for the formatting macro to report.
DisplayFormat expand_shorthand(const attr::Display& display, const Vec<Field>& fields);

struct FmtArguments {
  TextSet named;  // identifiers given as `name = value`
};

// Removes the longest run of ASCII digits from the front of `rest`.
Str take_int(Str& rest);
// Removes `r#`? followed by the longest run of identifier characters
// (XID_Continue: ASCII letters, digits and `_`, and their kin in every
// script) from the front of `rest`; the Ident carries `span`.
lex::Ident take_ident(Str& rest, SpanId span);

// The explicitly named arguments among a display attribute's arguments.
FmtArguments explicit_named_args(parse::TokenCursor& input);
Result<FmtArguments> try_explicit_named_args(parse::TokenCursor& input);
// A plain walk over the top-level tokens; it cannot fail.
FmtArguments fallback_explicit_named_args(parse::TokenCursor& input);

}  // namespace marrow::model
