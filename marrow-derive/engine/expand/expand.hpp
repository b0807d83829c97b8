// Code generation: the driver, the stand-by output of a failed derive, and the
// struct and enum expansions with the helpers they share.
#pragma once

#include <cstdint>

#include "check/valid.hpp"
#include "syntax/parser.hpp"
#include "syntax/error.hpp"
#include "syntax/tokens.hpp"

namespace marrow {

using ExpansionError = syntax::Error;

namespace ast {
struct Struct;
struct Enum;
struct Field;
}  // namespace ast

namespace expand {

// ---- driver (expand.cpp) ----

// The generated items, or the compile errors followed by the stand-by
// implementations.
syntax::TokenStream derive(const syntax::TypeDefinition& input, Toolchain toolchain = {});
// Model, validation, expansion; the first error ends it.
syntax::Result<syntax::TokenStream> try_expand(const syntax::TypeDefinition& input,
                                               Toolchain toolchain = {});
// `::core::compile_error! { "message" }`: the path and `!` carry the start
// span, the braces and the literal the end span.
syntax::TokenStream compile_error_tokens(const ExpansionError& error);
// The compile errors, then stand-by `Error` and `Display` implementations.
syntax::TokenStream fallback(const syntax::TypeDefinition& input, ExpansionError error);

// ---- struct and enum expansion (expand_struct.cpp, expand_enum.cpp) ----

syntax::TokenStream impl_struct(ast::Struct&& input);
syntax::TokenStream impl_enum(ast::Enum&& input);

// ---- helpers (expand_helpers.cpp) ----

// `{a, b}`, `(_0, _1)` or `{}`: binds each field under its binding name.
syntax::TokenStream fields_pat(const Vec<ast::Field>& fields);
// `{from: source, backtrace: ::core::convert::From::from(...),}`.
syntax::TokenStream from_initializer(const ast::Field& from_field, const ast::Field* backtrace_field);
// `use marrow::__private::AsDisplay as _;` when `needed`, else nothing.
void use_as_display(bool needed, syntax::TokenStream& out);
// The T of `Option<T>` (any path ending in `Option` with one type argument).
const syntax::TypeExpr* type_parameter_of_option(const syntax::TypeExpr& ty);
bool type_is_option(const syntax::TypeExpr& ty);
// The tokens of the Option's argument, or of the type itself.
syntax::TokenStream unoptional_type(const syntax::TypeExpr& ty);

}  // namespace expand
}  // namespace marrow
