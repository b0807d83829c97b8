#include "model/span.hpp"

namespace marrow::span {

SpanId member_span(const ast::FieldMember& member) {
  return member.is_named() ? member.name.span : member.span;
}

}  // namespace marrow::span
