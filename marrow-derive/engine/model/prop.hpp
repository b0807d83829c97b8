// Field roles: which field of a struct or variant is the from field, the
// source field and the backtrace field, which span stands for the source, and
// the summary tests over a whole enum. Pure functions over the model.
#pragma once

#include "base/vec.hpp"
#include "lex/tokens.hpp"
#include "model/ast.hpp"
#include "parse/parser.hpp"

namespace marrow::model {

// Over the field list of one struct or variant; the first match wins.
const Field* from_field(const Vec<Field>& fields);
// A `#[from]` or `#[source]` field, else a named field `source`.
const Field* source_field(const Vec<Field>& fields);
// A `#[backtrace]` field, else the first field of a backtrace type.
const Field* backtrace_field(const Vec<Field>& fields);
// A path whose last segment is `Backtrace` with no (or empty `<>`) arguments.
bool type_is_backtrace(const parse::TypeExpr& ty);
// The backtrace field a From conversion must fill itself: none when the
// converted field is the backtrace field.
const Field* distinct_backtrace_field(const Field& backtrace_field, const Field* from_field);

// The same rules over a struct's or a variant's fields.
const Field* from_field(const Struct& s);
const Field* source_field(const Struct& s);
const Field* backtrace_field(const Struct& s);
const Field* distinct_backtrace_field(const Struct& s);
const Field* from_field(const Variant& v);
const Field* source_field(const Variant& v);
const Field* backtrace_field(const Variant& v);
const Field* distinct_backtrace_field(const Variant& v);

// type_is_backtrace of the field's type.
bool is_backtrace(const Field& field);
// The word `source` of `#[source]`, else `from` of `#[from]`, else the
// field's member span.
SpanId source_span(const Field& field);

// A variant with a source field or marked transparent.
bool has_source(const Enum& e);
// An enum-level display or transparent, a variant's display, or every
// variant transparent (so an enum without variants has one).
bool has_display(const Enum& e);
bool has_backtrace(const Enum& e);

}  // namespace marrow::model
