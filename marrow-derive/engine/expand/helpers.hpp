// What the expansions have in common: a helper lives here when more than one
// of the struct expansion, the enum expansion and the fallback uses it;
// anything one of them alone needs stays in its own file.
//
// - the impl header: the split generics, the two attribute lines and the
//   `impl ... for Name<...> where ...` of the Error, Display and From impls;
// - the methods both expansions wrap their bodies in (`source`, `provide`);
// - the expansion helpers: fields_pat, from_initializer, use_as_display and
//   the Option tests;
// - the inferred bounds both expansions record the same way.
#pragma once

#include "attr/attr.hpp"
#include "base/vec.hpp"
#include "check/valid.hpp"
#include "lex/quote.hpp"
#include "lex/tokens.hpp"
#include "model/ast.hpp"
#include "model/generics.hpp"
#include "parse/parser.hpp"

namespace marrow::expand {

// ---- impl headers ----

// The derived type's name and its generic parameters, split once, and the
// path of the error trait that the impls name.
struct ImplHeader {
  lex::TokenStream name;
  lex::TokenStream impl_generics;
  lex::TokenStream type_generics;
  lex::TokenStream user_where_clause;
  check::Toolchain toolchain;
  lex::TokenStream error_trait;  // error_trait_path(toolchain)

  ImplHeader(const lex::Ident& name, const parse::GenericParams& generics,
             check::Toolchain toolchain = {});
};

// `std::error::Error`; `::core::error::Error` (the same trait) when
// `toolchain.core_error`, so that a `#![no_std]` crate can name it. The
// tokens carry `span`.
lex::TokenStream error_trait_path(check::Toolchain toolchain, SpanId span = CALL_SITE);

// Each impl begins with `#[allow(unused_qualifications)]` and
// `#[automatically_derived]`; `where_clause` is printed as given.
//   impl<..> <error trait> for Name<..> where_clause { items }
void error_impl(const ImplHeader& header, const lex::TokenStream& where_clause,
                const lex::TokenStream& items, lex::TokenStream& out);
// The Error impl of a successful expansion, up to its items, which the caller
// appends to `out` and closes with Split::finish: its where-clause holds the
// bounds its methods ask for, then `Self: Debug + Display` when the type
// declares a type parameter.
lex::Template::Split open_error_impl(const ImplHeader& header, const parse::GenericParams& generics,
                                     model::InferredBounds& error_bounds, lex::TokenStream& out);
//   impl<..> ::core::fmt::Display for Name<..> where_clause {
//       fmt_attributes fn fmt(&self, __formatter: ..) -> ::core::fmt::Result { body }
//   }
// up to the body, which the caller appends to `out` and closes with
// Split::finish.
lex::Template::Split open_display_impl(const ImplHeader& header,
                                       const lex::TokenStream& where_clause,
                                       const lex::TokenStream& fmt_attributes,
                                       lex::TokenStream& out);
//   impl<..> ::core::convert::From<from_type> for Name<..> user_where_clause {
//       #[allow(deprecated)] from_fn
//   }
void from_impl(const ImplHeader& header, const lex::TokenStream& from_type,
               const lex::TokenStream& from_fn, lex::TokenStream& out);
// `fn from(source: from_type) -> Self { constructor initializer }`.
lex::TokenStream from_fn(const lex::TokenStream& from_type, const lex::TokenStream& constructor,
                         const lex::TokenStream& initializer);

// ---- methods of the Error impl ----

// `fn source(&self) -> ..Option<&(dyn <error trait> + 'static)> { use ..AsDynError as _; body }`
// up to the body, which the caller appends to `out` and closes with
// Split::finish.
lex::Template::Split open_source_method(const ImplHeader& header, lex::TokenStream& out);
// `fn provide<'_request>(&'_request self, request: ..) { body }`.
lex::TokenStream provide_method(const lex::TokenStream& request, const lex::TokenStream& body);
// The identifier `request` with the call-site span.
lex::TokenStream request_ident();

// ---- expansion helpers ----

// `{a, b}`, `(_0, _1)` or `{}`: binds each field under its binding name.
lex::TokenStream fields_pat(const Vec<model::Field>& fields);
// `{from: source, backtrace: ::core::convert::From::from(...),}`.
lex::TokenStream from_initializer(const model::Field& from_field,
                                  const model::Field* backtrace_field);
// `use marrow::__private::AsDisplay as _;` when `needed`, else nothing.
void use_as_display(bool needed, lex::TokenStream& out);
// The T of `Option<T>` (any path ending in `Option` with one type argument).
const parse::TypeExpr* type_parameter_of_option(const parse::TypeExpr& ty);
bool type_is_option(const parse::TypeExpr& ty);
// The tokens of the Option's argument, or of the type itself.
lex::TokenStream unoptional_type(const parse::TypeExpr& ty);

// A field's selector as tokens: its name, or its index with its span.
lex::TokenStream member_tokens(const model::Field& field);
// `.as_ref()?` spanned with the field's member span for an Option source;
// nothing otherwise.
lex::TokenStream option_step(const model::Field& source);

// ---- inferred bounds ----

// The only field of a transparent item: `Type: <error trait>`.
void insert_transparent_bound(const ImplHeader& header, const model::Field& only,
                              model::InferredBounds& error_bounds);
// A source field: `Unoptional: <error trait> + 'static`.
void insert_source_bound(const ImplHeader& header, const model::Field& source,
                         model::InferredBounds& error_bounds);
// `Type: <trait>` for a field whose type mentions a type parameter.
void insert_field_bound(const model::Field& field, attr::Trait trait,
                        model::InferredBounds& display_bounds);
// One bound per placeholder pair whose field mentions a type parameter.
void insert_display_bounds(const attr::PlaceholderTraits& pairs, const Vec<model::Field>& fields,
                           model::InferredBounds& display_bounds);

}  // namespace marrow::expand
