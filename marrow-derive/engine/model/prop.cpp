// Field roles, and the model's role methods that forward to them.
#include "model/prop.hpp"

#include <string_view>

#include "model/ast.hpp"

namespace marrow {
namespace prop {
namespace {

inline constexpr std::string_view SOURCE_NAME = "source";
inline constexpr std::string_view BACKTRACE_TYPE_NAME = "Backtrace";

bool has_from_or_source(const ast::Field& f) {
  return f.helper_attrs.from != nullptr || f.helper_attrs.source != nullptr;
}

// Only named fields can be the source by name; `r#source` is not `source`.
bool is_named_source(const ast::Field& f) {
  return f.selector.is_named() && f.selector.name.text == SOURCE_NAME;
}

template <class Pred>
const ast::Field* first_where(const Vec<ast::Field>& fields, Pred pred) {
  for (const ast::Field& f : fields) {
    if (pred(f)) return &f;
  }
  return nullptr;
}

// The span of the attribute's single path identifier (`source` in `#[source]`).
syntax::SpanId attribute_word_span(const syntax::AttributeNode& attribute) {
  return (*attribute.tokens.stream)[attribute.name_index()].span;
}

}  // namespace

const ast::Field* from_field(const Vec<ast::Field>& fields) {
  return first_where(fields, [](const ast::Field& f) { return f.helper_attrs.from != nullptr; });
}

// A marked field anywhere in the list beats a field merely named `source`.
const ast::Field* source_field(const Vec<ast::Field>& fields) {
  if (const ast::Field* marked = first_where(fields, has_from_or_source)) return marked;
  return first_where(fields, is_named_source);
}

// `#[backtrace]` decides whatever the type; otherwise the first backtrace type.
const ast::Field* backtrace_field(const Vec<ast::Field>& fields) {
  const ast::Field* marked =
      first_where(fields, [](const ast::Field& f) { return f.helper_attrs.backtrace != nullptr; });
  if (marked) return marked;
  return first_where(fields, [](const ast::Field& f) { return f.is_backtrace(); });
}

bool type_is_backtrace(const syntax::TypeExpr& ty) {
  const syntax::PathSegment* last = ty.last_segment();
  if (last == nullptr) return false;
  if (ty.tokens.stream->text(last->ident) != BACKTRACE_TYPE_NAME) return false;
  return last->args_kind == syntax::PathArgsKind::None ||
         (last->args_kind == syntax::PathArgsKind::Angle && last->args.empty());
}

const ast::Field* distinct_backtrace_field(const ast::Field& backtrace_field,
                                           const ast::Field* from_field) {
  if (from_field != nullptr && from_field->selector == backtrace_field.selector) return nullptr;
  return &backtrace_field;
}

}  // namespace prop

namespace ast {

bool Field::is_backtrace() const { return prop::type_is_backtrace(*field_type); }

// `#[source]` wins over `#[from]` on a field carrying both.
syntax::SpanId Field::source_span() const {
  if (helper_attrs.source) return prop::attribute_word_span(*helper_attrs.source);
  if (helper_attrs.from) return prop::attribute_word_span(*helper_attrs.from);
  return selector.member_span();
}

const Field* Struct::from_field() const { return prop::from_field(fields); }
const Field* Struct::source_field() const { return prop::source_field(fields); }
const Field* Struct::backtrace_field() const { return prop::backtrace_field(fields); }
const Field* Struct::distinct_backtrace_field() const {
  const Field* backtrace = backtrace_field();
  return backtrace ? prop::distinct_backtrace_field(*backtrace, from_field()) : nullptr;
}

const Field* Variant::from_field() const { return prop::from_field(fields); }
const Field* Variant::source_field() const { return prop::source_field(fields); }
const Field* Variant::backtrace_field() const { return prop::backtrace_field(fields); }
const Field* Variant::distinct_backtrace_field() const {
  const Field* backtrace = backtrace_field();
  return backtrace ? prop::distinct_backtrace_field(*backtrace, from_field()) : nullptr;
}

bool Enum::has_source() const {
  for (const Variant& v : variants) {
    if (v.source_field() != nullptr || v.helper_attrs.transparent) return true;
  }
  return false;
}

// An enum with no variants counts as having a display.
bool Enum::has_display() const {
  if (helper_attrs.display || helper_attrs.transparent) return true;
  bool all_transparent = true;
  for (const Variant& v : variants) {
    if (v.helper_attrs.display) return true;
    if (!v.helper_attrs.transparent) all_transparent = false;
  }
  return all_transparent;
}

bool Enum::has_backtrace() const {
  for (const Variant& v : variants) {
    if (v.backtrace_field() != nullptr) return true;
  }
  return false;
}

}  // namespace ast
}  // namespace marrow
