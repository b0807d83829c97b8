// The driver: model, validation and expansion of one type definition, and what
// a failed derive returns instead: its compile error and stand-by impls.
#include "expand/expand.hpp"

#include <utility>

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

  // The stand-by Error impl holds for any type that is Debug.
  const Template STAND_BY_ERROR_WHERE{R"rs(
    where
        #user_predicates
        for<'workaround> #name #type_generics: ::core::fmt::Debug,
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
    if (!out.empty() && out[out.size() - 1].kind == lex::TokenKind::Punct) {
      out.set_last_joint(true);
    }
    out.push_punct(',', false, CALL_SITE);
  }
  return out;
}

// The type a `#[from]` field converts from, as the From impl names it.
struct FallbackFromType {
  TokenStream tokens;
  uint32_t slot;  // of its text form among all the from types
};

// The from types of the fields marked `#[from]` whose attributes read.
void collect_from_types(const parse::Fields& fields, const model::ParamsInScope& params,
                        TextSet& texts, Vec<FallbackFromType>& out) {
  for (const parse::FieldNode& field : fields.fields) {
    Result<attr::Attrs> attrs = attr::get(field.attrs);
    if (!attrs || !attrs->from) continue;
    // A bare type parameter: `impl<T> From<T> for E<T>` would collide with
    // the standard library's `impl<T> From<T> for T`.
    const parse::TypeExpr* inner = type_parameter_of_option(field.ty);
    if (params.is_param(inner ? *inner : field.ty)) continue;
    FallbackFromType from_type{unoptional_type(field.ty), 0};
    from_type.slot = texts.insert(lex::text_form(from_type.tokens)).slot;
    out.push_back(std::move(from_type));
  }
}

// A stand-by From impl for each `#[from]` type that occurs once, so that the
// `?` and `From::from` uses of the type still compile while the derive's own
// error stands. A type written twice would give two conflicting impls, and
// one whose attributes do not read is not known to be a from field: neither
// gets one. Unions have no From impls.
void standby_from_impls(const parse::TypeDefinition& input, const ImplHeader& header,
                        TokenStream& out) {
  if (input.kind == parse::BodyKind::Union) return;
  const model::ParamsInScope params(input.generics);
  TextSet texts;
  Vec<FallbackFromType> from_types;
  if (input.kind == parse::BodyKind::Struct) {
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
    if (uses[from.slot] != 1) continue;
    from_impl(header, from.tokens, t.STAND_BY_FROM_FN.fill({{"from_type", from.tokens}}), out);
  }
}

}  // namespace

TokenStream derive(const parse::TypeDefinition& input, check::Toolchain toolchain,
                   Maybe<ExpansionError>* error) {
  Result<TokenStream> expanded = try_expand(input, toolchain);
  if (expanded) return expanded.take();
  if (error != nullptr) *error = expanded.error();
  return fallback(input, std::move(expanded).error());
}

Result<TokenStream> try_expand(const parse::TypeDefinition& input, check::Toolchain toolchain) {
  MARROW_ASSIGN_OR_RETURN(model::Input model, model::Input::from_parsed(input));
  MARROW_RETURN_IF_ERROR(check::validate(model));
  MARROW_RETURN_IF_ERROR(check::check_backtrace_supported(model, toolchain));
  if (model.kind == model::Input::Kind::Struct) return impl_struct(std::move(model.struct_));
  return impl_enum(std::move(model.enum_));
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

TokenStream fallback(const parse::TypeDefinition& input, ExpansionError error) {
  const DriverTemplates& t = DriverTemplates::instance();
  const parse::GenericParams& generics = input.generics;
  const ImplHeader header(lex::ident_of(*input.stream, input.name), generics);

  TokenStream out = compile_error_tokens(error);
  TokenStream error_where = t.STAND_BY_ERROR_WHERE.fill({
      {"user_predicates", predicates_with_commas(generics)},
      {"name", header.name},
      {"type_generics", header.type_generics},
  });
  error_impl(header, error_where, TokenStream(), out);
  display_impl(header, header.user_where_clause, TokenStream(), t.UNREACHABLE.fill({}), out);
  standby_from_impls(input, header, out);
  return out;
}

}  // namespace marrow::expand
