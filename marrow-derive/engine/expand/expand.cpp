// The driver: model, validation and expansion of one type definition, and what
// a failed derive returns instead (its compile error and stand-by impls).
#include "expand/expand.hpp"

#include <utility>

#include "model/ast.hpp"
#include "expand/expand_shared.hpp"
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

  const Template STAND_BY_IMPLS{R"rs(
    #errors
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics std::error::Error for #name #type_generics
    where
        #user_predicates
        for<'workaround> #name #type_generics: ::core::fmt::Debug,
    {}
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics ::core::fmt::Display for #name #type_generics #user_where_clause {
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            ::core::unreachable!()
        }
    }
  )rs"};
};

const DriverTemplates& driver_templates() {
  static const DriverTemplates templates;
  return templates;
}

// Each predicate of the user's where-clause followed by a comma, whether or
// not the user wrote one after the last; spaced as `T: Iterator<Item = u8>,`.
TokenStream predicates_with_commas(const syntax::GenericParams& generics) {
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

TokenStream derive(const syntax::TypeDefinition& input, Toolchain toolchain) {
  syntax::Result<TokenStream> expanded = try_expand(input, toolchain);
  if (expanded) return expanded.take();
  return fallback(input, std::move(expanded).error());
}

syntax::Result<TokenStream> try_expand(const syntax::TypeDefinition& input,
                                       Toolchain toolchain) {
  syntax::Result<ast::Input> model = ast::Input::from_parsed(input);
  if (!model) return std::move(model).error();
  syntax::Status valid = model->validate();
  if (!valid) return std::move(valid).error();
  valid = valid::check_backtrace_supported(*model, toolchain);
  if (!valid) return std::move(valid).error();
  if (model->kind == ast::Input::Kind::Struct) return impl_struct(std::move(model->struct_));
  return impl_enum(std::move(model->enum_));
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
  const syntax::GenericParams& generics = input.generics;
  const ImplHeader header(generics);
  return driver_templates().STAND_BY_IMPLS.fill({
      {"errors", compile_error_tokens(error)},
      {"impl_generics", header.impl_generics},
      {"name", syntax::TokenRange{input.stream, input.name, input.name + 1}},
      {"type_generics", header.type_generics},
      {"user_predicates", predicates_with_commas(generics)},
      {"user_where_clause", header.user_where_clause},
  });
}

}  // namespace marrow::expand
