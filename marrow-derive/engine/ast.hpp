// The input model: the struct or enum being derived, as the later stages see
// it. Records own their Attrs, names and lists, and borrow syntax (fields,
// types, attributes, generics) from the TypeDefinition, which outlives them.
//
// Methods are defined where their rule lives: building in ast.cpp, field
// roles in prop.cpp, member spans in span.cpp, validation in valid.cpp.
#pragma once

#include <cstdint>

#include "attr.hpp"
#include "rust/parser.hpp"
#include "rust/result.hpp"
#include "rust/tokens.hpp"
#include "vec.hpp"

namespace marrow {

namespace generics {
class ParamsInScope;
}

namespace ast {

// How generated code reaches a field: by name, or by 0-based position with
// a span (the positional span of its struct or variant).
struct FieldMember {
  enum class Kind : uint8_t { Named, Positional };
  Kind kind = Kind::Named;
  rust::Ident name;      // Named
  uint32_t index = 0;    // Positional
  rust::SpanId span;     // Positional

  bool is_named() const { return kind == Kind::Named; }
  // The identifier, or an unsuffixed integer literal with `span`.
  void to_tokens(rust::TokenStream& out) const;
  // The binding name under which fields_pat binds the field: the name
  // itself, or `_N` with `span`.
  rust::Ident binding() const;
  // Names equal by text, positions by number; a name never equals a position.
  friend bool operator==(const FieldMember& a, const FieldMember& b);

  // span.cpp: the identifier's span, or the positional span.
  rust::SpanId member_span() const;
};

struct Field {
  const rust::FieldNode* node = nullptr;
  attr::Attrs helper_attrs;
  FieldMember selector;
  const rust::TypeExpr* field_type = nullptr;
  bool mentions_type_param = false;

  static rust::Result<Field> from_parsed(uint32_t index, const rust::FieldNode& node,
                                         const generics::ParamsInScope& scope,
                                         rust::SpanId positional_span);
  static rust::Result<Vec<Field>> multiple_from_parsed(
      const rust::Fields& fields, const generics::ParamsInScope& scope,
      rust::SpanId positional_span);

  // prop.cpp
  bool is_backtrace() const;
  rust::SpanId source_span() const;
  // valid.cpp
  rust::Status validate() const;
};

struct Variant {
  const rust::VariantNode* node = nullptr;
  attr::Attrs helper_attrs;
  rust::Ident name;
  Vec<Field> fields;

  static rust::Result<Variant> from_parsed(const rust::VariantNode& node,
                                           const generics::ParamsInScope& scope,
                                           rust::SpanId enum_positional_span);

  // prop.cpp
  const Field* from_field() const;
  const Field* source_field() const;
  const Field* backtrace_field() const;
  const Field* distinct_backtrace_field() const;
  // valid.cpp
  rust::Status validate() const;
};

struct Struct {
  attr::Attrs helper_attrs;
  rust::Ident name;
  const rust::GenericParams* generic_params = nullptr;
  Vec<Field> fields;

  static rust::Result<Struct> from_parsed(const rust::TypeDefinition& def);

  // prop.cpp
  const Field* from_field() const;
  const Field* source_field() const;
  const Field* backtrace_field() const;
  const Field* distinct_backtrace_field() const;
  // valid.cpp
  rust::Status validate() const;
};

struct Enum {
  attr::Attrs helper_attrs;  // the enum-level display stays unexpanded
  rust::Ident name;
  const rust::GenericParams* generic_params = nullptr;
  Vec<Variant> variants;

  static rust::Result<Enum> from_parsed(const rust::TypeDefinition& def);

  // prop.cpp
  bool has_source() const;
  bool has_display() const;
  bool has_backtrace() const;
  // valid.cpp
  rust::Status validate() const;
};

struct Input {
  enum class Kind : uint8_t { Struct, Enum };
  Kind kind = Kind::Struct;
  Struct struct_;  // Kind::Struct; empty otherwise
  Enum enum_;      // Kind::Enum; empty otherwise

  // A union fails with "union as errors are not supported".
  static rust::Result<Input> from_parsed(const rust::TypeDefinition& def);
  // valid.cpp
  rust::Status validate() const;
};

}  // namespace ast
}  // namespace marrow
