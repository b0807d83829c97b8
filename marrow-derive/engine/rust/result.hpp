// Failures as values: an Error blames a range of spans with a fixed message,
// and a fallible step returns Result<T>, holding either a T or one Error.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "rust/tokens.hpp"

namespace marrow::rust {

struct Error {
  SpanId start;
  SpanId end;
  std::string message;
};

inline Error error_at(SpanId span, std::string message) {
  return Error{span, span, std::move(message)};
}
// The "spanned" form: from the first to the last token of a range; a range
// that holds no tokens blames the call site.
inline Error error_spanning(const TokenRange& r, std::string message) {
  return Error{r.first_span(), r.last_span(), std::move(message)};
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  Result(Error e) : error_(std::move(e)) {}      // NOLINT: implicit by design

  explicit operator bool() const { return value_.has_value(); }
  bool ok() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T take() { return std::move(*value_); }
  const Error& error() const& { return error_; }
  Error error() && { return std::move(error_); }

 private:
  std::optional<T> value_;
  Error error_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error e) : failed_(true), error_(std::move(e)) {}  // NOLINT: implicit by design

  explicit operator bool() const { return !failed_; }
  bool ok() const { return !failed_; }
  const Error& error() const& { return error_; }
  Error error() && { return std::move(error_); }

 private:
  bool failed_ = false;
  Error error_;
};

using Status = Result<void>;

}  // namespace marrow::rust
