// Which span stands for a field member in generated code.
#pragma once

#include "model/ast.hpp"
#include "lex/tokens.hpp"

namespace marrow::model {

// The identifier's span for a name; the stored span for a position.
SpanId member_span(const FieldMember& member);

}  // namespace marrow::model
