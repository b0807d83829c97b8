// Generated tokens laid out as Rust is written, for marrow-expand when rustfmt
// is not at hand.
#pragma once

#include <string>

#include "lex/tokens.hpp"

namespace marrow::tools {

// The tokens as lines of Rust: attributes on lines of their own, one item,
// statement or match arm per line, four spaces of indentation per open block,
// and spaces only where Rust style puts them (`a::b`, `f(x)`, `Vec<T>`,
// `&self`, `x: T`, `a = b`). Only whitespace is chosen: lexing the result
// gives the tokens that lexing text_form(tokens) gives, punctuation jointness
// included. Ends with a line break unless `tokens` is empty.
std::string layout(const lex::TokenStream& tokens);

}  // namespace marrow::tools
