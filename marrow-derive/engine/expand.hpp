// Code generation: the driver, the stand-by output of a failed derive, and the
// struct and enum expansions with the helpers they share.
#pragma once

#include <cstdint>

#include "rust/parser.hpp"
#include "rust/result.hpp"
#include "rust/tokens.hpp"

namespace marrow {

using ExpansionError = rust::Error;

namespace ast {
struct Struct;
struct Enum;
struct Field;
}  // namespace ast

namespace expand {

// ---- driver (expand.cpp) ----

// The generated items, or the compile errors followed by the stand-by
// implementations.
rust::TokenStream derive(const rust::TypeDefinition& input);
// Model, validation, expansion; the first error ends it.
rust::Result<rust::TokenStream> try_expand(const rust::TypeDefinition& input);
// `::core::compile_error! { "message" }`: the path and `!` carry the start
// span, the braces and the literal the end span.
rust::TokenStream compile_error_tokens(const ExpansionError& error);
// The compile errors, then stand-by `Error` and `Display` implementations.
rust::TokenStream fallback(const rust::TypeDefinition& input, ExpansionError error);

// ---- struct and enum expansion (expand_struct.cpp, expand_enum.cpp) ----

rust::TokenStream impl_struct(ast::Struct&& input);
rust::TokenStream impl_enum(ast::Enum&& input);

// ---- helpers (expand_helpers.cpp) ----

// `{a, b}`, `(_0, _1)` or `{}`: binds each field under its binding name.
rust::TokenStream fields_pat(const Vec<ast::Field>& fields);
// `{from: source, backtrace: ::core::convert::From::from(...),}`.
rust::TokenStream from_initializer(const ast::Field& from_field, const ast::Field* backtrace_field);
// `use marrow::__private::AsDisplay as _;` when `needed`, else nothing.
void use_as_display(bool needed, rust::TokenStream& out);
// The T of `Option<T>` (any path ending in `Option` with one type argument).
const rust::TypeExpr* type_parameter_of_option(const rust::TypeExpr& ty);
bool type_is_option(const rust::TypeExpr& ty);
// The tokens of the Option's argument, or of the type itself.
rust::TokenStream unoptional_type(const rust::TypeExpr& ty);

}  // namespace expand
}  // namespace marrow
