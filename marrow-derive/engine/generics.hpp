// Type parameters in scope while a model is built, and the where-clause
// predicates inferred for generated implementations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "attr.hpp"
#include "rust/parser.hpp"
#include "rust/tokens.hpp"
#include "text_set.hpp"
#include "vec.hpp"

namespace marrow::generics {

class ParamsInScope {
 public:
  // The identifiers of the type parameters (not lifetimes, not consts).
  explicit ParamsInScope(const rust::GenericParams& generics);
  // Whether the type mentions one of them, as a path written by the user.
  bool intersects(const rust::TypeExpr& ty) const;
  bool contains(std::string_view name) const;

 private:
  TextSet param_names_;  // every field's type asks about them
};

// Where-clause predicates for one generated implementation: keys (types) in
// first-seen order, each with its bounds in first-seen order, compared by
// text form.
class InferredBounds {
 public:
  void insert(const rust::TokenStream& key, const rust::TokenStream& bound);
  void insert(const rust::TypeExpr& key, const rust::TokenStream& bound);
  void insert(const rust::TokenStream& key, attr::Trait bound);
  void insert(const rust::TypeExpr& key, attr::Trait bound);

  // The user's where-clause with the inferred predicates appended, rendered:
  // `where P1, P2` or nothing when there are no predicates.
  rust::TokenStream augment_where_clause(const rust::GenericParams& generics) const;

 private:
  struct KeyBounds {
    rust::TokenStream key;
    Vec<std::string> bound_texts;  // a key has a handful of bounds
    rust::TokenStream bounds;              // `+`-separated
  };
  TextSet key_texts_;             // a key's slot is its place in keys_
  Vec<KeyBounds> keys_;  // in first-seen order
};

}  // namespace marrow::generics
