// The driver: model, validation and expansion of one type definition, and what
// a failed derive returns instead: its compile error and stand-by impls.
#include "expand/expand.hpp"

#include "attr/attr.hpp"
#include "base/text_set.hpp"
#include "base/vec.hpp"
#include "check/valid.hpp"
#include "expand/helpers.hpp"
#include "lex/literals.hpp"
#include "lex/quote.hpp"
#include "model/generics.hpp"

namespace marrow::expand {
namespace {

using lex::Template;
using lex::TokenStream;

struct DriverTemplates {
  // Spanned: the path and `!` with the error's start span.
  const Template COMPILE_ERROR{R"rs(::core::compile_error! #body)rs"};
  // Spanned: the braces with the error's end span.
  const Template COMPILE_ERROR_BODY{R"rs({ #message })rs"};

  // The stand-by Error impl holds for any type that is Debug (and, where
  // the user writes Display, Display).
  const Template STAND_BY_ERROR_WHERE{R"rs(
    where
        #user_predicates
        for<'workaround> #name #type_generics: ::core::fmt::Debug,
        #display_predicate
  )rs"};
  const Template STAND_BY_DISPLAY_PREDICATE{R"rs(
    for<'workaround> #name #type_generics: ::core::fmt::Display,
  )rs"};
  const Template UNREACHABLE{R"rs(::core::unreachable!())rs"};
  const Template STAND_BY_FROM_FN{R"rs(
    fn from(_: #from_type) -> Self {
        ::core::unreachable!()
    }
  )rs"};

  // Lexed on first use, then shared.
  static const DriverTemplates& instance();
};

const DriverTemplates& DriverTemplates::instance() {
  static const DriverTemplates templates;
  return templates;
}

// Each predicate of the user's where-clause followed by a comma, whether or
// not the user wrote one after the last; spaced as `T: Iterator<Item = u8>,`.
TokenStream predicates_with_commas(const parse::GenericParams& generics) {
  TokenStream out;
  for (const lex::TokenRange& predicate : generics.where_clause.predicates) {
    out.append(*predicate.stream, predicate.begin, predicate.end);
    if (!out.empty() && same(out[out.size() - 1].kind, lex::TokenKind::Punct)) {
      out.set_last_joint(true);
    }
    out.push_punct(',', false, CALL_SITE);
  }
  return out;
}

// Whether the expansion implements Display, as the syntax tells it: a
// display or transparent attribute on the type or on a variant, or an enum
// whose variants are all transparent (none at all included). Any
// `#[error...]` there counts, read or not: the user means the type to
// display. Without one the user writes Display, which the derive allows.
bool displays(const parse::TypeDefinition& input) {
  const auto has_error_attribute = [](const Vec<parse::AttributeNode>& attrs) {
    for (const parse::AttributeNode& a : attrs) {
      if (attr::is_error_attribute(a)) return true;
    }
    return false;
  };
  if (has_error_attribute(input.attrs)) return true;
  if (!same(input.kind, parse::BodyKind::Enum)) return false;
  for (const parse::VariantNode& variant : input.variants) {
    if (has_error_attribute(variant.attrs)) return true;
  }
  return input.variants.empty();
}

// The type a `#[from]` field converts from, as the From impl names it.
struct FallbackFromType {
  TokenStream tokens;
  uint32_t slot;  // of its text form among all the from types
  bool converts;  // every rule about From holds for its fields
};

// The from types of the fields marked `#[from]` in lists whose attributes
// read.
void collect_from_types(const parse::Fields& fields, const model::ParamsInScope& params,
                        TextSet& texts, Vec<FallbackFromType>& out) {
  Result<Vec<model::Field>> model_fields =
      model::Field::multiple_from_parsed(fields, params, CALL_SITE);
  if (!model_fields) return;
  const bool converts = check::from_rules_hold(*model_fields);
  for (const model::Field& field : *model_fields) {
    if (!field.helper_attrs.from) continue;
    // A bare type parameter: `impl<T> From<T> for E<T>` would collide with
    // the standard library's `impl<T> From<T> for T`.
    const parse::TypeExpr* inner = type_parameter_of_option(*field.field_type);
    if (params.is_param(inner ? *inner : *field.field_type)) continue;
    FallbackFromType from_type{unoptional_type(*field.field_type), 0, converts};
    from_type.slot = texts.insert(lex::text_form(from_type.tokens)).slot;
    out.push_back(MARROW_MOVE(from_type));
  }
}

// A stand-by From impl for each `#[from]` type that occurs once, so that the
// `?` and `From::from` uses of the type still compile while the derive's own
// error stands. A type written twice would give two conflicting impls, one
// whose attributes do not read is not known to be a from field, and one
// that breaks a rule about From is a conversion the derive refuses, which
// the user may well write by hand: none of them gets one. Unions have no
// From impls.
void standby_from_impls(const parse::TypeDefinition& input, const ImplHeader& header,
                        TokenStream& out) {
  if (same(input.kind, parse::BodyKind::Union)) return;
  const model::ParamsInScope params(input.generics);
  TextSet texts;
  Vec<FallbackFromType> from_types;
  if (same(input.kind, parse::BodyKind::Struct)) {
    collect_from_types(input.fields, params, texts, from_types);
  } else {
    for (const parse::VariantNode& variant : input.variants) {
      collect_from_types(variant.fields, params, texts, from_types);
    }
  }
  Vec<uint32_t> uses;
  uses.assign(texts.size(), 0);
  for (const FallbackFromType& from : from_types) ++uses[from.slot];
  const DriverTemplates& t = DriverTemplates::instance();
  for (const FallbackFromType& from : from_types) {
    if (uses[from.slot] != 1 || !from.converts) continue;
    from_impl(header, from.tokens, t.STAND_BY_FROM_FN.fill({{"from_type", from.tokens}}), out);
  }
}

}  // namespace

TokenStream derive(const parse::TypeDefinition& input, check::Toolchain toolchain,
                   Maybe<ExpansionError>* error) {
  Result<TokenStream> expanded = try_expand(input, toolchain);
  if (expanded) return expanded.take();
  if (error != nullptr) *error = expanded.error();
  return fallback(input, expanded.error(), toolchain);
}

Result<TokenStream> try_expand(const parse::TypeDefinition& input, check::Toolchain toolchain) {
  MARROW_ASSIGN_OR_RETURN(model::Input model, model::Input::from_parsed(input));
  MARROW_RETURN_IF_ERROR(check::validate(model));
  MARROW_RETURN_IF_ERROR(check::check_backtrace_supported(model, toolchain));
  if (same(model.kind, model::Input::Kind::Struct)) {
    return impl_struct(MARROW_MOVE(model.struct_), toolchain);
  }
  return impl_enum(MARROW_MOVE(model.enum_), toolchain);
}

TokenStream compile_error_tokens(const ExpansionError& error) {
  const DriverTemplates& t = DriverTemplates::instance();
  // Every token resolves names at the call site (so `::core` works in a
  // 2015 crate too); the literal takes the same context as the braces, or
  // rustc could not join the start and end spans into one range.
  TokenStream message;
  message.push_literal(lex::make_string_literal(error.message), resolved_at_call_site(error.end));
  TokenStream body = t.COMPILE_ERROR_BODY.fill({{"message", message}}, error.end);
  return t.COMPILE_ERROR.fill({{"body", body}}, error.start);
}

TokenStream fallback(const parse::TypeDefinition& input, ExpansionError error,
                     check::Toolchain toolchain) {
  const DriverTemplates& t = DriverTemplates::instance();
  const parse::GenericParams& generics = input.generics;
  const ImplHeader header(lex::ident_of(*input.stream, input.name), generics, toolchain);

  TokenStream out = compile_error_tokens(error);
  // The stand-by Display only where the expansion would implement Display:
  // elsewhere the user's own impl is the one, and the stand-by Error then
  // asks for it as it asks for Debug.
  const bool stand_by_display = displays(input);
  TokenStream error_where = t.STAND_BY_ERROR_WHERE.fill({
      {"user_predicates", predicates_with_commas(generics)},
      {"name", header.name},
      {"type_generics", header.type_generics},
      {"display_predicate", stand_by_display ? TokenStream()
                                             : t.STAND_BY_DISPLAY_PREDICATE.fill({
                                                   {"name", header.name},
                                                   {"type_generics", header.type_generics},
                                               })},
  });
  error_impl(header, error_where, TokenStream(), out);
  if (stand_by_display) {
    const lex::Template::Split at =
        open_display_impl(header, header.user_where_clause, TokenStream(), out);
    t.UNREACHABLE.fill_into(out, {});
    at.finish(out);
  }
  standby_from_impls(input, header, out);
  return out;
}

}  // namespace marrow::expand
