// The impls generated for a struct: the error trait (source, provide), the
// display trait, and the From conversion of a #[from] field.
#include <utility>

#include "model/ast.hpp"
#include "expand/expand.hpp"
#include "expand/expand_shared.hpp"
#include "model/generics.hpp"
#include "syntax/quote.hpp"

namespace marrow::expand {
namespace {

using syntax::SpanId;
using syntax::Template;
using syntax::TokenStream;

struct StructTemplates {
  const Template ERROR_IMPL{R"rs(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics std::error::Error for #name #type_generics #error_where_clause {
        #source_method
        #provide_method
    }
  )rs"};

  const Template SOURCE_METHOD{R"rs(
    fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
        use marrow::__private::AsDynError as _;
        #source_body
    }
  )rs"};
  // Spanned with the `transparent` keyword.
  const Template TRANSPARENT_SOURCE{
      R"rs(std::error::Error::source(self.#member.as_dyn_error()))rs"};
  // Spanned with the source span.
  const Template SOURCE_ACCESS{R"rs(self.#member #option_step.as_dyn_error())rs"};
  const Template SOME_SOURCE{R"rs(::core::option::Option::Some(#source_access))rs"};

  const Template PROVIDE_METHOD{R"rs(
    fn provide<'_request>(&'_request self, #request: &mut std::error::Request<'_request>) {
        #provide_body
    }
  )rs"};
  const Template PROVIDE_WITH_SOURCE{R"rs(
    use marrow::__private::MarrowProvide as _;
    #source_statement
    #backtrace_statement
  )rs"};
  // Spanned with the member span of the source field.
  const Template PROVIDE_OPTIONAL_SOURCE{R"rs(
    if let ::core::option::Option::Some(source) = &self.#member {
        source.marrow_provide(#request);
    }
  )rs"};
  // Spanned with the member span of the source field.
  const Template PROVIDE_SOURCE{R"rs(self.#member.marrow_provide(#request);)rs"};
  const Template PROVIDE_OPTIONAL_BACKTRACE{R"rs(
    if let ::core::option::Option::Some(backtrace) = &self.#member {
        #request.provide_ref::<std::backtrace::Backtrace>(backtrace);
    }
  )rs"};
  const Template PROVIDE_BACKTRACE{
      R"rs(#request.provide_ref::<std::backtrace::Backtrace>(&self.#member);)rs"};

  const Template DISPLAY_IMPL{R"rs(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics ::core::fmt::Display for #name #type_generics #display_where_clause {
        #[allow(clippy::used_underscore_binding)]
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            #display_body
        }
    }
  )rs"};
  const Template TRANSPARENT_DISPLAY{
      R"rs(::core::fmt::Display::fmt(&self.#member, __formatter))rs"};
  const Template DISPLAY_BODY{R"rs(
    #as_display_import
    #[allow(unused_variables, deprecated)]
    let Self #fields_pattern = self;
    #display_statement
  )rs"};

  const Template FROM_IMPL{R"rs(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics ::core::convert::From<#from_type> for #name #type_generics #user_where_clause {
        #[allow(deprecated)]
        fn from(source: #from_type) -> Self {
            #name #initializer
        }
    }
  )rs"};

  const Template REQUEST{R"rs(request)rs"};
};

const StructTemplates& struct_templates() {
  static const StructTemplates templates;
  return templates;
}

// Everything the struct's impls are built from, taken once from the model.
struct StructContext {
  const ast::Struct& input;
  const StructTemplates& t;
  const ImplHeader header;
  TokenStream name;
  TokenStream request;

  explicit StructContext(const ast::Struct& s)
      : input(s), t(struct_templates()), header(*s.generic_params) {
    s.name.to_tokens(name);
    request = t.REQUEST.fill({});
  }
};

// ---- error impl ----

TokenStream transparent_source(const StructContext& cx, generics::InferredBounds& error_bounds) {
  const ast::Field& only = cx.input.fields[0];
  insert_transparent_bound(only, error_bounds);
  return cx.t.TRANSPARENT_SOURCE.fill({{"member", member_tokens(only)}},
                                      cx.input.helper_attrs.transparent.span);
}

TokenStream field_source(const StructContext& cx, const ast::Field& source,
                         generics::InferredBounds& error_bounds) {
  insert_source_bound(source, error_bounds);
  TokenStream access = cx.t.SOURCE_ACCESS.fill(
      {{"member", member_tokens(source)}, {"option_step", option_step(source)}},
      source.source_span());
  return cx.t.SOME_SOURCE.fill({{"source_access", access}});
}

TokenStream source_method(const StructContext& cx, generics::InferredBounds& error_bounds) {
  TokenStream body;
  if (cx.input.helper_attrs.transparent) {
    body = transparent_source(cx, error_bounds);
  } else if (const ast::Field* source = cx.input.source_field()) {
    body = field_source(cx, *source, error_bounds);
  } else {
    return TokenStream();
  }
  return cx.t.SOURCE_METHOD.fill({{"source_body", body}});
}

TokenStream backtrace_statement(const StructContext& cx, const ast::Field& backtrace) {
  const Template& statement = type_is_option(*backtrace.field_type)
                                  ? cx.t.PROVIDE_OPTIONAL_BACKTRACE
                                  : cx.t.PROVIDE_BACKTRACE;
  return statement.fill({{"member", member_tokens(backtrace)}, {"request", cx.request}});
}

TokenStream source_statement(const StructContext& cx, const ast::Field& source) {
  const Template& statement =
      type_is_option(*source.field_type) ? cx.t.PROVIDE_OPTIONAL_SOURCE : cx.t.PROVIDE_SOURCE;
  return statement.fill({{"member", member_tokens(source)}, {"request", cx.request}},
                        source.selector.member_span());
}

TokenStream provide_method(const StructContext& cx) {
  const ast::Field* backtrace = cx.input.backtrace_field();
  if (backtrace == nullptr) return TokenStream();
  TokenStream body;
  if (const ast::Field* source = cx.input.source_field()) {
    // A field that is both source and backtrace provides through the source.
    TokenStream own_backtrace;
    if (!(backtrace->selector == source->selector)) {
      own_backtrace = backtrace_statement(cx, *backtrace);
    }
    body = cx.t.PROVIDE_WITH_SOURCE.fill({
        {"source_statement", source_statement(cx, *source)},
        {"backtrace_statement", own_backtrace},
    });
  } else {
    body = backtrace_statement(cx, *backtrace);
  }
  return cx.t.PROVIDE_METHOD.fill({{"request", cx.request}, {"provide_body", body}});
}

// ---- display impl ----

void display_impl(const StructContext& cx, TokenStream& out) {
  const attr::Attrs& attrs = cx.input.helper_attrs;
  attr::PlaceholderTraits pairs;
  TokenStream body;
  if (attrs.transparent) {
    pairs.push_back({0, attr::Trait::Display});
    body = cx.t.TRANSPARENT_DISPLAY.fill({{"member", member_tokens(cx.input.fields[0])}});
  } else if (attrs.display) {
    pairs = attrs.display.placeholder_traits;
    TokenStream import;
    use_as_display(attrs.display.uses_as_display, import);
    body = cx.t.DISPLAY_BODY.fill({
        {"as_display_import", import},
        {"fields_pattern", fields_pat(cx.input.fields)},
        {"display_statement", attrs.display.to_token_stream()},
    });
  } else {
    return;
  }
  generics::InferredBounds display_bounds;
  insert_display_bounds(pairs, cx.input.fields, display_bounds);
  cx.t.DISPLAY_IMPL.fill_into(out, {
      {"impl_generics", cx.header.impl_generics},
      {"name", cx.name},
      {"type_generics", cx.header.type_generics},
      {"display_where_clause", display_bounds.augment_where_clause(*cx.input.generic_params)},
      {"display_body", body},
  });
}

// ---- From impl ----

void from_impl(const StructContext& cx, TokenStream& out) {
  const ast::Field* from = cx.input.from_field();
  if (from == nullptr) return;
  TokenStream from_type = unoptional_type(*from->field_type);
  cx.t.FROM_IMPL.fill_into(out, {
      {"impl_generics", cx.header.impl_generics},
      {"from_type", from_type},
      {"name", cx.name},
      {"type_generics", cx.header.type_generics},
      {"user_where_clause", cx.header.user_where_clause},
      {"initializer", from_initializer(*from, cx.input.distinct_backtrace_field())},
  });
}

}  // namespace

TokenStream impl_struct(ast::Struct&& input) {
  const ast::Struct s = std::move(input);
  const StructContext cx(s);
  generics::InferredBounds error_bounds;
  TokenStream source = source_method(cx, error_bounds);
  TokenStream provide = provide_method(cx);
  insert_self_bounds(*s.generic_params, error_bounds);

  TokenStream out = cx.t.ERROR_IMPL.fill({
      {"impl_generics", cx.header.impl_generics},
      {"name", cx.name},
      {"type_generics", cx.header.type_generics},
      {"error_where_clause", error_bounds.augment_where_clause(*s.generic_params)},
      {"source_method", source},
      {"provide_method", provide},
  });
  display_impl(cx, out);
  from_impl(cx, out);
  return out;
}

}  // namespace marrow::expand
