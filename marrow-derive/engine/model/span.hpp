// Which span stands for a field member in generated code.
#pragma once

#include "syntax/tokens.hpp"

namespace marrow {
namespace ast {
struct FieldMember;
}

namespace span {

// The identifier's span for a name; the stored span for a position.
syntax::SpanId member_span(const ast::FieldMember& member);

}  // namespace span
}  // namespace marrow
