// The formatting traits a display placeholder asks for, in their order (which
// orders placeholder pairs and inferred bounds), and their paths.
#pragma once

#include <stdint.h>

#include "base/str.hpp"
#include "lex/tokens.hpp"

namespace marrow::attr {

enum class Trait : uint8_t {
  Debug,
  Display,
  Octal,
  LowerHex,
  UpperHex,
  Pointer,
  Binary,
  LowerExp,
  UpperExp,
};

Str trait_name(Trait t);
// `::core::fmt::Debug`, every token with the call-site span.
void trait_to_tokens(Trait t, lex::TokenStream& out);
lex::TokenStream trait_tokens(Trait t);

}  // namespace marrow::attr
