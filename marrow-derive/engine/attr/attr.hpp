// The helper attributes of one item, condensed: `#[error(...)]`, `#[source]`,
// `#[from]`, `#[backtrace]`; the display attribute's argument tokens; the
// formatting traits that placeholders use.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "base/maybe.hpp"
#include "syntax/cursor.hpp"
#include "syntax/parser.hpp"
#include "syntax/error.hpp"
#include "syntax/tokens.hpp"
#include "base/vec.hpp"

namespace marrow {

namespace ast {
struct Field;
}

namespace attr {

// The formatting traits, in their order (which orders placeholder pairs).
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

std::string_view trait_name(Trait t);
// `::core::fmt::Debug`, every token with the call-site span.
void trait_to_tokens(Trait t, syntax::TokenStream& out);
syntax::TokenStream trait_tokens(Trait t);

// (field index, trait), ordered by index, then by trait, without repeats.
using PlaceholderTraits = Vec<std::pair<uint32_t, Trait>>;

// One `#[error("...", args)]`; absent (false) until read from an attribute.
struct Display {
  const syntax::AttributeNode* attribute = nullptr;
  syntax::StringLit format;
  syntax::TokenStream args;  // begins with its own comma when not empty
  bool needs_write_macro = false;
  bool uses_as_display = false;
  PlaceholderTraits placeholder_traits;

  // The statement that writes the message to `__formatter`:
  // `::core::write!(__formatter, "...", args)` or
  // `__formatter.write_str("...")`.
  void to_tokens(syntax::TokenStream& out) const;
  syntax::TokenStream to_token_stream() const;

  // Rewrites `{name}`/`{0:?}` placeholders into named arguments bound to the
  // fields' local bindings (fmt.cpp). Never fails; a placeholder it cannot
  // handle leaves the record as it was, for the formatting macro to report.
  void expand_shorthand(const Vec<ast::Field>& fields);

  explicit operator bool() const { return attribute != nullptr; }
};

// One `#[error(transparent)]`; absent (false) until read from an attribute.
struct Transparent {
  const syntax::AttributeNode* attribute = nullptr;
  syntax::SpanId span;  // the `transparent` keyword

  explicit operator bool() const { return attribute != nullptr; }
};

struct Attrs {
  Display display;
  const syntax::AttributeNode* source = nullptr;
  const syntax::AttributeNode* backtrace = nullptr;
  const syntax::AttributeNode* from = nullptr;  // the bare form only
  Transparent transparent;

  // The format literal's span, else the `transparent` keyword's, else none.
  Maybe<syntax::SpanId> span() const;
};

// Reads the outer attributes of one struct, enum, variant or field.
syntax::Result<Attrs> get(const Vec<syntax::AttributeNode>& attributes);
// Reads one `#[error(...)]` into `attrs`.
syntax::Status parse_error_attribute(Attrs& attrs, const syntax::AttributeNode& attribute);

// The `transparent` keyword on a cursor.
bool peek_transparent(const syntax::TokenCursor& c);
syntax::Result<syntax::SpanId> parse_transparent(syntax::TokenCursor& c);
inline constexpr std::string_view TRANSPARENT_DISPLAY = "`transparent`";

// Collects the tokens after the format string, rewriting `.name` and `.0` at
// the start of an expression into the fields' binding names. Consumes every
// remaining token.
syntax::Result<syntax::TokenStream> parse_token_expr(syntax::TokenCursor& input, bool expr_start);

}  // namespace attr
}  // namespace marrow
