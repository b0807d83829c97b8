// The helper attributes of one item, condensed: `#[error(...)]`, `#[source]`,
// `#[from]`, `#[backtrace]`; the display attribute's argument tokens and its
// rendering. The formatting traits are in traits.hpp.
#pragma once

#include <stdint.h>

#include "attr/traits.hpp"
#include "base/maybe.hpp"
#include "base/str.hpp"
#include "base/vec.hpp"
#include "lex/error.hpp"
#include "lex/tokens.hpp"
#include "parse/cursor.hpp"
#include "parse/parser.hpp"

namespace marrow::attr {

// A trait a placeholder asks of a field, by the field's index. A struct
// rather than a standard pair, whose conditional constructors cost the
// compiler more than the rest of this header.
struct PlaceholderTrait {
  uint32_t field;
  Trait trait;

  friend bool operator==(const PlaceholderTrait& a, const PlaceholderTrait& b) {
    return a.field == b.field && same(a.trait, b.trait);
  }
};
// Ordered by field, then by trait, without repeats.
using PlaceholderTraits = Vec<PlaceholderTrait>;

// One `#[error("...", args)]` as written; absent (false) until read from an
// attribute. The model builds what is written from it (model::DisplayFormat)
// and leaves it as it is.
struct Display {
  const parse::AttributeNode* attribute = nullptr;
  parse::StringLit format;
  lex::TokenStream args;  // begins with its own comma when not empty
  // The identifiers of `args` that the collector made of `.name` and `.N`
  // (as `name` and `_N`), by index: references to fields' bindings.
  Vec<uint32_t> member_refs;
  bool needs_write_macro = false;  // there are arguments

  explicit operator bool() const { return attribute != nullptr; }
};

// One `#[error(transparent)]`; absent (false) until read from an attribute.
struct Transparent {
  const parse::AttributeNode* attribute = nullptr;
  SpanId span;  // the `transparent` keyword

  explicit operator bool() const { return attribute != nullptr; }
};

struct Attrs {
  Display display;
  const parse::AttributeNode* source = nullptr;
  const parse::AttributeNode* backtrace = nullptr;
  const parse::AttributeNode* from = nullptr;  // the bare form only
  Transparent transparent;

  // The format literal's span, else the `transparent` keyword's, else none.
  Maybe<SpanId> span() const;
};

// Reads the outer attributes of one struct, enum, variant or field.
Result<Attrs> get(const Vec<parse::AttributeNode>& attributes);
// Whether the attribute is `#[error...]`, in whatever form.
bool is_error_attribute(const parse::AttributeNode& attribute);
// Reads one `#[error(...)]` into `attrs`.
Status parse_error_attribute(Attrs& attrs, const parse::AttributeNode& attribute);

// The `transparent` keyword on a cursor.
bool peek_transparent(const parse::TokenCursor& c);
Result<SpanId> parse_transparent(parse::TokenCursor& c);
inline constexpr Str TRANSPARENT_DISPLAY = "`transparent`";

// Collects the tokens after the format string, rewriting `.name` and `.0` at
// the start of an expression into the fields' binding names. Consumes every
// remaining token. `member_refs`, when given, receives the indices of those
// binding names in the result.
Result<lex::TokenStream> parse_token_expr(parse::TokenCursor& input, bool expr_start,
                                          Vec<uint32_t>* member_refs = nullptr);

}  // namespace marrow::attr
