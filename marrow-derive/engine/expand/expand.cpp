// The driver: model, validation and expansion of one type definition, and what
// a failed derive returns instead: its compile error and stand-by impls.
#include "expand/expand.hpp"

#include <utility>

#include "check/valid.hpp"
#include "expand/helpers.hpp"
#include "syntax/literals.hpp"
#include "syntax/quote.hpp"

namespace marrow::expand {
namespace {

using syntax::Template;
using syntax::TokenStream;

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
};

const DriverTemplates& driver_templates() {
  static const DriverTemplates templates;
  return templates;
}

// Each predicate of the user's where-clause followed by a comma, whether or
// not the user wrote one after the last; spaced as `T: Iterator<Item = u8>,`.
TokenStream fallback_predicates_with_commas(const syntax::GenericParams& generics) {
  TokenStream out;
  for (const syntax::TokenRange& predicate : generics.where_clause.predicates) {
    out.append(*predicate.stream, predicate.begin, predicate.end);
    if (!out.empty() && out[out.size() - 1].kind == syntax::TokenKind::Punct) {
      out.set_last_joint(true);
    }
    out.push_punct(',', false, syntax::CALL_SITE);
  }
  return out;
}

}  // namespace

TokenStream derive(const syntax::TypeDefinition& input, Maybe<ExpansionError>* error) {
  syntax::Result<TokenStream> expanded = try_expand(input);
  if (expanded) return expanded.take();
  if (error != nullptr) *error = expanded.error();
  return fallback(input, std::move(expanded).error());
}

syntax::Result<TokenStream> try_expand(const syntax::TypeDefinition& input) {
  MARROW_ASSIGN_OR_RETURN(ast::Input model, ast::Input::from_parsed(input));
  MARROW_RETURN_IF_ERROR(valid::validate(model));
  if (model.kind == ast::Input::Kind::Struct) return impl_struct(std::move(model.struct_));
  return impl_enum(std::move(model.enum_));
}

TokenStream compile_error_tokens(const ExpansionError& error) {
  const DriverTemplates& t = driver_templates();
  // Every token resolves names at the call site (so `::core` works in a
  // 2015 crate too); the literal takes the same context as the braces, or
  // rustc could not join the start and end spans into one range.
  TokenStream message;
  message.push_literal(syntax::make_string_literal(error.message),
                       syntax::resolved_at_call_site(error.end));
  TokenStream body = t.COMPILE_ERROR_BODY.fill({{"message", message}}, error.end);
  return t.COMPILE_ERROR.fill({{"body", body}}, error.start);
}

TokenStream fallback(const syntax::TypeDefinition& input, ExpansionError error) {
  const DriverTemplates& t = driver_templates();
  const syntax::GenericParams& generics = input.generics;
  const ImplHeader header(syntax::ident_of(*input.stream, input.name), generics);

  TokenStream out = compile_error_tokens(error);
  TokenStream error_where = t.STAND_BY_ERROR_WHERE.fill({
      {"user_predicates", fallback_predicates_with_commas(generics)},
      {"name", header.name},
      {"type_generics", header.type_generics},
  });
  error_impl(header, error_where, TokenStream(), out);
  display_impl(header, header.user_where_clause, TokenStream(), t.UNREACHABLE.fill({}), out);
  return out;
}

}  // namespace marrow::expand
