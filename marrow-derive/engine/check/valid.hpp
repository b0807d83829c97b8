// Validation: the rules relating levels, fields and variants, checked after
// the model is built and before anything is generated. The validate()
// methods of the model (ast.hpp) are defined in valid.cpp.
#pragma once

#include "attr/attr.hpp"
#include "syntax/parser.hpp"
#include "syntax/error.hpp"
#include "base/vec.hpp"

namespace marrow {
namespace ast {
struct Field;
struct Input;
}  // namespace ast

// What the engine knows of the compiler that builds the expansion.
struct Toolchain {
  // `std::error::Request` exists (nightly): a backtrace can be provided.
  bool provide = true;
};

namespace valid {

syntax::Status check_non_field_attrs(const attr::Attrs& attrs);
syntax::Status check_field_attrs(const Vec<ast::Field>& fields);
bool same_member(const ast::Field& a, const ast::Field& b);
bool contains_non_static_lifetime(const syntax::TypeExpr& ty);
// Checked after Input::validate: a backtrace field needs `provide`.
syntax::Status check_backtrace_supported(const ast::Input& input, Toolchain toolchain);

}  // namespace valid
}  // namespace marrow
