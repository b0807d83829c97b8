#include "entry/lib.hpp"

#include "base/libc.hpp"
#include "base/message_store.hpp"
#include "base/text.hpp"
#include "entry/diagnostics.hpp"
#include "entry/wire.hpp"
#include "expand/expand.hpp"
#include "parse/parser.hpp"

namespace marrow::entry {

Expansion expand_input(const lex::TokenStream& input, check::Toolchain toolchain) {
  Result<parse::TypeDefinition> def = parse::parse_type_definition(input);
  if (!def) {
    ExpansionError error = def.error();
    lex::TokenStream tokens = expand::compile_error_tokens(error);
    return Expansion{MARROW_MOVE(tokens), error};
  }
  Expansion out;
  out.tokens = expand::derive(*def, toolchain, &out.error);
  return out;
}

Status encode_output(const lex::TokenStream& tokens, Text& out) {
  if (tokens.overflowed()) return error_at(CALL_SITE, OUTPUT_TOO_LARGE);
  if (!encode(tokens, out)) return error_at(CALL_SITE, OUT_OF_MEMORY);
  return {};
}

namespace {

// Hands `bytes` to the caller in a malloc'd buffer. When even that fails,
// `*out` is null: the bridge reads a null failure buffer as out of memory.
int hand_over(int status, Str bytes, uint8_t** out, size_t* out_len) {
  // malloc(0) may return null; one spare byte keeps a success distinguishable.
  auto* buffer = static_cast<uint8_t*>(MARROW_MALLOC(bytes.size() + 1));
  if (buffer == nullptr) {
    *out = nullptr;
    *out_len = 0;
    return 1;
  }
  if (!bytes.empty()) MARROW_MEMCPY(buffer, bytes.data(), bytes.size());
  *out = buffer;
  *out_len = bytes.size();
  return status;
}

int run(const uint8_t* input, size_t input_len, uint8_t** out, size_t* out_len) {
  // The messages the derive's errors compose, freed when it returns: after
  // hand_over has copied out the one it reports, if any.
  MessageStore messages;
  Result<Input> in = decode_input(input, input_len);
  if (!in) return hand_over(1, in.error().message, out, out_len);
  check::Toolchain toolchain;
  toolchain.provide = (in->flags & NO_PROVIDE) == 0;
  toolchain.std = (in->flags & NO_STD) == 0;
  toolchain.core_error = (in->flags & CORE_ERROR) != 0;
  Text encoded;
  Status encoded_ok = encode_output(expand_input(in->tokens, toolchain).tokens, encoded);
  if (!encoded_ok) return hand_over(1, encoded_ok.error().message, out, out_len);
  return hand_over(0, encoded, out, out_len);
}

}  // namespace
}  // namespace marrow::entry

extern "C" int marrow_derive_error(const uint8_t* input, size_t input_len, uint8_t** out,
                                   size_t* out_len) {
  if (out == nullptr || out_len == nullptr) return 1;
  *out = nullptr;
  *out_len = 0;
  if (input == nullptr && input_len != 0) {
    return marrow::entry::hand_over(1, "no input buffer", out, out_len);
  }
  static constexpr uint8_t EMPTY = 0;
  if (input == nullptr) input = &EMPTY;
  // The engine is built without exceptions and catches nothing. The
  // allocations sized by the input or the output report their failure as
  // "out of memory"; any other ends the process (base/alloc.hpp).
  return marrow::entry::run(input, input_len, out, out_len);
}

extern "C" void marrow_free(uint8_t* buffer) { MARROW_FREE(buffer); }
