// The impls generated for a struct: the error trait (source, provide), the
// display trait, and the From conversion of a #[from] field.

#include "expand/expand.hpp"
#include "expand/helpers.hpp"
#include "lex/quote.hpp"
#include "model/generics.hpp"
#include "model/prop.hpp"
#include "model/span.hpp"

namespace marrow::expand {
namespace {

using lex::Template;
using lex::TokenStream;

// Builds the impls for one struct as a single token stream: the error impl, then the display impl,
// then the From impl. impl_struct drives the order, and a StructContext carries the model, the
// templates, the split header and the request identifier to the writers, which append to one
// output stream. Bounds are gathered before an impl is opened, because its where-clause is printed
// ahead of its body. An opened impl or method is a Split: what is appended before its finish lands
// inside it, so nested ones must be finished innermost first. A struct without a display attribute
// or a from field gets no impl of that kind.
struct StructTemplates {
  // Spanned with the `transparent` keyword, as is the error trait's path.
  const Template TRANSPARENT_SOURCE{R"rs(#error_trait::source(self.#member.as_dyn_error()))rs"};
  // Spanned with the source span.
  const Template SOURCE_ACCESS{R"rs(self.#member #option_step.as_dyn_error())rs"};
  // The `?` of an Option source ends up inside the argument, so a None field makes `source` return
  // None before Some is built: `Some(self.cause.as_ref()?.as_dyn_error())`.
  const Template SOME_SOURCE{R"rs(::core::option::Option::Some(#source_access))rs"};

  // The import brings `marrow_provide` into scope for the source statement. That statement runs
  // first, and a Request keeps the first value given for a type, so a backtrace from the source
  // wins over the struct's own.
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
  // The type is spelled out because a request is matched by type. It also lets `&self.#member`
  // coerce, so an `Arc<Backtrace>` field is provided as a plain `&Backtrace`.
  const Template PROVIDE_BACKTRACE{
      R"rs(#request.provide_ref::<std::backtrace::Backtrace>(&self.#member);)rs"};

  const Template FMT_ATTRIBUTES{R"rs(#[allow(clippy::used_underscore_binding)])rs"};
  // Passing the same formatter on keeps width, precision and flags: `{:>8}` on the struct reaches
  // the field unchanged.
  const Template TRANSPARENT_DISPLAY{
      R"rs(::core::fmt::Display::fmt(&self.#member, __formatter))rs"};
  // Matching on `self`, a reference, binds the fields by reference, so nothing is moved. The
  // message may use just some of the bindings, hence the allowed unused variables.
  const Template DISPLAY_BODY{R"rs(
    #as_display_import
    #[allow(unused_variables, deprecated)]
    let Self #fields_pattern = self;
    #display_statement
  )rs"};

  // Lexed on first use, then shared.
  static const StructTemplates& instance();
};

const StructTemplates& StructTemplates::instance() {
  static const StructTemplates templates;
  return templates;
}

// Everything the struct's impls are built from, taken once from the model.
struct StructContext {
  // A reference, so the struct must outlive the context. The field pointers the writers look up
  // point into it too.
  const model::Struct& input;
  const StructTemplates& t;
  const ImplHeader header;
  // These tokens name both the parameter of `provide` and its uses in the body. The two must stay
  // the same identifier, or the generated method does not compile.
  TokenStream request;

  StructContext(const model::Struct& s, check::Toolchain toolchain)
      : input(s),
        t(StructTemplates::instance()),
        header(s.name, *s.generic_params, toolchain),
        request(request_ident()) {}
};

// ---- error impl ----

// The bound the source method asks for. Taken before the method is written:
// the error impl's where-clause comes first.
void insert_source_bounds(const StructContext& cx, model::InferredBounds& error_bounds) {
  // Transparent is tested first and goes straight to fields[0], so a transparent struct must
  // arrive here with a field. write_source_method makes the same choice, and the two must agree or
  // the body lacks its bound.
  if (cx.input.helper_attrs.transparent) {
    insert_transparent_bound(cx.header, cx.input.fields[0], error_bounds);
  } else if (const model::Field* source = model::source_field(cx.input)) {
    insert_source_bound(cx.header, *source, error_bounds);
  }
}

void write_source_method(const StructContext& cx, TokenStream& out) {
  const bool transparent = static_cast<bool>(cx.input.helper_attrs.transparent);
  const model::Field* source = transparent ? nullptr : model::source_field(cx.input);
  // With no method written, the trait's default `source` applies, which returns None.
  if (!transparent && source == nullptr) return;
  const Template::Split method = open_source_method(cx.header, out);
  if (transparent) {
    const SpanId span = cx.input.helper_attrs.transparent.span;
    // This asks the field for its own source instead of returning the field, so a transparent
    // struct adds no extra link to the error chain. The keyword's span makes a compiler error
    // about the field's type point at the attribute.
    cx.t.TRANSPARENT_SOURCE.fill_into(out,
                                      {{"error_trait", error_trait_path(cx.header.toolchain, span)},
                                       {"member", member_tokens(cx.input.fields[0])}},
                                      span);
  } else {
    // Filled apart from the Some around it because one fill takes one span, and just the access
    // should carry the source's.
    TokenStream access = cx.t.SOURCE_ACCESS.fill(
        {{"member", member_tokens(*source)}, {"option_step", option_step(*source)}},
        model::source_span(*source));
    cx.t.SOME_SOURCE.fill_into(out, {{"source_access", access}});
  }
  method.finish(out);
}

TokenStream backtrace_statement(const StructContext& cx, const model::Field& backtrace) {
  const Template& statement = type_is_option(*backtrace.field_type)
                                  ? cx.t.PROVIDE_OPTIONAL_BACKTRACE
                                  : cx.t.PROVIDE_BACKTRACE;
  return statement.fill({{"member", member_tokens(backtrace)}, {"request", cx.request}});
}

TokenStream source_statement(const StructContext& cx, const model::Field& source) {
  const Template& statement =
      type_is_option(*source.field_type) ? cx.t.PROVIDE_OPTIONAL_SOURCE : cx.t.PROVIDE_SOURCE;
  return statement.fill({{"member", member_tokens(source)}, {"request", cx.request}},
                        model::member_span(source.selector));
}

TokenStream provide_item(const StructContext& cx) {
  const model::Field* backtrace = model::backtrace_field(cx.input);
  // A source alone does not bring a `provide` method: without a backtrace field the stream is
  // empty and the trait's default stays.
  if (backtrace == nullptr) return TokenStream();
  TokenStream body;
  if (const model::Field* source = model::source_field(cx.input)) {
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
    // No import is needed here, since the statement calls a method of Request itself.
    body = backtrace_statement(cx, *backtrace);
  }
  return provide_method(cx.request, body);
}

// ---- display impl ----

// The body is written straight into the impl: its where-clause, which comes
// first, takes the bounds the body asks for beforehand.
void write_display_impl(const StructContext& cx, TokenStream& out) {
  const attr::Attrs& attrs = cx.input.helper_attrs;
  model::InferredBounds display_bounds;
  if (attrs.transparent) {
    insert_field_bound(cx.input.fields[0], attr::Trait::Display, display_bounds);
  } else if (cx.input.display) {
    insert_display_bounds(cx.input.display->placeholder_traits, cx.input.fields, display_bounds);
  } else {
    // No Display impl is written, so the one the error trait requires has to come from the user's
    // own code.
    return;
  }
  const Template::Split impl =
      open_display_impl(cx.header, display_bounds.augment_where_clause(*cx.input.generic_params),
                        cx.t.FMT_ATTRIBUTES.fill({}), out);
  if (attrs.transparent) {
    cx.t.TRANSPARENT_DISPLAY.fill_into(out, {{"member", member_tokens(cx.input.fields[0])}});
  } else {
    const model::DisplayFormat& display = *cx.input.display;
    TokenStream import;
    use_as_display(display.uses_as_display, import);
    // This split opens inside the one held by `impl`. The display statement goes between them,
    // then `body` is finished, then `impl`.
    const Template::Split body =
        cx.t.DISPLAY_BODY.fill_to(out, "display_statement",
                                  {
                                      {"as_display_import", import},
                                      {"fields_pattern", fields_pat(cx.input.fields)},
                                  });
    display.to_tokens(out);
    body.finish(out);
  }
  impl.finish(out);
}

// ---- From impl ----

void write_from_impl(const StructContext& cx, TokenStream& out) {
  const model::Field* from = model::from_field(cx.input);
  if (from == nullptr) return;
  // The Option is taken off here and put back by the initializer: a field of type
  // `Option<io::Error>` gives `From<io::Error>` and stores `Some(source)`.
  TokenStream from_type = unoptional_type(*from->field_type);
  TokenStream initializer = from_initializer(*from, model::distinct_backtrace_field(cx.input));
  from_impl(cx.header, from_type, from_fn(from_type, cx.header.name, initializer), out);
}

}  // namespace

TokenStream impl_struct(model::Struct&& input, check::Toolchain toolchain) {
  // Declared before the context, which keeps a reference to it.
  const model::Struct s = MARROW_MOVE(input);
  const StructContext cx(s, toolchain);
  model::InferredBounds error_bounds;
  insert_source_bounds(cx, error_bounds);
  TokenStream out;
  // The where-clause is printed by this call, so a bound recorded later would not appear in it.
  const Template::Split items = open_error_impl(cx.header, *s.generic_params, error_bounds, out);
  write_source_method(cx, out);
  out.append(provide_item(cx));
  items.finish(out);
  write_display_impl(cx, out);
  write_from_impl(cx, out);
  return out;
}

}  // namespace marrow::expand
