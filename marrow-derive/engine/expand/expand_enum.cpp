// The impls generated for an enum: the error trait (source, provide), the
// display trait and one From conversion per #[from] variant, each method a
// match with one arm per variant in declaration order.
#include <cassert>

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

// Each Rust snippet has `#name` holes that fill, fill_to or fill_into replace. Where a statement
// needs another span than the arm around it, the two are separate templates: the statement is
// filled first with a field's or keyword's span, then dropped into the arm's hole. A type error in
// the generated code is then reported at the user's field or attribute.
struct EnumTemplates {
  // Shared by the source and provide methods. Naming a variant the user marked deprecated would
  // otherwise warn inside generated code.
  const Template MATCH_SELF{R"rs(
    #[allow(deprecated)]
    match self {
        #arms
    }
  )rs"};

  // The pattern has no `..`, so it compiles only for a variant with exactly one field. The arm
  // yields the inner error's own source, not the inner error, because a transparent variant stands
  // in for what it wraps.
  const Template TRANSPARENT_SOURCE_ARM{R"rs(
    #enum_name::#variant_name {#member: transparent} => #transparent_source,
  )rs"};
  // Spanned with the `transparent` keyword, as is the error trait's path.
  const Template TRANSPARENT_SOURCE{R"rs(#error_trait::source(transparent.as_dyn_error()))rs"};
  // The braces serve tuple variants too, since Rust accepts a position as a field name: `E::A {0:
  // source, ..}`.
  const Template FIELD_SOURCE_ARM{R"rs(
    #enum_name::#variant_name {#member: source, ..} => ::core::option::Option::Some(#source_access),
  )rs"};
  // Spanned with the source span; the binding keeps the call site.
  const Template SOURCE_ACCESS{R"rs(#source #option_step.as_dyn_error())rs"};
  // `{..}` matches unit, tuple and struct variants alike, so no case split on the variant's shape
  // is needed.
  const Template NO_SOURCE_ARM{R"rs(
    #enum_name::#variant_name {..} => ::core::option::Option::None,
  )rs"};

  const Template NO_BACKTRACE_ARM{R"rs(
    #enum_name::#variant_name {..} => {}
  )rs"};
  // The source statement runs first on purpose: a request keeps the first value it receives for a
  // type, so a backtrace provided by the source wins over the one stored beside it.
  const Template SOURCE_THEN_BACKTRACE_ARM{R"rs(
    #enum_name::#variant_name {
        #backtrace_member: backtrace,
        #source_member: source,
        ..
    } => {
        use marrow::__private::MarrowProvide as _;
        #source_statement
        #backtrace_statement
    }
  )rs"};
  // The field is bound once, as `source`, because a Rust pattern may not name the same field
  // twice.
  const Template SOURCE_IS_BACKTRACE_ARM{R"rs(
    #enum_name::#variant_name {#backtrace_member: source, ..} => {
        use marrow::__private::MarrowProvide as _;
        #source_statement
    }
  )rs"};
  // No trait import here: the statement calls only `provide_ref`, a method of the request itself.
  const Template BACKTRACE_ONLY_ARM{R"rs(
    #enum_name::#variant_name {#backtrace_member: backtrace, ..} => {
        #backtrace_statement
    }
  )rs"};
  // Spanned with a member span; `source` and `request` keep the call site.
  const Template PROVIDE_OPTIONAL_SOURCE{R"rs(
    if let ::core::option::Option::Some(source) = #source {
        source.marrow_provide(#request);
    }
  )rs"};
  const Template PROVIDE_SOURCE{R"rs(#source.marrow_provide(#request);)rs"};
  const Template PROVIDE_OPTIONAL_BACKTRACE{R"rs(
    if let ::core::option::Option::Some(backtrace) = backtrace {
        #request.provide_ref::<std::backtrace::Backtrace>(backtrace);
    }
  )rs"};
  const Template PROVIDE_BACKTRACE{
      R"rs(#request.provide_ref::<std::backtrace::Backtrace>(backtrace);)rs"};

  // The arms bind every field though a message may use only some, hence `unused_variables`;
  // positional fields are bound as `_0`, `_1`, hence the clippy lint.
  const Template DISPLAY_BODY{R"rs(
    #as_display_import
    #[allow(unused_variables, deprecated, clippy::used_underscore_binding)]
    match #void_deref self {
        #display_arms
    }
  )rs"};
  const Template DISPLAY_ARM{R"rs(
    #enum_name::#variant_name #fields_pattern => #display_statement,
  )rs"};
  // Hands on the same formatter, so the caller's width, precision and other flags reach the inner
  // value.
  const Template TRANSPARENT_DISPLAY{R"rs(::core::fmt::Display::fmt(#binding, __formatter))rs"};
  const Template VOID_DEREF{R"rs(*)rs"};

  const Template VARIANT_PATH{R"rs(#enum_name::#variant_name)rs"};
  // Filled without a span, like the arm patterns that bind `source`. With another span's context
  // the name might not resolve to that binding.
  const Template SOURCE_BINDING{R"rs(source)rs"};

  // Lexed on first use, then shared.
  static const EnumTemplates& instance();
};

const EnumTemplates& EnumTemplates::instance() {
  static const EnumTemplates templates;
  return templates;
}

// Everything the enum's impls are built from, taken once from the model.
struct EnumContext {
  // Not owned: the enum must outlive the context, which is why impl_enum declares it first.
  const model::Enum& input;
  // Must stay declared before source_binding, whose initializer uses it; members are initialized
  // in declaration order.
  const EnumTemplates& t;
  const ImplHeader header;
  // The same identifier goes to provide_method and into the statements of the arms, so both sides
  // name one parameter.
  TokenStream request;
  TokenStream source_binding;

  EnumContext(const model::Enum& e, check::Toolchain toolchain)
      : input(e),
        t(EnumTemplates::instance()),
        header(e.name, *e.generic_params, toolchain),
        request(request_ident()),
        source_binding(t.SOURCE_BINDING.fill({})) {}

  const TokenStream& enum_name() const { return header.name; }
};

TokenStream variant_name_tokens(const model::Variant& variant) {
  TokenStream out;
  variant.name.to_tokens(out);
  return out;
}

// ---- source method ----

void transparent_source_arm(const EnumContext& cx, const model::Variant& variant,
                            TokenStream& arms) {
  // Relies on the variant having exactly one field; try_expand validates the model before it calls
  // impl_enum.
  const model::Field& only = variant.fields[0];
  const SpanId span = variant.helper_attrs.transparent.span;
  TokenStream source = cx.t.TRANSPARENT_SOURCE.fill(
      {{"error_trait", error_trait_path(cx.header.toolchain, span)}}, span);
  cx.t.TRANSPARENT_SOURCE_ARM.fill_into(arms, {
                                                  {"enum_name", cx.enum_name()},
                                                  {"variant_name", variant_name_tokens(variant)},
                                                  {"member", member_tokens(only)},
                                                  {"transparent_source", source},
                                              });
}

// For a variant `A(Option<T>)` whose field 0 is the source, the arm reads `E::A {0: source, ..} =>
// ::core::option::Option::Some(source.as_ref()?.as_dyn_error()),`. The `?` leaves the whole source
// method with None when the field is None. For a plain `T` the option step is empty.
void field_source_arm(const EnumContext& cx, const model::Variant& variant,
                      const model::Field& source, TokenStream& arms) {
  TokenStream access =
      cx.t.SOURCE_ACCESS.fill({{"source", cx.source_binding}, {"option_step", option_step(source)}},
                              model::source_span(source));
  cx.t.FIELD_SOURCE_ARM.fill_into(arms, {
                                            {"enum_name", cx.enum_name()},
                                            {"variant_name", variant_name_tokens(variant)},
                                            {"member", member_tokens(source)},
                                            {"source_access", access},
                                        });
}

// The bounds the source arms ask for, in their order. A pass of its own: the
// error impl's where-clause comes before the arms, which are written straight
// into the impl.
void insert_source_bounds(const EnumContext& cx, model::InferredBounds& error_bounds) {
  // Tests the variants in the same order as write_source_method, transparent first. The two must
  // agree, or an arm would be written without the bound it needs.
  for (const model::Variant& variant : cx.input.variants) {
    if (variant.helper_attrs.transparent) {
      insert_transparent_bound(cx.header, variant.fields[0], error_bounds);
    } else if (const model::Field* source = model::source_field(variant)) {
      insert_source_bound(cx.header, *source, error_bounds);
    }
  }
}

// Writes nothing when has_source is false; the trait's default method then answers None. Otherwise
// each variant gets an arm, even one without a source, since the match must be exhaustive.
void write_source_method(const EnumContext& cx, TokenStream& out) {
  if (!model::has_source(cx.input)) return;
  const Template::Split method = open_source_method(cx.header, out);
  const Template::Split arms = cx.t.MATCH_SELF.fill_to(out, "arms", {});
  for (const model::Variant& variant : cx.input.variants) {
    if (variant.helper_attrs.transparent) {
      transparent_source_arm(cx, variant, out);
    } else if (const model::Field* source = model::source_field(variant)) {
      field_source_arm(cx, variant, *source, out);
    } else {
      cx.t.NO_SOURCE_ARM.fill_into(out, {
                                            {"enum_name", cx.enum_name()},
                                            {"variant_name", variant_name_tokens(variant)},
                                        });
    }
  }
  // Each finish appends the rest of its template at the end of the stream, so the inner match has
  // to be closed before the method around it.
  arms.finish(out);
  method.finish(out);
}

// ---- provide method ----

// The source statement of an arm whose source is bound as `source`, spanned
// with `span`.
TokenStream source_statement(const EnumContext& cx, const model::Field& source, SpanId span) {
  // An optional source is unwrapped with `if let`, so a None field provides nothing instead of
  // ending the method early.
  const Template& statement =
      type_is_option(*source.field_type) ? cx.t.PROVIDE_OPTIONAL_SOURCE : cx.t.PROVIDE_SOURCE;
  return statement.fill({{"source", cx.source_binding}, {"request", cx.request}}, span);
}

TokenStream backtrace_statement(const EnumContext& cx, const model::Field& backtrace) {
  const Template& statement = type_is_option(*backtrace.field_type)
                                  ? cx.t.PROVIDE_OPTIONAL_BACKTRACE
                                  : cx.t.PROVIDE_BACKTRACE;
  return statement.fill({{"request", cx.request}});
}

// The first rule that applies: no backtrace; a backtrace found by its type
// beside a source (both provide); the source is the backtrace; otherwise the
// backtrace alone, so a #[backtrace] field beside a source hides the source's.
void provide_arm(const EnumContext& cx, const model::Variant& variant, TokenStream& arms) {
  const model::Field* backtrace = model::backtrace_field(variant);
  const model::Field* source = model::source_field(variant);
  TokenStream variant_name = variant_name_tokens(variant);
  // A variant with a source but no backtrace field also lands here, and its source is not asked to
  // provide.
  if (backtrace == nullptr) {
    cx.t.NO_BACKTRACE_ARM.fill_into(arms, {
                                              {"enum_name", cx.enum_name()},
                                              {"variant_name", variant_name},
                                          });
  } else if (source != nullptr && backtrace->helper_attrs.backtrace == nullptr) {
    cx.t.SOURCE_THEN_BACKTRACE_ARM.fill_into(
        arms, {
                  {"enum_name", cx.enum_name()},
                  {"variant_name", variant_name},
                  {"backtrace_member", member_tokens(*backtrace)},
                  {"source_member", member_tokens(*source)},
                  {"source_statement",
                   source_statement(cx, *source, model::member_span(source->selector))},
                  {"backtrace_statement", backtrace_statement(cx, *backtrace)},
              });
  } else if (source != nullptr && backtrace->selector == source->selector) {
    // For `A { #[source] #[backtrace] inner: T }` both selectors are `inner`: the arm binds
    // `inner: source` and only forwards the request to it.
    cx.t.SOURCE_IS_BACKTRACE_ARM.fill_into(
        arms, {
                  {"enum_name", cx.enum_name()},
                  {"variant_name", variant_name},
                  {"backtrace_member", member_tokens(*backtrace)},
                  {"source_statement",
                   source_statement(cx, *source, model::member_span(backtrace->selector))},
              });
  } else {
    cx.t.BACKTRACE_ONLY_ARM.fill_into(
        arms, {
                  {"enum_name", cx.enum_name()},
                  {"variant_name", variant_name},
                  {"backtrace_member", member_tokens(*backtrace)},
                  {"backtrace_statement", backtrace_statement(cx, *backtrace)},
              });
  }
}

// One variant with a backtrace is enough to generate the method, and the remaining variants then
// get arms too. The arms go to a stream of their own because provide_method takes a finished body.
TokenStream provide_item(const EnumContext& cx) {
  if (!model::has_backtrace(cx.input)) return TokenStream();
  TokenStream arms;
  for (const model::Variant& variant : cx.input.variants) provide_arm(cx, variant, arms);
  return provide_method(cx.request, cx.t.MATCH_SELF.fill({{"arms", arms}}));
}

// ---- display impl ----

void display_arm(const EnumContext& cx, const model::Variant& variant, TokenStream& arms) {
  const Template::Split at =
      cx.t.DISPLAY_ARM.fill_to(arms, "display_statement",
                               {
                                   {"enum_name", cx.enum_name()},
                                   {"variant_name", variant_name_tokens(variant)},
                                   {"fields_pattern", fields_pat(variant.fields)},
                               });
  if (variant.display) {
    variant.display->to_tokens(arms);
  } else {
    // Uses the name fields_pat binds, so a tuple variant gives `E::A (_0) =>
    // ::core::fmt::Display::fmt(_0, __formatter),`.
    TokenStream binding;
    variant.fields[0].selector.binding().to_tokens(binding);
    cx.t.TRANSPARENT_DISPLAY.fill_into(arms, {{"binding", binding}});
  }
  at.finish(arms);
}

// The arms are written straight into the impl: its where-clause, which comes
// first, takes the bounds they ask for from a pass of their own.
void write_display_impl(const EnumContext& cx, TokenStream& out) {
  if (!model::has_display(cx.input)) return;
  bool needs_as_display = false;
  for (const model::Variant& variant : cx.input.variants) {
    // A single import at the top of the method serves all arms, and it is left out when no arm
    // needs it, as it would be unused. The test of `variant.display` guards the dereference.
    needs_as_display = needs_as_display || (variant.display && variant.display->uses_as_display);
  }
  TokenStream import;
  use_as_display(needs_as_display, import);
  // `match *self {}` for an enum without variants.
  TokenStream void_deref;
  // `self` is a reference, and Rust does not accept a match without arms on a reference; the
  // dereferenced empty enum has no values to cover.
  if (cx.input.variants.empty()) void_deref = cx.t.VOID_DEREF.fill({});

  // The bounds of each arm's placeholders, or the Display of a transparent
  // variant's one field (validation leaves only transparent variants, with
  // one field, without a display).
  model::InferredBounds display_bounds;
  for (const model::Variant& variant : cx.input.variants) {
    if (variant.display) {
      insert_display_bounds(variant.display->placeholder_traits, variant.fields, display_bounds);
      continue;
    }
    assert(variant.helper_attrs.transparent && variant.fields.size() == 1);
    insert_field_bound(variant.fields[0], attr::Trait::Display, display_bounds);
  }
  // Writes the where-clause, so every bound has to be in display_bounds by now; one inserted later
  // would not reach the impl.
  const Template::Split impl = open_display_impl(
      cx.header, display_bounds.augment_where_clause(*cx.input.generic_params), TokenStream(), out);
  const Template::Split body = cx.t.DISPLAY_BODY.fill_to(out, "display_arms",
                                                         {
                                                             {"as_display_import", import},
                                                             {"void_deref", void_deref},
                                                         });
  for (const model::Variant& variant : cx.input.variants) display_arm(cx, variant, out);
  body.finish(out);
  impl.finish(out);
}

// ---- From impls ----

void write_from_impls(const EnumContext& cx, TokenStream& out) {
  for (const model::Variant& variant : cx.input.variants) {
    const model::Field* from = model::from_field(variant);
    if (from == nullptr) continue;
    // For `#[from] Option<T>` the conversion is from `T`, and from_initializer wraps the value in
    // Some.
    TokenStream from_type = unoptional_type(*from->field_type);
    TokenStream constructor = cx.t.VARIANT_PATH.fill({
        {"enum_name", cx.enum_name()},
        {"variant_name", variant_name_tokens(variant)},
    });
    // A null backtrace field adds nothing; otherwise the conversion captures one, as in `E::A {0:
    // source, 1: ::core::convert::From::from(std::backtrace::Backtrace::capture()),}`.
    TokenStream initializer = from_initializer(*from, model::distinct_backtrace_field(variant));
    from_impl(cx.header, from_type, from_fn(from_type, constructor, initializer), out);
  }
}

}  // namespace

// The order is fixed by the output: bounds are collected before open_error_impl writes the
// where-clause, the source and provide methods go inside that impl, and only after it is finished
// do the Display and From impls follow as items of their own.
TokenStream impl_enum(model::Enum&& input, check::Toolchain toolchain) {
  // Takes over the model and keeps it in place for the whole function, since the context refers to
  // it.
  const model::Enum e = MARROW_MOVE(input);
  const EnumContext cx(e, toolchain);
  model::InferredBounds error_bounds;
  insert_source_bounds(cx, error_bounds);
  TokenStream out;
  const Template::Split items = open_error_impl(cx.header, *e.generic_params, error_bounds, out);
  write_source_method(cx, out);
  out.append(provide_item(cx));
  items.finish(out);
  write_display_impl(cx, out);
  write_from_impls(cx, out);
  return out;
}

}  // namespace marrow::expand
