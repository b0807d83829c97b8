// Type parameters in scope while a model is built, and the where-clause
// predicates inferred for generated implementations.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "attr.hpp"
#include "rust/parser.hpp"
#include "rust/tokens.hpp"

namespace marrow::generics {

class ParamsInScope {
 public:
  // The identifiers of the type parameters (not lifetimes, not consts).
  explicit ParamsInScope(const rust::GenericParams& generics);
  // Whether the type mentions one of them, as a path written by the user.
  bool intersects(const rust::TypeExpr& ty) const;
  bool contains(std::string_view name) const;

 private:
  std::vector<std::string_view> param_names_;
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
    std::set<std::string> bound_texts;
    rust::TokenStream bounds;  // `+`-separated
  };
  std::vector<rust::TokenStream> keys_in_order_;
  std::map<std::string, KeyBounds> bounds_by_key_;
};

}  // namespace marrow::generics
