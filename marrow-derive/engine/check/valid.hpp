// Validation: the rules relating levels, fields and variants, checked after
// the model is built and before anything is generated. Free functions over
// the model; each returns its first failure and never changes the model.
#pragma once

#include "attr/attr.hpp"
#include "base/vec.hpp"
#include "lex/error.hpp"
#include "model/ast.hpp"
#include "parse/parser.hpp"

namespace marrow::check {

// What the engine knows of the compiler that builds the expansion. Four
// bytes rather than three: clang's -O0 fast instruction selector cannot load,
// store or pass a 3-byte value, and hands every block that does to the slow
// one (21 M instructions of a one-unit compile).
struct alignas(4) Toolchain {
  // `std::error::Request` exists (nightly): a backtrace can be provided.
  bool provide = true;
  // The runtime crate has its `std` feature: a backtrace can be offered.
  bool std = true;
  // A crate of the build is `#![no_std]`: the error trait is named through
  // `::core`, for every crate of the build (the same trait).
  bool core_error = false;
};

// A Struct or an Enum, as the model holds it.
Status validate(const model::Input& input);
Status validate(const model::Struct& s);
Status validate(const model::Enum& e);
Status validate(const model::Variant& v);
Status validate(const model::Field& field);

Status check_non_field_attrs(const attr::Attrs& attrs);
Status check_field_attrs(const Vec<model::Field>& fields);
// Whether `fields` has a #[from] field for which every rule of
// check_field_attrs about From holds: what a failed derive's stand-by From
// impls ask before they stand in for the conversion.
bool from_rules_hold(const Vec<model::Field>& fields);
bool same_member(const model::Field& a, const model::Field& b);
bool contains_non_static_lifetime(const parse::TypeExpr& ty);
// Checked after Input::validate: a backtrace field needs std and `provide`.
Status check_backtrace_supported(const model::Input& input, Toolchain toolchain);

}  // namespace marrow::check
