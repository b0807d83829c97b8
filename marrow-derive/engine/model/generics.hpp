// Type parameters in scope while a model is built, and the where-clause
// predicates inferred for generated implementations.
#pragma once

#include <stdint.h>

#include "attr/traits.hpp"
#include "base/text.hpp"
#include "base/text_set.hpp"
#include "base/vec.hpp"
#include "lex/tokens.hpp"
#include "parse/parser.hpp"

namespace marrow::model {

class ParamsInScope {
 public:
  // The identifiers of the type parameters (not lifetimes, not consts).
  explicit ParamsInScope(const parse::GenericParams& generics);
  // Whether the type mentions one of them, as a path written by the user.
  bool intersects(const parse::TypeExpr& ty) const;
  bool contains(Str name) const;
  // Whether the type is one of them itself: a path that is exactly that
  // identifier (no qualified self, no leading `::`, no arguments, not even
  // `<>`).
  bool is_param(const parse::TypeExpr& ty) const;

 private:
  TextSet param_names_;  // every field's type asks about them
};

// Where-clause predicates for one generated implementation: keys (types) in
// first-seen order, each with its bounds in first-seen order, compared by
// text form.
class InferredBounds {
 public:
  void insert(const lex::TokenStream& key, const lex::TokenStream& bound);
  void insert(const parse::TypeExpr& key, const lex::TokenStream& bound);
  void insert(const lex::TokenStream& key, attr::Trait bound);
  void insert(const parse::TypeExpr& key, attr::Trait bound);

  // The user's where-clause with the inferred predicates appended, rendered:
  // `where P1, P2` or nothing when there are no predicates.
  lex::TokenStream augment_where_clause(const parse::GenericParams& generics) const;

 private:
  struct KeyBounds {
    lex::TokenStream key;
    Vec<Text> bound_texts;    // a key has a handful of bounds
    lex::TokenStream bounds;  // `+`-separated
  };
  TextSet key_texts_;    // a key's slot is its place in keys_
  Vec<KeyBounds> keys_;  // in first-seen order
};

}  // namespace marrow::model
