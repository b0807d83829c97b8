/*
 * Builds the token pieces and trait bounds that the generated impls have in common. Bounds
 * accumulate in an InferredBounds the caller owns, and the field helpers add one only where the
 * field's type mentions a type parameter, since a concrete type needs no where-clause.
 */
#include "expand/expand_shared.hpp"

#include "model/ast.hpp"
#include "expand/expand.hpp"
#include "syntax/quote.hpp"

namespace marrow::expand {
namespace {

struct BoundTemplates {
  const syntax::Template ERROR_BOUND{R"rs(std::error::Error)rs"};
  // The trait returns its source as `dyn Error + 'static`, so a field handed out as the source
  // must itself be `'static`.
  const syntax::Template STATIC_ERROR_BOUND{R"rs(std::error::Error + 'static)rs"};
  const syntax::Template SELF_KEY{R"rs(Self)rs"};
  // Spanned with the member span of the source field.
  const syntax::Template OPTION_STEP{R"rs(.as_ref()?)rs"};
};

const BoundTemplates& bound_templates() {
  static const BoundTemplates templates;
  return templates;
}

}  // namespace

ImplHeader::ImplHeader(const syntax::GenericParams& generics) {
  syntax::impl_generics(generics, impl_generics);
  syntax::type_generics(generics, type_generics);
  syntax::where_clause_tokens(generics, user_where_clause);
}

syntax::TokenStream member_tokens(const ast::Field& field) {
  syntax::TokenStream out;
  field.selector.to_tokens(out);
  return out;
}

// Empty for a plain type; for an `Option` the `?` makes a None field mean no source.
syntax::TokenStream option_step(const ast::Field& source) {
  if (!type_is_option(*source.field_type)) return syntax::TokenStream();
  return bound_templates().OPTION_STEP.fill({}, source.selector.member_span());
}

void insert_transparent_bound(const ast::Field& only, generics::InferredBounds& error_bounds) {
  if (!only.mentions_type_param) return;
  error_bounds.insert(*only.field_type, bound_templates().ERROR_BOUND.fill({}));
}

void insert_source_bound(const ast::Field& source, generics::InferredBounds& error_bounds) {
  if (!source.mentions_type_param) return;
  // Bounds the `T` of an `Option<T>`, because the option step reaches through to it.
  error_bounds.insert(unoptional_type(*source.field_type),
                      bound_templates().STATIC_ERROR_BOUND.fill({}));
}

// `Error` requires Debug and Display, which a generic type may implement only for some arguments.
void insert_self_bounds(const syntax::GenericParams& generics,
                        generics::InferredBounds& error_bounds) {
  if (!generics.has_type_params()) return;
  syntax::TokenStream self_key = bound_templates().SELF_KEY.fill({});
  error_bounds.insert(self_key, attr::Trait::Debug);
  error_bounds.insert(self_key, attr::Trait::Display);
}

void insert_display_bounds(const attr::PlaceholderTraits& pairs,
                           const Vec<ast::Field>& fields,
                           generics::InferredBounds& display_bounds) {
  for (const auto& [index, bound] : pairs) {
    // An index without a matching field adds no bound.
    if (index >= fields.size()) continue;
    const ast::Field& field = fields[index];
    if (field.mentions_type_param) display_bounds.insert(*field.field_type, bound);
  }
}

}  // namespace marrow::expand
