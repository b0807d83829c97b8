// Pieces the struct and enum expansions build the same way: the impl header
// parts and the inferred bounds each implementation records. Internal to the
// expand module.
#pragma once

#include "attr/attr.hpp"
#include "model/generics.hpp"
#include "syntax/parser.hpp"
#include "syntax/tokens.hpp"
#include "base/vec.hpp"

namespace marrow {
namespace ast {
struct Field;
}

namespace expand {

// The generic parameters split once for impl headers.
struct ImplHeader {
  syntax::TokenStream impl_generics;
  syntax::TokenStream type_generics;
  syntax::TokenStream user_where_clause;

  explicit ImplHeader(const syntax::GenericParams& generics);
};

// A field's selector as tokens: its name, or its index with its span.
syntax::TokenStream member_tokens(const ast::Field& field);
// `.as_ref()?` spanned with the field's member span for an Option source;
// nothing otherwise.
syntax::TokenStream option_step(const ast::Field& source);

// The only field of a transparent item: `Type: std::error::Error`.
void insert_transparent_bound(const ast::Field& only, generics::InferredBounds& error_bounds);
// A source field: `Unoptional: std::error::Error + 'static`.
void insert_source_bound(const ast::Field& source, generics::InferredBounds& error_bounds);
// `Self: Debug + Display` when the type declares a type parameter; recorded
// after every field bound, so it closes the where-clause.
void insert_self_bounds(const syntax::GenericParams& generics, generics::InferredBounds& error_bounds);
// One bound per placeholder pair whose field mentions a type parameter.
void insert_display_bounds(const attr::PlaceholderTraits& pairs,
                           const Vec<ast::Field>& fields,
                           generics::InferredBounds& display_bounds);

}  // namespace expand
}  // namespace marrow
