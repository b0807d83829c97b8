// Validation: one small function per rule, called in reporting order. Each
// returns at its first failure with one error blaming the tokens it names.
#include "check/valid.hpp"

#include "attr/diagnostics.hpp"
#include "base/str.hpp"
#include "base/text_set.hpp"
#include "base/vec.hpp"
#include "model/prop.hpp"

namespace marrow::check {
namespace {

inline constexpr Str STATIC_LIFETIME = "static";

// ---- what a message blames ----

ExpansionError blame_attribute(const parse::AttributeNode& attribute, Diagnostic message) {
  return lex::error_spanning(attribute.tokens, message);
}
ExpansionError blame_display(const attr::Display& display, Diagnostic message) {
  return blame_attribute(*display.attribute, message);
}
ExpansionError blame_transparent(const attr::Transparent& transparent, Diagnostic message) {
  return blame_attribute(*transparent.attribute, message);
}
ExpansionError blame_field(const model::Field& field, Diagnostic message) {
  return lex::error_spanning(field.node->tokens, message);
}
ExpansionError blame_field_type(const model::Field& field, Diagnostic message) {
  return lex::error_spanning(field.field_type->tokens, message);
}
ExpansionError blame_variant(const model::Variant& variant, Diagnostic message) {
  return lex::error_spanning(variant.node->tokens, message);
}

// ---- attributes of a struct, an enum or a variant ----

// `#[from]` says which field converts, so it means nothing on the item itself.
inline constexpr Diagnostic FROM_NOT_EXPECTED =
    diagnostic("not expected here; the #[from] attribute belongs on a specific field");
Status reject_item_from(const attr::Attrs& attrs) {
  if (!attrs.from) return {};
  return blame_attribute(*attrs.from, FROM_NOT_EXPECTED);
}

// `#[source]` marks the field holding the cause, not the item.
inline constexpr Diagnostic SOURCE_NOT_EXPECTED =
    diagnostic("not expected here; the #[source] attribute belongs on a specific field");
Status reject_item_source(const attr::Attrs& attrs) {
  if (!attrs.source) return {};
  return blame_attribute(*attrs.source, SOURCE_NOT_EXPECTED);
}

// `#[backtrace]` marks the field holding the backtrace, not the item.
inline constexpr Diagnostic BACKTRACE_NOT_EXPECTED =
    diagnostic("not expected here; the #[backtrace] attribute belongs on a specific field");
Status reject_item_backtrace(const attr::Attrs& attrs) {
  if (!attrs.backtrace) return {};
  return blame_attribute(*attrs.backtrace, BACKTRACE_NOT_EXPECTED);
}

// A transparent item forwards its message, so it cannot also have its own.
inline constexpr Diagnostic TRANSPARENT_WITH_DISPLAY =
    diagnostic("cannot have both #[error(transparent)] and a display attribute");
Status reject_display_with_transparent(const attr::Attrs& attrs) {
  if (!attrs.display || !attrs.transparent) return {};
  return blame_display(attrs.display, TRANSPARENT_WITH_DISPLAY);
}

// ---- the marked fields of one list ----

struct FieldMarks {
  const model::Field* from = nullptr;
  const model::Field* source = nullptr;
  const model::Field* backtrace = nullptr;
  bool holds_backtrace = false;  // a #[backtrace] field or a field of a backtrace type
};

// Only one field can be converted from.
Status record_from(const model::Field& field, FieldMarks& marks) {
  if (!field.helper_attrs.from) return {};
  if (marks.from) return blame_attribute(*field.helper_attrs.from, attr::DUPLICATE_FROM);
  marks.from = &field;
  return {};
}

// Only one field can be returned as the source.
Status record_source(const model::Field& field, FieldMarks& marks) {
  if (!field.helper_attrs.source) return {};
  if (marks.source) return blame_attribute(*field.helper_attrs.source, attr::DUPLICATE_SOURCE);
  marks.source = &field;
  return {};
}

// Only one field can be provided as the backtrace.
Status record_backtrace(const model::Field& field, FieldMarks& marks) {
  if (!field.helper_attrs.backtrace) return {};
  if (marks.backtrace)
    return blame_attribute(*field.helper_attrs.backtrace, attr::DUPLICATE_BACKTRACE);
  marks.backtrace = &field;
  marks.holds_backtrace = true;
  return {};
}

// Transparency is a property of the whole struct or variant.
inline constexpr Diagnostic TRANSPARENT_ON_FIELD = diagnostic(
    "#[error(transparent)] needs to go outside the enum or struct, not on an individual field");
Status reject_field_transparent(const model::Field& field) {
  if (!field.helper_attrs.transparent) return {};
  return blame_transparent(field.helper_attrs.transparent, TRANSPARENT_ON_FIELD);
}

void note_backtrace_type(const model::Field& field, FieldMarks& marks) {
  if (model::is_backtrace(field)) marks.holds_backtrace = true;
}

// The converted value becomes the source, so it must be the source field.
inline constexpr Diagnostic FROM_NOT_SOURCE =
    diagnostic("#[from] is only supported on the source field, not any other field");
Status check_from_is_source(const FieldMarks& marks) {
  if (!marks.from || !marks.source || same_member(*marks.from, *marks.source)) return {};
  return blame_attribute(*marks.from->helper_attrs.from, FROM_NOT_SOURCE);
}

// A From conversion can fill only the source and a backtrace by itself.
inline constexpr Diagnostic FROM_WITH_OTHER_FIELDS =
    diagnostic("deriving From requires no fields other than source and backtrace");
size_t fields_allowed_with_from(const FieldMarks& marks) {
  if (marks.backtrace) return same_member(*marks.backtrace, *marks.from) ? 1 : 2;
  return marks.holds_backtrace ? 2 : 1;
}
Status check_from_field_count(const Vec<model::Field>& fields, const FieldMarks& marks) {
  if (!marks.from || fields.size() <= fields_allowed_with_from(marks)) return {};
  return blame_attribute(*marks.from->helper_attrs.from, FROM_WITH_OTHER_FIELDS);
}

// The source is handed out as `dyn Error + 'static`.
inline constexpr Diagnostic NON_STATIC_SOURCE = diagnostic(
    "non-static lifetimes are not allowed in the source of an error, because "
    "std::error::Error requires the source is dyn Error + 'static");
Status check_source_lifetime(const FieldMarks& marks) {
  const model::Field* source = marks.source ? marks.source : marks.from;
  if (!source || !contains_non_static_lifetime(*source->field_type)) return {};
  return blame_field_type(*source, NON_STATIC_SOURCE);
}

// ---- the fields of a transparent struct or variant ----

const model::Field* first_marked_source(const Vec<model::Field>& fields) {
  for (const model::Field& f : fields) {
    if (f.helper_attrs.source) return &f;
  }
  return nullptr;
}

// A transparent struct forwards to its one field.
inline constexpr Diagnostic TRANSPARENT_NEEDS_ONE_FIELD =
    diagnostic("#[error(transparent)] requires exactly one field");
Status check_transparent_struct_arity(const model::Struct& s) {
  if (s.fields.size() == 1) return {};
  return blame_transparent(s.helper_attrs.transparent, TRANSPARENT_NEEDS_ONE_FIELD);
}

// A transparent struct's source is its field's own source, never the field.
inline constexpr Diagnostic TRANSPARENT_STRUCT_SOURCE =
    diagnostic("transparent error struct can't contain #[source]");
Status reject_transparent_struct_source(const model::Struct& s) {
  const model::Field* marked = first_marked_source(s.fields);
  if (!marked) return {};
  return blame_attribute(*marked->helper_attrs.source, TRANSPARENT_STRUCT_SOURCE);
}

// A transparent variant forwards to its one field (the variant is blamed).
Status check_transparent_variant_arity(const model::Variant& v) {
  if (v.fields.size() == 1) return {};
  return blame_variant(v, TRANSPARENT_NEEDS_ONE_FIELD);
}

// A transparent variant's source is its field's own source, never the field.
inline constexpr Diagnostic TRANSPARENT_VARIANT_SOURCE =
    diagnostic("transparent variant can't contain #[source]");
Status reject_transparent_variant_source(const model::Variant& v) {
  const model::Field* marked = first_marked_source(v.fields);
  if (!marked) return {};
  return blame_attribute(*marked->helper_attrs.source, TRANSPARENT_VARIANT_SOURCE);
}

// A message belongs to a struct or a variant, never to one field.
inline constexpr Diagnostic DISPLAY_ON_FIELD = diagnostic(
    "not expected here; the #[error(...)] attribute belongs on top of a struct or an enum variant");
Status reject_field_display(const model::Field& field) {
  if (!field.helper_attrs.display) return {};
  return blame_display(field.helper_attrs.display, DISPLAY_ON_FIELD);
}

Status validate_fields(const Vec<model::Field>& fields) {
  for (const model::Field& f : fields) MARROW_RETURN_IF_ERROR(validate(f));
  return {};
}

// ---- the variants of an enum ----

// Once the enum displays, every variant needs a message or must forward one.
inline constexpr Diagnostic MISSING_DISPLAY =
    diagnostic("missing #[error(\"...\")] display attribute");
Status check_variant_has_display(const model::Variant& v, bool enum_has_display) {
  if (!enum_has_display || v.helper_attrs.display || v.helper_attrs.transparent) return {};
  return blame_variant(v, MISSING_DISPLAY);
}

// Two From conversions from one type would be conflicting implementations.
inline constexpr Diagnostic DUPLICATE_FROM_TYPE =
    diagnostic("cannot derive From because another variant has the same source type");
Status check_distinct_from_types(const Vec<model::Variant>& variants) {
  TextSet seen;
  for (const model::Variant& v : variants) {
    const model::Field* from = model::from_field(v);
    if (!from) continue;
    if (!seen.insert(lex::text_form(from->field_type->tokens)).added) {
      return blame_field(*from, DUPLICATE_FROM_TYPE);
    }
  }
  return {};
}

// ---- lifetimes ----

bool is_non_static(const lex::TokenStream& s, uint32_t lifetime_ident) {
  return s.text(lifetime_ident) != STATIC_LIFETIME;
}

bool args_hold_non_static_lifetime(const lex::TokenStream& s, const parse::PathSegment& seg) {
  for (const parse::GenericArg& arg : seg.args) {
    if (same(arg.kind, parse::GenericArgKind::Lifetime) && is_non_static(s, arg.ident)) return true;
    if (same(arg.kind, parse::GenericArgKind::Type) && arg.type &&
        contains_non_static_lifetime(*arg.type)) {
      return true;
    }
  }
  return false;
}

}  // namespace

Status check_non_field_attrs(const attr::Attrs& attrs) {
  MARROW_RETURN_IF_ERROR(reject_item_from(attrs));
  MARROW_RETURN_IF_ERROR(reject_item_source(attrs));
  MARROW_RETURN_IF_ERROR(reject_item_backtrace(attrs));
  return reject_display_with_transparent(attrs);
}

// Every field is looked at before the cross-field rules; a field that is the
// source only by its name is never recorded here.
Status check_field_attrs(const Vec<model::Field>& fields) {
  FieldMarks marks;
  for (const model::Field& f : fields) {
    MARROW_RETURN_IF_ERROR(record_from(f, marks));
    MARROW_RETURN_IF_ERROR(record_source(f, marks));
    MARROW_RETURN_IF_ERROR(record_backtrace(f, marks));
    MARROW_RETURN_IF_ERROR(reject_field_transparent(f));
    note_backtrace_type(f, marks);
  }
  MARROW_RETURN_IF_ERROR(check_from_is_source(marks));
  MARROW_RETURN_IF_ERROR(check_from_field_count(fields, marks));
  return check_source_lifetime(marks);
}

// The rules of check_field_attrs that concern the #[from] field: a second
// #[from], a #[from] that is not the source, fields a conversion cannot
// fill, a source that is not 'static. Duplicate #[source] or #[backtrace]
// attributes are other rules' business; the first of each counts, as there.
bool from_rules_hold(const Vec<model::Field>& fields) {
  FieldMarks marks;
  for (const model::Field& f : fields) {
    if (!record_from(f, marks)) return false;
    static_cast<void>(record_source(f, marks));
    static_cast<void>(record_backtrace(f, marks));
    note_backtrace_type(f, marks);
  }
  return marks.from != nullptr && check_from_is_source(marks) &&
         check_from_field_count(fields, marks) && check_source_lifetime(marks);
}

bool same_member(const model::Field& a, const model::Field& b) { return a.selector == b.selector; }

// Only the last path segment's arguments and a reference's own lifetime are
// looked at: `&'static Cow<'a, str>` and `Box<dyn Trait + 'a>` pass.
bool contains_non_static_lifetime(const parse::TypeExpr& ty) {
  const lex::TokenStream& s = *ty.tokens.stream;
  switch (ty.kind) {
    case parse::TypeKind::Path: {
      const parse::PathSegment* last = ty.last_segment();
      return last && same(last->args_kind, parse::PathArgsKind::Angle) &&
             args_hold_non_static_lifetime(s, *last);
    }
    case parse::TypeKind::Reference:
      return ty.lifetime != lex::NO_TOKEN && is_non_static(s, ty.lifetime);
    default:
      return false;
  }
}

Status validate(const model::Field& field) { return reject_field_display(field); }

// A backtrace is offered through `Error::provide`, which only a compiler with
// `std::error::Request` has, and is a std type, which a build of the runtime
// without std (a no_std build) does not have; elsewhere the expansion could
// not compile, so the first backtrace field is blamed: its #[backtrace]
// attribute, or the type that makes it one. Without std, that is said first:
// a nightly compiler would not help.
inline constexpr Diagnostic BACKTRACE_NEEDS_NIGHTLY = diagnostic(
    "backtrace fields need a nightly toolchain with "
    "`#![feature(error_generic_member_access)]`");
inline constexpr Diagnostic BACKTRACE_NEEDS_STD =
    diagnostic("backtrace fields need std, and marrow is built without its `std` feature");
Status check_backtrace_supported(const model::Input& input, Toolchain toolchain) {
  if (toolchain.provide && toolchain.std) return {};
  const Diagnostic& message = toolchain.std ? BACKTRACE_NEEDS_NIGHTLY : BACKTRACE_NEEDS_STD;
  const model::Field* backtrace = nullptr;
  if (same(input.kind, model::Input::Kind::Struct)) {
    backtrace = model::backtrace_field(input.struct_);
  } else {
    for (const model::Variant& v : input.enum_.variants) {
      if ((backtrace = model::backtrace_field(v)) != nullptr) break;
    }
  }
  if (backtrace == nullptr) return {};
  if (backtrace->helper_attrs.backtrace) {
    return blame_attribute(*backtrace->helper_attrs.backtrace, message);
  }
  return blame_field_type(*backtrace, message);
}

Status validate(const model::Struct& s) {
  MARROW_RETURN_IF_ERROR(check_non_field_attrs(s.helper_attrs));
  if (s.helper_attrs.transparent) {
    MARROW_RETURN_IF_ERROR(check_transparent_struct_arity(s));
    MARROW_RETURN_IF_ERROR(reject_transparent_struct_source(s));
  }
  MARROW_RETURN_IF_ERROR(check_field_attrs(s.fields));
  return validate_fields(s.fields);
}

Status validate(const model::Variant& v) {
  MARROW_RETURN_IF_ERROR(check_non_field_attrs(v.helper_attrs));
  if (v.helper_attrs.transparent) {
    MARROW_RETURN_IF_ERROR(check_transparent_variant_arity(v));
    MARROW_RETURN_IF_ERROR(reject_transparent_variant_source(v));
  }
  MARROW_RETURN_IF_ERROR(check_field_attrs(v.fields));
  return validate_fields(v.fields);
}

// Variants are validated one after the other; the duplicate source type rule
// runs only once every variant has passed.
Status validate(const model::Enum& e) {
  MARROW_RETURN_IF_ERROR(check_non_field_attrs(e.helper_attrs));
  const bool displays = model::has_display(e);
  for (const model::Variant& v : e.variants) {
    MARROW_RETURN_IF_ERROR(validate(v));
    MARROW_RETURN_IF_ERROR(check_variant_has_display(v, displays));
  }
  return check_distinct_from_types(e.variants);
}

Status validate(const model::Input& input) {
  return same(input.kind, model::Input::Kind::Struct) ? validate(input.struct_)
                                                      : validate(input.enum_);
}

}  // namespace marrow::check
