/*
 * Chooses between a member's two stored spans by whether it is named.
 */
#include "model/span.hpp"

namespace marrow::model {

SpanId member_span(const FieldMember& member) {
  return member.is_named() ? member.name.span : member.span;
}

}  // namespace marrow::model
