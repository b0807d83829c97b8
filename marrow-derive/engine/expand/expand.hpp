// Code generation: the driver (derive, try_expand), what a failed derive
// returns (compile_error_tokens, fallback), and the struct and enum
// expansions. What these share is in helpers.hpp.
#pragma once

#include "base/maybe.hpp"
#include "check/valid.hpp"
#include "model/ast.hpp"
#include "lex/error.hpp"
#include "parse/parser.hpp"
#include "lex/tokens.hpp"

namespace marrow {

using ExpansionError = syntax::Error;

namespace expand {

// ---- driver and fallback (expand.cpp) ----

// The generated items, or the compile errors followed by the stand-by
// implementations; `error`, when given, receives the error they report.
syntax::TokenStream derive(const syntax::TypeDefinition& input, Toolchain toolchain = {},
                           Maybe<ExpansionError>* error = nullptr);
// Model, validation, expansion; the first error ends it.
syntax::Result<syntax::TokenStream> try_expand(const syntax::TypeDefinition& input,
                                               Toolchain toolchain = {});
// `::core::compile_error! { "message" }`: the path and `!` carry the start
// span, the braces and the literal the end span.
syntax::TokenStream compile_error_tokens(const ExpansionError& error);
// The compile errors, then stand-by `Error` and `Display` implementations
// and a stand-by `From` for each `#[from]` type that can have one.
syntax::TokenStream fallback(const syntax::TypeDefinition& input, ExpansionError error);

// ---- struct and enum expansion (expand_struct.cpp, expand_enum.cpp) ----

syntax::TokenStream impl_struct(ast::Struct&& input);
syntax::TokenStream impl_enum(ast::Enum&& input);

}  // namespace expand
}  // namespace marrow
