// Pieces shared by the struct and enum expansions: field patterns, From
// initializers, the AsDisplay import, and the recognition of Option types.
#include <string_view>

#include "model/ast.hpp"
#include "expand/expand.hpp"
#include "expand/expand_shared.hpp"
#include "syntax/quote.hpp"

namespace marrow::expand {
namespace {

using syntax::Template;
using syntax::TokenStream;

inline constexpr std::string_view OPTION_NAME = "Option";

struct HelperTemplates {
  const Template NAMED_PATTERN{R"rs({#bindings})rs"};
  const Template POSITIONAL_PATTERN{R"rs((#bindings))rs"};

  const Template INITIALIZER{R"rs({#from_selector: #source_value, #backtrace_initializer})rs"};
  const Template SOME_SOURCE{R"rs(::core::option::Option::Some(source))rs"};
  const Template SOURCE{R"rs(source)rs"};
  const Template OPTIONAL_BACKTRACE_INITIALIZER{
      R"rs(#selector: ::core::option::Option::Some(std::backtrace::Backtrace::capture()),)rs"};
  const Template BACKTRACE_INITIALIZER{
      R"rs(#selector: ::core::convert::From::from(std::backtrace::Backtrace::capture()),)rs"};

  const Template AS_DISPLAY_IMPORT{R"rs(use marrow::__private::AsDisplay as _;)rs"};
};

const HelperTemplates& helper_templates() {
  static const HelperTemplates templates;
  return templates;
}

// `a, b` or `_0, _1`: each field's binding name, comma-separated, no trailing
// comma.
TokenStream binding_list(const Vec<ast::Field>& fields) {
  TokenStream out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_punct(',', false, syntax::CALL_SITE);
    fields[i].selector.binding().to_tokens(out);
  }
  return out;
}

TokenStream backtrace_initializer(const ast::Field* backtrace_field) {
  if (backtrace_field == nullptr) return TokenStream();
  const HelperTemplates& t = helper_templates();
  const Template& initializer = type_is_option(*backtrace_field->field_type)
                                    ? t.OPTIONAL_BACKTRACE_INITIALIZER
                                    : t.BACKTRACE_INITIALIZER;
  return initializer.fill({{"selector", member_tokens(*backtrace_field)}});
}

}  // namespace

// The first field decides: the list of a struct or variant is all named or
// all positional.
TokenStream fields_pat(const Vec<ast::Field>& fields) {
  const HelperTemplates& t = helper_templates();
  const bool positional = !fields.empty() && !fields.front().selector.is_named();
  const Template& pattern = positional ? t.POSITIONAL_PATTERN : t.NAMED_PATTERN;
  return pattern.fill({{"bindings", binding_list(fields)}});
}

TokenStream from_initializer(const ast::Field& from_field, const ast::Field* backtrace_field) {
  const HelperTemplates& t = helper_templates();
  const Template& source_value =
      type_is_option(*from_field.field_type) ? t.SOME_SOURCE : t.SOURCE;
  return t.INITIALIZER.fill({
      {"from_selector", member_tokens(from_field)},
      {"source_value", source_value.fill({})},
      {"backtrace_initializer", backtrace_initializer(backtrace_field)},
  });
}

void use_as_display(bool needed, TokenStream& out) {
  if (needed) helper_templates().AS_DISPLAY_IMPORT.fill_into(out, {});
}

// A path type whose last segment is `Option` with exactly one angle-bracketed
// argument, and that argument a type. A qualified self is not looked at.
const syntax::TypeExpr* type_parameter_of_option(const syntax::TypeExpr& ty) {
  const syntax::PathSegment* last = ty.last_segment();
  if (last == nullptr) return nullptr;
  if (ty.tokens.stream->text(last->ident) != OPTION_NAME) return nullptr;
  if (last->args_kind != syntax::PathArgsKind::Angle || last->args.size() != 1) return nullptr;
  const syntax::GenericArg& arg = last->args.front();
  if (arg.kind != syntax::GenericArgKind::Type) return nullptr;
  return arg.type.get();
}

bool type_is_option(const syntax::TypeExpr& ty) { return type_parameter_of_option(ty) != nullptr; }

TokenStream unoptional_type(const syntax::TypeExpr& ty) {
  const syntax::TypeExpr* inner = type_parameter_of_option(ty);
  const syntax::TokenRange& tokens = inner ? inner->tokens : ty.tokens;
  TokenStream out;
  out.append(*tokens.stream, tokens.begin, tokens.end);
  return out;
}

}  // namespace marrow::expand
