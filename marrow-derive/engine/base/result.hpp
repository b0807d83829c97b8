// Failures as values: an ExpansionError blames a range of spans with one of
// the stages' diagnostics, and a fallible step returns Result<T>, holding
// either a T or one ExpansionError.
#pragma once

#include <new>

#include "base/diagnostic.hpp"
#include "base/hot.hpp"
#include "base/span_id.hpp"
#include "base/str.hpp"
#include "base/traits.hpp"

namespace marrow {

// Trivially destructible, and so is a Status: a function that returns one
// leaves no cleanup behind at each early return (which clang -O0 compiles as a
// switch, each a block for its slow instruction selector), and a successful
// step ends its Status without a call.
struct ExpansionError {
  SpanId start;
  SpanId end;
  ErrorKind kind;
  // The diagnostic's text, followed by its detail if it has one. A message
  // without a detail is the diagnostic's own text (a string literal); one
  // with a detail lives in the thread's current MessageStore
  // (base/message_store.hpp), as long as that store does.
  Str message;
};

inline ExpansionError error_at(SpanId span, Diagnostic d) {
  return ExpansionError{span, span, d.kind, Str(d.text, d.len)};
}
// A diagnostic whose text has a `{}` hole, with `detail` in the hole:
// "expected {}" and "`>`" give "expected `>`". The message is kept in the
// current MessageStore; `detail` may be another error's message.
ExpansionError error_at(SpanId span, Diagnostic d, Str detail);

// What a Result holds whatever its T: whether it failed, and the error if it
// did, ahead of the value. One class for every Result, so that the flag's and
// the error's accessors are compiled once rather than once per T.
class ResultState {
 public:
  explicit operator bool() const { return ok_; }
  bool ok() const { return ok_; }
  // Only of a failed Result.
  const ExpansionError& error() const { return error_; }

 protected:
  // Inline even at -O0: every success and every `return {}` makes one.
  MARROW_HOT ResultState() : ok_(true) {}
  ResultState(const ExpansionError& e) : ok_(false), error_(e) {}

  bool ok_;
  // Left unconstructed on success, which writes only the flag.
  union {
    ExpansionError error_;
  };
};

// The value lives in a union rather than in a std::optional: a Result is
// instantiated for some sixty types, and this form costs the compiler a
// handful of member functions per type instead of optional's layered bases.
//
// A Result of a T that needs no ending (an offset, a span, a flag, a node of
// plain fields) needs none either, as a Status needs none: a partial
// specialization without the destructor, chosen when the Result is
// instantiated (T may still be incomplete where a Result<T> is only named).
// Both share their members through MARROW_RESULT_MEMBERS_.

template <bool>
struct ResultEndsTrivially {};
template <>
struct ResultEndsTrivially<true> {
  using type = void;
};

#define MARROW_RESULT_MEMBERS_                                             \
 public:                                                                   \
  /* Both converting constructors are implicit by design. */               \
  Result(T value) { /* NOLINT */                                           \
    ::new (static_cast<void*>(&value_)) T(MARROW_MOVE(value));             \
  }                                                                        \
  Result(const ExpansionError& e) : ResultState(e) {} /* NOLINT */         \
  Result(Result&& o) : ResultState(o) {                                    \
    if (ok_) ::new (static_cast<void*>(&value_)) T(MARROW_MOVE(o.value_)); \
  }                                                                        \
  Result(const Result& o) : ResultState(o) {                               \
    if (ok_) ::new (static_cast<void*>(&value_)) T(o.value_);              \
  }                                                                        \
  Result& operator=(Result o) {                                            \
    if (ok_) value_.~T();                                                  \
    ResultState::operator=(o);                                             \
    if (ok_) ::new (static_cast<void*>(&value_)) T(MARROW_MOVE(o.value_)); \
    return *this;                                                          \
  }                                                                        \
                                                                           \
  T& operator*() { return value_; }                                        \
  const T& operator*() const { return value_; }                            \
  T* operator->() { return &value_; }                                      \
  const T* operator->() const { return &value_; }                          \
  T take() { return MARROW_MOVE(value_); }                                 \
                                                                           \
 private:                                                                  \
  union {                                                                  \
    T value_;                                                              \
  };

template <class T, class = void>
class [[nodiscard]] Result : public ResultState {
 public:
  ~Result() {
    if (ok_) value_.~T();
  }
  MARROW_RESULT_MEMBERS_
};

template <class T>
class [[nodiscard]] Result<T, typename ResultEndsTrivially<MARROW_TRIVIALLY_DESTRUCTIBLE(T)>::type>
    : public ResultState {
  MARROW_RESULT_MEMBERS_
};

template <>
class [[nodiscard]] Result<void> : public ResultState {
 public:
  Result() = default;
  Result(const ExpansionError& e) : ResultState(e) {}  // NOLINT: implicit by design
};

using Status = Result<void>;

static_assert(MARROW_TRIVIALLY_DESTRUCTIBLE(Status) &&
                  MARROW_TRIVIALLY_DESTRUCTIBLE(Result<SpanId>),
              "a Status, and a Result of a value that needs no ending, leave "
              "nothing to clean up");

#undef MARROW_RESULT_MEMBERS_

}  // namespace marrow

// The one early-return step of a fallible function: a failed Status or Result
// hands its error to the caller unchanged.
//
//   MARROW_RETURN_IF_ERROR(check_fields(fields));
//   MARROW_ASSIGN_OR_RETURN(Ident name, cur.parse_ident());
#define MARROW_RETURN_IF_ERROR(expr)                                                  \
  do {                                                                                \
    if (auto marrow_status_ = (expr); !marrow_status_) return marrow_status_.error(); \
  } while (0)

#define MARROW_CONCAT_INNER_(a, b) a##b
#define MARROW_CONCAT_(a, b) MARROW_CONCAT_INNER_(a, b)
#define MARROW_ASSIGN_OR_RETURN(lhs, expr) \
  MARROW_ASSIGN_OR_RETURN_IMPL_(MARROW_CONCAT_(marrow_result_, __LINE__), lhs, expr)
#define MARROW_ASSIGN_OR_RETURN_IMPL_(tmp, lhs, expr) \
  auto tmp = (expr);                                  \
  if (!tmp) return tmp.error();                       \
  lhs = tmp.take()
