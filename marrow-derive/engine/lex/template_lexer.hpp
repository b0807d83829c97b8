// The tokenizer of the engine's own templates: ASCII Rust text with `#name`
// holes, tokenized as the full lexer (source/lexer) would tokenize it, for the
// tokens templates are written with: identifiers (raw ones too), lifetimes,
// punctuation with its jointness, string, character and number literals, and
// matched groups. Literals are taken as written, not judged. Comments, doc
// comments, other literal forms and characters above ASCII are no template
// text and fail.
#pragma once

#include <stdint.h>

#include "base/result.hpp"
#include "base/str.hpp"
#include "base/vec.hpp"
#include "lex/tokens.hpp"

namespace marrow::lex {

// Appends the tokens of `text` to `tokens`, every one with the call-site
// span, and the index of each hole's name to `holes`. A hole is kept as its
// name alone: the `#` is dropped, and the name's JOINT flag says whether
// punctuation follows it with no space between. A `#` followed by an
// identifier (white space between allowed) is a hole; `#[...]` and `#![...]`
// stay attributes.
Status lex_template(Str text, TokenStream& tokens, Vec<uint32_t>& holes);

}  // namespace marrow::lex
