// The engine entry: a derive's input tokens in, its output tokens out.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "base/maybe.hpp"
#include "base/text.hpp"
#include "check/valid.hpp"
#include "lex/error.hpp"
#include "lex/tokens.hpp"

namespace marrow::entry {

// What one derive produced: the tokens handed back to the compiler, and the
// error they report, if any (for marrow-expand and the tests).
struct Expansion {
  lex::TokenStream tokens;
  Maybe<ExpansionError> error;
};

// Parses the input as a type definition and expands it. A parse failure gives
// only its compile error; a failure after parsing gives the compile error and
// the stand-by implementations.
Expansion expand_input(const lex::TokenStream& input, check::Toolchain toolchain = {});

// Appends the output records of `tokens` to `out`; "output too large" when
// the stream outgrew its 32-bit offsets while it was built, "out of memory"
// when the records' buffer cannot be had.
Status encode_output(const lex::TokenStream& tokens, Text& out);

}  // namespace marrow::entry

// The C entry the bridge calls. Returns 0 with `*out` holding output records,
// or 1 with `*out` holding a UTF-8 message describing an internal failure.
// `*out` is allocated by the engine and released with marrow_free. No C++
// exception crosses this boundary.
extern "C" int marrow_derive_error(const uint8_t* input, size_t input_len, uint8_t** out,
                                   size_t* out_len);
extern "C" void marrow_free(uint8_t* buffer);
