#include "model/span.hpp"

#include "model/ast.hpp"

namespace marrow {
namespace span {

syntax::SpanId member_span(const ast::FieldMember& member) {
  return member.is_named() ? member.name.span : member.span;
}

}  // namespace span

namespace ast {

syntax::SpanId FieldMember::member_span() const { return span::member_span(*this); }

}  // namespace ast
}  // namespace marrow
