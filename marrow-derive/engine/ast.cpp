/*
 * Turns a parsed type definition into the model the later stages work on. Input::from_parsed picks
 * the struct or enum path by body kind. Each level reads its own helper attributes first, then
 * builds its fields or variants, and the first error met is returned at once in place of a partial
 * model. Two things travel inwards: the scope of generic parameters, built once per definition,
 * and the span that unnamed fields will carry. Attributes set on an enum reach its variants in a
 * separate step, after each variant is built.
 */
#include "ast.hpp"

#include <string>
#include <utility>

#include "generics.hpp"
#include "rust/literals.hpp"

namespace marrow::ast {
namespace {

inline constexpr const char* UNION_NOT_SUPPORTED = "union as errors are not supported";

FieldMember named_member(rust::Ident name) {
  FieldMember m;
  m.kind = FieldMember::Kind::Named;
  m.name = std::move(name);
  return m;
}

FieldMember positional_member(uint32_t index, rust::SpanId span) {
  FieldMember m;
  m.kind = FieldMember::Kind::Positional;
  m.index = index;
  m.span = span;
  return m;
}

// The span positional fields get: the format literal, else the `transparent`
// keyword, else the fallback.
rust::SpanId positional_span_of(const attr::Attrs& attrs, rust::SpanId fallback) {
  return attrs.span().value_or(fallback);
}

// A variant without a display attribute of its own inherits an independent
// copy of the enum's; one that then has neither display nor transparent
// inherits the enum's transparent marker.
void hand_down(const attr::Attrs& enum_attrs, Variant& variant) {
  attr::Attrs& attrs = variant.helper_attrs;
  // The copy comes before the test below, so an inherited display is expanded too, against this
  // variant's own fields. The enum's display is left untouched for the next variant.
  if (!attrs.display) attrs.display = enum_attrs.display;
  if (attrs.display) {
    attrs.display.expand_shorthand(variant.fields);
  } else if (!attrs.transparent) {
    attrs.transparent = enum_attrs.transparent;
  }
}

}  // namespace

void FieldMember::to_tokens(rust::TokenStream& out) const {
  if (is_named()) {
    name.to_tokens(out);
  } else {
    out.push_literal(rust::decimal(index), span);
  }
}

rust::Ident FieldMember::binding() const {
  if (is_named()) return name;
  // Index 2 gives `_2`: a bare number cannot name a binding in a pattern.
  return rust::Ident{"_" + rust::decimal(index), span};
}

bool operator==(const FieldMember& a, const FieldMember& b) {
  // With the kinds known to be equal, only the member that this kind fills in is compared. Spans
  // play no part.
  if (a.kind != b.kind) return false;
  return a.is_named() ? a.name.text == b.name.text : a.index == b.index;
}

rust::Result<Field> Field::from_parsed(uint32_t index, const rust::FieldNode& node,
                                       const generics::ParamsInScope& scope,
                                       rust::SpanId positional_span) {
  rust::Result<attr::Attrs> attrs = attr::get(node.attrs);
  if (!attrs) return std::move(attrs).error();
  Field field;
  field.node = &node;
  field.helper_attrs = attrs.take();
  // A field without a name token belongs to a tuple body, and only then are `index` and the
  // positional span used.
  field.selector = node.name != rust::NO_TOKEN
                       ? named_member(rust::ident_of(*node.tokens.stream, node.name))
                       : positional_member(index, positional_span);
  field.field_type = &node.ty;
  // Only the answer is stored, because the scope is a local of the struct or enum builder and is
  // gone once that returns.
  field.mentions_type_param = scope.intersects(node.ty);
  return field;
}

rust::Result<Vec<Field>> Field::multiple_from_parsed(
    const rust::Fields& fields, const generics::ParamsInScope& scope,
    rust::SpanId positional_span) {
  Vec<Field> out;
  out.reserve(fields.fields.size());
  // The index counts declaration order from zero, so `(A, B)` yields members 0 and 1.
  for (uint32_t i = 0; i < fields.fields.size(); ++i) {
    rust::Result<Field> field = from_parsed(i, fields.fields[i], scope, positional_span);
    if (!field) return std::move(field).error();
    out.push_back(field.take());
  }
  return out;
}

// The result is not final: its display shorthand is still unexpanded and nothing is inherited
// until Enum::from_parsed passes it to hand_down.
rust::Result<Variant> Variant::from_parsed(const rust::VariantNode& node,
                                           const generics::ParamsInScope& scope,
                                           rust::SpanId enum_positional_span) {
  rust::Result<attr::Attrs> attrs = attr::get(node.attrs);
  if (!attrs) return std::move(attrs).error();
  // Taken before anything is handed down from the enum.
  rust::SpanId span = positional_span_of(*attrs, enum_positional_span);
  Variant variant;
  variant.node = &node;
  variant.helper_attrs = attrs.take();
  variant.name = rust::ident_of(*node.tokens.stream, node.name);
  rust::Result<Vec<Field>> fields = Field::multiple_from_parsed(node.fields, scope, span);
  if (!fields) return std::move(fields).error();
  variant.fields = fields.take();
  return variant;
}

rust::Result<Struct> Struct::from_parsed(const rust::TypeDefinition& def) {
  rust::Result<attr::Attrs> attrs = attr::get(def.attrs);
  if (!attrs) return std::move(attrs).error();
  generics::ParamsInScope scope(def.generics);
  // Read while `attrs` still holds the attributes; take() hands them over further down.
  rust::SpanId span = positional_span_of(*attrs, rust::CALL_SITE);
  rust::Result<Vec<Field>> fields = Field::multiple_from_parsed(def.fields, scope, span);
  if (!fields) return std::move(fields).error();
  Struct s;
  s.helper_attrs = attrs.take();
  s.fields = fields.take();
  // Expansion needs the finished field list, so it follows the assignment of `fields`.
  if (s.helper_attrs.display) s.helper_attrs.display.expand_shorthand(s.fields);
  s.name = rust::ident_of(*def.stream, def.name);
  s.generic_params = &def.generics;
  return s;
}

rust::Result<Enum> Enum::from_parsed(const rust::TypeDefinition& def) {
  rust::Result<attr::Attrs> attrs = attr::get(def.attrs);
  if (!attrs) return std::move(attrs).error();
  generics::ParamsInScope scope(def.generics);
  rust::SpanId span = positional_span_of(*attrs, rust::CALL_SITE);
  Enum e;
  e.helper_attrs = attrs.take();
  e.variants.reserve(def.variants.size());
  for (const rust::VariantNode& node : def.variants) {
    rust::Result<Variant> variant = Variant::from_parsed(node, scope, span);
    if (!variant) return std::move(variant).error();
    e.variants.push_back(variant.take());
    // Works on the stored element, so it must follow the push_back.
    hand_down(e.helper_attrs, e.variants.back());
  }
  e.name = rust::ident_of(*def.stream, def.name);
  e.generic_params = &def.generics;
  return e;
}

rust::Result<Input> Input::from_parsed(const rust::TypeDefinition& def) {
  Input input;
  switch (def.kind) {
    case rust::BodyKind::Struct: {
      rust::Result<Struct> s = Struct::from_parsed(def);
      if (!s) return std::move(s).error();
      input.kind = Kind::Struct;
      input.struct_ = s.take();
      return input;
    }
    case rust::BodyKind::Enum: {
      rust::Result<Enum> e = Enum::from_parsed(def);
      if (!e) return std::move(e).error();
      input.kind = Kind::Enum;
      input.enum_ = e.take();
      return input;
    }
    case rust::BodyKind::Union:
      // The other cases return, so leaving the switch leads only to the error, which spans the
      // whole definition.
      break;
  }
  return rust::error_spanning(def.tokens, UNION_NOT_SUPPORTED);
}

}  // namespace marrow::ast
