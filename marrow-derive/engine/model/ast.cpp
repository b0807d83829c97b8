/*
 * Builds the model records from a parsed type definition, top down: the input picks the struct or
 * enum path, and that path reads its own attributes before it descends into variants and fields.
 * The first failure at any level ends the build and is returned in place of the record. The span
 * for positional fields is passed down as each level's fallback, while an enum's display or
 * transparent marker reaches a variant only after that variant is built. Format strings are
 * expanded last, because they are resolved against a finished field list.
 */
#include "model/ast.hpp"

#include "lex/literals.hpp"
#include "model/fmt.hpp"
#include "model/generics.hpp"

namespace marrow::model {
namespace {

inline constexpr Diagnostic UNION_NOT_SUPPORTED = diagnostic("union as errors are not supported");

FieldMember named_member(lex::Ident name) {
  FieldMember m;
  set(m.kind, FieldMember::Kind::Named);
  m.name = MARROW_MOVE(name);
  return m;
}

FieldMember positional_member(uint32_t index, SpanId span) {
  FieldMember m;
  set(m.kind, FieldMember::Kind::Positional);
  m.index = index;
  m.span = span;
  return m;
}

// The span positional fields get: the format literal, else the `transparent`
// keyword, else the fallback.
SpanId positional_span_of(const attr::Attrs& attrs, SpanId fallback) {
  return attrs.span().value_or(fallback);
}

// A variant without a display attribute of its own inherits an independent
// copy of the enum's; one that then has neither display nor transparent
// inherits the enum's transparent marker.
void hand_down(const attr::Attrs& enum_attrs, Variant& variant) {
  attr::Attrs& attrs = variant.helper_attrs;
  if (!attrs.display && enum_attrs.display) attrs.display = enum_attrs.display;
  if (attrs.display) {
    // Expanded per variant, since the same format can mean different things: an inherited `{0}`
    // becomes `{_0}` with the argument `_0 = _0.as_display()` where the variant has a positional
    // field 0, and stays `{0}` in a variant without fields.
    variant.display = expand_shorthand(attrs.display, variant.fields);
  } else if (!attrs.transparent) {
    attrs.transparent = enum_attrs.transparent;
  }
}

}  // namespace

void FieldMember::to_tokens(lex::TokenStream& out) const {
  if (is_named()) {
    name.to_tokens(out);
  } else {
    out.push_literal(decimal_text(index), span);
  }
}

lex::Ident FieldMember::binding() const {
  if (is_named()) return name;
  // A bare number cannot name a variable, so position 3 binds as `_3`. FieldIndex::find_binding in
  // fmt.cpp reads this form back, so the two must agree.
  lex::Ident binding{"_", span};
  binding.text.append_number(index);
  return binding;
}

bool operator==(const FieldMember& a, const FieldMember& b) {
  if (!same(a.kind, b.kind)) return false;
  // Spans take no part. The text keeps its `r#`, so `r#type` and `type` are different names.
  return a.is_named() ? a.name.text == b.name.text : a.index == b.index;
}

Result<Field> Field::from_parsed(uint32_t index, const parse::FieldNode& node,
                                 const ParamsInScope& scope, SpanId positional_span) {
  Field field;
  MARROW_ASSIGN_OR_RETURN(field.helper_attrs, attr::get(node.attrs));
  field.node = &node;
  field.selector = node.name != lex::NO_TOKEN
                       ? named_member(lex::ident_of(*node.tokens.stream, node.name))
                       : positional_member(index, positional_span);
  field.field_type = &node.ty;
  field.mentions_type_param = scope.intersects(node.ty);
  return field;
}

Result<Vec<Field>> Field::multiple_from_parsed(const parse::Fields& fields,
                                               const ParamsInScope& scope, SpanId positional_span) {
  Vec<Field> out;
  out.reserve(fields.fields.size());
  for (uint32_t i = 0; i < fields.fields.size(); ++i) {
    // `i` is the declaration position and becomes the member index of a field without a name.
    MARROW_ASSIGN_OR_RETURN(Field field, from_parsed(i, fields.fields[i], scope, positional_span));
    out.push_back(MARROW_MOVE(field));
  }
  return out;
}

Result<Variant> Variant::from_parsed(const parse::VariantNode& node, const ParamsInScope& scope,
                                     SpanId enum_positional_span) {
  Variant variant;
  MARROW_ASSIGN_OR_RETURN(variant.helper_attrs, attr::get(node.attrs));
  // Taken before anything is handed down from the enum.
  SpanId span = positional_span_of(variant.helper_attrs, enum_positional_span);
  variant.node = &node;
  variant.name = lex::ident_of(*node.tokens.stream, node.name);
  MARROW_ASSIGN_OR_RETURN(variant.fields, Field::multiple_from_parsed(node.fields, scope, span));
  // `display` is still unset, even for a variant with its own attribute: hand_down fills it in.
  return variant;
}

Result<Struct> Struct::from_parsed(const parse::TypeDefinition& def) {
  Struct s;
  MARROW_ASSIGN_OR_RETURN(s.helper_attrs, attr::get(def.attrs));
  ParamsInScope scope(def.generics);
  SpanId span = positional_span_of(s.helper_attrs, CALL_SITE);
  MARROW_ASSIGN_OR_RETURN(s.fields, Field::multiple_from_parsed(def.fields, scope, span));
  // Must come after the fields are built, as placeholders are looked up among them.
  if (s.helper_attrs.display) s.display = expand_shorthand(s.helper_attrs.display, s.fields);
  s.name = lex::ident_of(*def.stream, def.name);
  s.generic_params = &def.generics;
  return s;
}

Result<Enum> Enum::from_parsed(const parse::TypeDefinition& def) {
  Enum e;
  MARROW_ASSIGN_OR_RETURN(e.helper_attrs, attr::get(def.attrs));
  ParamsInScope scope(def.generics);
  // A variant without a span of its own falls back to this one, and so to the call site when the
  // enum has none either.
  SpanId span = positional_span_of(e.helper_attrs, CALL_SITE);
  e.variants.reserve(def.variants.size());
  for (const parse::VariantNode& node : def.variants) {
    MARROW_ASSIGN_OR_RETURN(Variant variant, Variant::from_parsed(node, scope, span));
    e.variants.push_back(MARROW_MOVE(variant));
    // Works on the stored element, because `variant` has just been moved from.
    hand_down(e.helper_attrs, e.variants.back());
  }
  e.name = lex::ident_of(*def.stream, def.name);
  e.generic_params = &def.generics;
  return e;
}

Result<Input> Input::from_parsed(const parse::TypeDefinition& def) {
  Input input;
  switch (def.kind) {
    case parse::BodyKind::Struct: {
      set(input.kind, Kind::Struct);
      MARROW_ASSIGN_OR_RETURN(input.struct_, Struct::from_parsed(def));
      return input;
    }
    case parse::BodyKind::Enum: {
      set(input.kind, Kind::Enum);
      MARROW_ASSIGN_OR_RETURN(input.enum_, Enum::from_parsed(def));
      return input;
    }
    case parse::BodyKind::Union:
      break;
  }
  // Only a union gets here, before any attr::get call, so its attributes are not examined.
  return lex::error_spanning(def.tokens, UNION_NOT_SUPPORTED);
}

}  // namespace marrow::model
