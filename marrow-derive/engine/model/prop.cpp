// Field roles over the input model.
#include "model/prop.hpp"

#include "base/str.hpp"
#include "model/span.hpp"

namespace marrow::model {
namespace {

inline constexpr Str SOURCE_NAME = "source";
inline constexpr Str BACKTRACE_TYPE_NAME = "Backtrace";

bool has_from_or_source(const Field& f) {
  return f.helper_attrs.from != nullptr || f.helper_attrs.source != nullptr;
}

// Only named fields can be the source by name; `r#source` is not `source`.
bool is_named_source(const Field& f) {
  return f.selector.is_named() && f.selector.name.text == SOURCE_NAME;
}

template <class Pred>
const Field* first_where(const Vec<Field>& fields, Pred pred) {
  for (const Field& f : fields) {
    if (pred(f)) return &f;
  }
  return nullptr;
}

// The span of the attribute's single path identifier (`source` in `#[source]`).
SpanId attribute_word_span(const parse::AttributeNode& attribute) {
  return (*attribute.tokens.stream)[attribute.name_index()].span;
}

// Struct and Variant alike: none without a backtrace field.
const Field* distinct_backtrace_of(const Vec<Field>& fields) {
  const Field* backtrace = backtrace_field(fields);
  return backtrace ? distinct_backtrace_field(*backtrace, from_field(fields)) : nullptr;
}

}  // namespace

const Field* from_field(const Vec<Field>& fields) {
  return first_where(fields, [](const Field& f) { return f.helper_attrs.from != nullptr; });
}

// A marked field anywhere in the list beats a field merely named `source`.
const Field* source_field(const Vec<Field>& fields) {
  if (const Field* marked = first_where(fields, has_from_or_source)) return marked;
  return first_where(fields, is_named_source);
}

// `#[backtrace]` decides whatever the type; otherwise the first backtrace type.
const Field* backtrace_field(const Vec<Field>& fields) {
  const Field* marked =
      first_where(fields, [](const Field& f) { return f.helper_attrs.backtrace != nullptr; });
  if (marked) return marked;
  return first_where(fields, [](const Field& f) { return is_backtrace(f); });
}

bool type_is_backtrace(const parse::TypeExpr& ty) {
  const parse::PathSegment* last = ty.last_segment();
  if (last == nullptr) return false;
  if (ty.tokens.stream->text(last->ident) != BACKTRACE_TYPE_NAME) return false;
  return same(last->args_kind, parse::PathArgsKind::None) ||
         (same(last->args_kind, parse::PathArgsKind::Angle) && last->args.empty());
}

const Field* distinct_backtrace_field(const Field& backtrace_field, const Field* from_field) {
  if (from_field != nullptr && from_field->selector == backtrace_field.selector) return nullptr;
  return &backtrace_field;
}

const Field* from_field(const Struct& s) { return from_field(s.fields); }
const Field* source_field(const Struct& s) { return source_field(s.fields); }
const Field* backtrace_field(const Struct& s) { return backtrace_field(s.fields); }
const Field* distinct_backtrace_field(const Struct& s) { return distinct_backtrace_of(s.fields); }

const Field* from_field(const Variant& v) { return from_field(v.fields); }
const Field* source_field(const Variant& v) { return source_field(v.fields); }
const Field* backtrace_field(const Variant& v) { return backtrace_field(v.fields); }
const Field* distinct_backtrace_field(const Variant& v) { return distinct_backtrace_of(v.fields); }

bool is_backtrace(const Field& field) { return type_is_backtrace(*field.field_type); }

// `#[source]` wins over `#[from]` on a field carrying both.
SpanId source_span(const Field& field) {
  if (field.helper_attrs.source) return attribute_word_span(*field.helper_attrs.source);
  if (field.helper_attrs.from) return attribute_word_span(*field.helper_attrs.from);
  return member_span(field.selector);
}

bool has_source(const Enum& e) {
  for (const Variant& v : e.variants) {
    if (source_field(v) != nullptr || v.helper_attrs.transparent) return true;
  }
  return false;
}

// An enum with no variants counts as having a display.
bool has_display(const Enum& e) {
  if (e.helper_attrs.display || e.helper_attrs.transparent) return true;
  bool all_transparent = true;
  for (const Variant& v : e.variants) {
    if (v.helper_attrs.display) return true;
    if (!v.helper_attrs.transparent) all_transparent = false;
  }
  return all_transparent;
}

bool has_backtrace(const Enum& e) {
  for (const Variant& v : e.variants) {
    if (backtrace_field(v) != nullptr) return true;
  }
  return false;
}

}  // namespace marrow::model
