// A token stream as text, one token per line: kind, spelling, flags and span
// id. For the tests and fuzzers, which compare streams through it.
#pragma once

#include "base/text.hpp"
#include "lex/tokens.hpp"

namespace marrow::lex {

Text dump(const TokenStream& s);

}  // namespace marrow::lex
