// A readable dump of the input model a derive builds, for marrow-expand.
#pragma once

#include <string>

#include "lex/tokens.hpp"

namespace marrow::tools {

// Parses `input`, builds its model and describes it: each display's format
// text and arguments after shorthand expansion, its trait pairs, each field's
// roles and whether its type mentions a type parameter. Errors are described
// too, as "model: error: ...".
std::string model_dump(const lex::TokenStream& input);

}  // namespace marrow::tools
