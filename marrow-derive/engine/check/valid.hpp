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
}

namespace valid {

syntax::Status check_non_field_attrs(const attr::Attrs& attrs);
syntax::Status check_field_attrs(const Vec<ast::Field>& fields);
bool same_member(const ast::Field& a, const ast::Field& b);
bool contains_non_static_lifetime(const syntax::TypeExpr& ty);

}  // namespace valid
}  // namespace marrow
