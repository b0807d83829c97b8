// ParamsInScope. (InferredBounds, declared beside it, lives in
// inferred_bounds.cpp.)
#include "model/generics.hpp"

namespace marrow::model {
namespace {

// Sets `found` when `ty` mentions a parameter in scope. Only path types are
// walked: the lone identifier itself, then the type arguments of every
// segment's angle-bracketed list. References, arrays, tuples, the qualified
// self and parenthesised `Fn(A) -> B` arguments are never entered, so `&'a T`,
// `[T; 2]` and `T::Item` do not count.
void crawl(const ParamsInScope& in_scope, const parse::TypeExpr& ty, bool& found) {
  if (!same(ty.kind, parse::TypeKind::Path)) return;
  if (in_scope.is_param(ty)) found = true;
  for (const parse::PathSegment& segment : ty.segments) {
    if (!same(segment.args_kind, parse::PathArgsKind::Angle)) continue;
    for (const parse::GenericArg& arg : segment.args) {
      if (same(arg.kind, parse::GenericArgKind::Type) && arg.type)
        crawl(in_scope, *arg.type, found);
    }
  }
}

}  // namespace

ParamsInScope::ParamsInScope(const parse::GenericParams& generics) {
  for (const parse::GenericParam& param : generics.params) {
    if (!same(param.kind, parse::GenericParamKind::Type)) continue;
    param_names_.insert(generics.stream->text(param.ident));
  }
}

bool ParamsInScope::intersects(const parse::TypeExpr& ty) const {
  bool found = false;
  crawl(*this, ty, found);
  return found;
}

bool ParamsInScope::contains(Str name) const { return param_names_.contains(name); }

bool ParamsInScope::is_param(const parse::TypeExpr& ty) const {
  return same(ty.kind, parse::TypeKind::Path) && !ty.qself && !ty.leading_colon &&
         ty.segments.size() == 1 && same(ty.segments[0].args_kind, parse::PathArgsKind::None) &&
         contains(ty.tokens.stream->text(ty.segments[0].ident));
}

}  // namespace marrow::model
