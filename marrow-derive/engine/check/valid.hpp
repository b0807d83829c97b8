// Validation: the rules relating levels, fields and variants, checked after
// the model is built and before anything is generated. Free functions over
// the model; each returns its first failure and never changes the model.
#pragma once

#include "attr/attr.hpp"
#include "base/vec.hpp"
#include "model/ast.hpp"
#include "lex/error.hpp"
#include "parse/parser.hpp"

namespace marrow {

// What the engine knows of the compiler that builds the expansion.
struct Toolchain {
  // `std::error::Request` exists (nightly): a backtrace can be provided.
  bool provide = true;
};

}  // namespace marrow

namespace marrow::valid {

// A Struct or an Enum, as the model holds it.
Status validate(const ast::Input& input);
Status validate(const ast::Struct& s);
Status validate(const ast::Enum& e);
Status validate(const ast::Variant& v);
Status validate(const ast::Field& field);

Status check_non_field_attrs(const attr::Attrs& attrs);
Status check_field_attrs(const Vec<ast::Field>& fields);
bool same_member(const ast::Field& a, const ast::Field& b);
bool contains_non_static_lifetime(const parse::TypeExpr& ty);
// Checked after Input::validate: a backtrace field needs `provide`.
Status check_backtrace_supported(const ast::Input& input, Toolchain toolchain);

}  // namespace marrow::valid
