// The attribute reader's messages; validation reports the duplicates that
// only show across the fields of one list with the same texts.
#pragma once

#include "base/diagnostic.hpp"

namespace marrow::attr {

inline constexpr Diagnostic DUPLICATE_TRANSPARENT =
    diagnostic("duplicate #[error(transparent)] attribute");
inline constexpr Diagnostic ONLY_ONE_DISPLAY =
    diagnostic("only one #[error(...)] attribute is allowed");
inline constexpr Diagnostic DUPLICATE_SOURCE = diagnostic("duplicate #[source] attribute");
inline constexpr Diagnostic DUPLICATE_BACKTRACE = diagnostic("duplicate #[backtrace] attribute");
inline constexpr Diagnostic DUPLICATE_FROM = diagnostic("duplicate #[from] attribute");
inline constexpr Diagnostic UNEXPECTED_IN_ATTRIBUTE = diagnostic("unexpected token in attribute");
inline constexpr Diagnostic EXPECTED_ERROR_LIST =
    diagnostic("expected attribute arguments in parentheses: #[error(...)]");
inline constexpr Diagnostic EXPECTED_ERROR_PARENS =
    diagnostic("expected parentheses: #[error(...)]");
inline constexpr Diagnostic SUFFIXED_INDEX = diagnostic("expected unsuffixed integer");
inline constexpr Diagnostic INDEX_TOO_LARGE = diagnostic("number too large to fit in target type");

}  // namespace marrow::attr
