// The input model: the struct or enum being derived, as the later stages see
// it. Records own their Attrs, names and lists, and borrow syntax (fields,
// types, attributes, generics) from the TypeDefinition, which outlives them.
//
// The records are plain data: building them is ast.cpp; field roles
// (prop.hpp), member spans (span.hpp), the shorthand rewrite (fmt.hpp) and
// validation (check/valid.hpp) are free functions over them.
#pragma once

#include <stdint.h>

#include "attr/attr.hpp"
#include "base/maybe.hpp"
#include "base/vec.hpp"
#include "lex/error.hpp"
#include "lex/tokens.hpp"
#include "parse/parser.hpp"

namespace marrow::model {

class ParamsInScope;

// How generated code reaches a field: by name, or by 0-based position with
// a span (the positional span of its struct or variant).
struct FieldMember {
  enum class Kind : uint8_t { Named, Positional };
  Kind kind = Kind::Named;
  lex::Ident name;     // Named
  uint32_t index = 0;  // Positional
  SpanId span;         // Positional

  bool is_named() const { return same(kind, Kind::Named); }
  // The identifier, or an unsuffixed integer literal with `span`.
  void to_tokens(lex::TokenStream& out) const;
  // The binding name under which fields_pat binds the field: the name
  // itself, or `_N` with `span`.
  lex::Ident binding() const;
  // The span of binding(): where the binding is made, and so where generated
  // references to it resolve.
  SpanId binding_span() const { return is_named() ? name.span : span; }
  // Names equal by text, positions by number; a name never equals a position.
  friend bool operator==(const FieldMember& a, const FieldMember& b);
};

struct Field {
  const parse::FieldNode* node = nullptr;
  attr::Attrs helper_attrs;
  FieldMember selector;
  const parse::TypeExpr* field_type = nullptr;
  bool mentions_type_param = false;

  static Result<Field> from_parsed(uint32_t index, const parse::FieldNode& node,
                                   const ParamsInScope& scope, SpanId positional_span);
  static Result<Vec<Field>> multiple_from_parsed(const parse::Fields& fields,
                                                 const ParamsInScope& scope,
                                                 SpanId positional_span);
};

// What a struct's or a variant's display attribute writes: the reader's
// attr::Display with its format shorthand rewritten against the item's own
// fields (expand_shorthand in fmt.hpp).
struct DisplayFormat {
  parse::StringLit format;
  lex::TokenStream args;  // begins with its own comma when not empty
  bool needs_write_macro = false;
  bool uses_as_display = false;
  attr::PlaceholderTraits placeholder_traits;

  // The statement that writes the message to `__formatter`:
  // `::core::write!(__formatter, "...", args)` or
  // `__formatter.write_str("...")`.
  void to_tokens(lex::TokenStream& out) const;
};

struct Variant {
  const parse::VariantNode* node = nullptr;
  attr::Attrs helper_attrs;  // the enum's display or transparent handed down
  lex::Ident name;
  Vec<Field> fields;
  Maybe<DisplayFormat> display;  // present with helper_attrs.display

  static Result<Variant> from_parsed(const parse::VariantNode& node, const ParamsInScope& scope,
                                     SpanId enum_positional_span);
};

struct Struct {
  attr::Attrs helper_attrs;
  lex::Ident name;
  const parse::GenericParams* generic_params = nullptr;
  Vec<Field> fields;
  Maybe<DisplayFormat> display;  // present with helper_attrs.display

  static Result<Struct> from_parsed(const parse::TypeDefinition& def);
};

struct Enum {
  attr::Attrs helper_attrs;  // the enum-level display stays unexpanded
  lex::Ident name;
  const parse::GenericParams* generic_params = nullptr;
  Vec<Variant> variants;

  static Result<Enum> from_parsed(const parse::TypeDefinition& def);
};

struct Input {
  enum class Kind : uint8_t { Struct, Enum };
  Kind kind = Kind::Struct;
  Struct struct_;  // Kind::Struct; empty otherwise
  Enum enum_;      // Kind::Enum; empty otherwise

  // A union fails with "union as errors are not supported".
  static Result<Input> from_parsed(const parse::TypeDefinition& def);
};

}  // namespace marrow::model
