// The one form of an error message: a named constant of its stage, with a
// kind where code must tell errors apart. Code asks the kind, never the text,
// so rewording a message changes no behaviour.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace marrow {

enum class ErrorKind : uint8_t {
  // Nothing tells this error apart from another.
  Other,
  // The parser's nesting limit: a tentative parse passes it up rather than
  // trying another reading of the same tokens.
  NestingTooDeep,
};

// A literal type: each stage declares its messages as `inline constexpr`
// constants, built with `diagnostic` from a string literal. The text must
// outlive every error: an error without a detail views it, uncopied.
struct Diagnostic {
  ErrorKind kind;
  const char* text;
  uint32_t len;
};

template <size_t N>
constexpr Diagnostic diagnostic(const char (&text)[N], ErrorKind kind = ErrorKind::Other) {
  static_assert(N > 1, "a diagnostic has a text");
  return Diagnostic{kind, text, static_cast<uint32_t>(N - 1)};
}

}  // namespace marrow
