// Which span stands for a field member in generated code.
#pragma once

#include "lex/tokens.hpp"
#include "model/ast.hpp"

namespace marrow::model {

// The identifier's span for a name; the stored span for a position.
SpanId member_span(const FieldMember& member);

}  // namespace marrow::model
