// Code generation: the driver (derive, try_expand), what a failed derive
// returns (compile_error_tokens, fallback), and the struct and enum
// expansions. What these share is in helpers.hpp.
#pragma once

#include "base/maybe.hpp"
#include "check/valid.hpp"
#include "lex/error.hpp"
#include "lex/tokens.hpp"
#include "model/ast.hpp"
#include "parse/parser.hpp"

namespace marrow::expand {

// ---- driver and fallback (expand.cpp) ----

// The generated items, or the compile errors followed by the stand-by
// implementations; `error`, when given, receives the error they report.
lex::TokenStream derive(const parse::TypeDefinition& input, check::Toolchain toolchain = {},
                        Maybe<ExpansionError>* error = nullptr);
// Model, validation, expansion; the first error ends it.
Result<lex::TokenStream> try_expand(const parse::TypeDefinition& input,
                                    check::Toolchain toolchain = {});
// `::core::compile_error! { "message" }`: the path and `!` carry the start
// span, the braces and the literal the end span.
lex::TokenStream compile_error_tokens(const ExpansionError& error);
// The compile errors, then stand-by `Error` and `Display` implementations
// and a stand-by `From` for each `#[from]` type that can have one.
lex::TokenStream fallback(const parse::TypeDefinition& input, ExpansionError error,
                          check::Toolchain toolchain = {});

// ---- struct and enum expansion (expand_struct.cpp, expand_enum.cpp) ----

// `toolchain` chooses the error trait's path (error_trait_path).
lex::TokenStream impl_struct(model::Struct&& input, check::Toolchain toolchain = {});
lex::TokenStream impl_enum(model::Enum&& input, check::Toolchain toolchain = {});

}  // namespace marrow::expand
