// Validation: the rules relating levels, fields and variants, checked after
// the model is built and before anything is generated. The validate()
// methods of the model (ast.hpp) are defined in valid.cpp.
#pragma once

#include "attr.hpp"
#include "rust/parser.hpp"
#include "rust/result.hpp"
#include "vec.hpp"

namespace marrow {
namespace ast {
struct Field;
}

namespace valid {

rust::Status check_non_field_attrs(const attr::Attrs& attrs);
rust::Status check_field_attrs(const Vec<ast::Field>& fields);
bool same_member(const ast::Field& a, const ast::Field& b);
bool contains_non_static_lifetime(const rust::TypeExpr& ty);

}  // namespace valid
}  // namespace marrow
