// Field roles: which field of a struct or variant is the from field, the
// source field and the backtrace field. Pure functions over the model; the
// model's role methods (ast.hpp) forward to them.
#pragma once

#include "syntax/parser.hpp"
#include "base/vec.hpp"

namespace marrow {
namespace ast {
struct Field;
}

namespace prop {

const ast::Field* from_field(const Vec<ast::Field>& fields);
const ast::Field* source_field(const Vec<ast::Field>& fields);
const ast::Field* backtrace_field(const Vec<ast::Field>& fields);
// A path whose last segment is `Backtrace` with no (or empty `<>`) arguments.
bool type_is_backtrace(const syntax::TypeExpr& ty);
// The backtrace field a From conversion must fill itself: none when the
// converted field is the backtrace field.
const ast::Field* distinct_backtrace_field(const ast::Field& backtrace_field,
                                           const ast::Field* from_field);

}  // namespace prop
}  // namespace marrow
