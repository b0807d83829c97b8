// What the struct expansion, the enum expansion and the fallback share: impl
// headers, the Error impl's methods, the expansion helpers and the inferred
// bounds they record alike.
#include "expand/helpers.hpp"

#include "base/str.hpp"
#include "lex/quote.hpp"
#include "model/span.hpp"

namespace marrow::expand {
namespace {

using lex::Template;
using lex::TokenStream;

// Supplies the token pieces that the expansions put together: impl headers, method shells,
// patterns, initializers and inferred bounds. The Rust text sits in one shared set of templates,
// whose holes are filled from an ImplHeader and from the model's fields. Functions that open an
// impl or method write up to one hole and return a Split, which the caller finishes after
// appending the contents; the others return or append complete tokens. Whether a field is optional
// is read from its type as written, and that answer steers the initializers, the source access and
// the source bound alike. Bounds are recorded just for fields that mention a type parameter.
inline constexpr Str OPTION_NAME = "Option";

// A `#word` is a hole, filled by the string of the same name in a fill call, so renaming one means
// changing its callers too. A `#[` is ordinary attribute text.
struct HelperTemplates {
  const Template ERROR_IMPL{R"rs(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics #error_trait for #name #type_generics #where_clause {
        #items
    }
  )rs"};
  // Bodies refer to the parameter as `__formatter`, so the name must match theirs. Since a display
  // body also binds the struct's fields as locals, a field called `formatter` does not shadow it.
  const Template DISPLAY_IMPL{R"rs(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics ::core::fmt::Display for #name #type_generics #where_clause {
        #fmt_attributes
        fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            #body
        }
    }
  )rs"};
  const Template FROM_IMPL{R"rs(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics ::core::convert::From<#from_type> for #name #type_generics #where_clause {
        #[allow(deprecated)]
        #from_fn
    }
  )rs"};
  // The parameter name `source` is what the SOURCE and SOME_SOURCE templates refer to, so the
  // three change together.
  const Template FROM_FN{R"rs(
    fn from(source: #from_type) -> Self {
        #constructor #initializer
    }
  )rs"};

  // The `'static` on the returned trait object is the reason a source field's bound includes
  // `'static`. The import makes `as_dyn_error` callable in the body.
  const Template SOURCE_METHOD{R"rs(
    fn source(&self) -> ::core::option::Option<&(dyn #error_trait + 'static)> {
        use marrow::__private::AsDynError as _;
        #body
    }
  )rs"};
  // `self` and the request share one lifetime, which is what lets the body hand out references to
  // fields.
  const Template PROVIDE_METHOD{R"rs(
    fn provide<'_request>(&'_request self, #request: &mut std::error::Request<'_request>) {
        #body
    }
  )rs"};
  const Template REQUEST{R"rs(request)rs"};

  const Template NAMED_PATTERN{R"rs({#bindings})rs"};
  const Template POSITIONAL_PATTERN{R"rs((#bindings))rs"};

  // Rust accepts braces with index names for tuple structs, so `{0: source,}` works as well as
  // `{cause: source,}`. The backtrace part brings its own trailing comma, and may be empty.
  const Template INITIALIZER{R"rs({#from_selector: #source_value, #backtrace_initializer})rs"};
  const Template SOME_SOURCE{R"rs(::core::option::Option::Some(source))rs"};
  const Template SOURCE{R"rs(source)rs"};
  const Template OPTIONAL_BACKTRACE_INITIALIZER{
      R"rs(#selector: ::core::option::Option::Some(std::backtrace::Backtrace::capture()),)rs"};
  // Going through `From` covers a plain `Backtrace` field, by the identity conversion, as well as
  // wrappers such as `Arc<Backtrace>`.
  const Template BACKTRACE_INITIALIZER{
      R"rs(#selector: ::core::convert::From::from(std::backtrace::Backtrace::capture()),)rs"};

  const Template AS_DISPLAY_IMPORT{R"rs(use marrow::__private::AsDisplay as _;)rs"};

  // Spanned with the member span of the source field.
  const Template OPTION_STEP{R"rs(.as_ref()?)rs"};

  const Template STD_ERROR_TRAIT{R"rs(std::error::Error)rs"};
  const Template CORE_ERROR_TRAIT{R"rs(::core::error::Error)rs"};
  const Template STATIC_ERROR_BOUND{R"rs(#error_trait + 'static)rs"};
  const Template SELF_KEY{R"rs(Self)rs"};

  // Lexed on first use, then shared.
  static const HelperTemplates& instance();
};

const HelperTemplates& HelperTemplates::instance() {
  // Initialization of a local static is thread-safe and happens once, so references to the
  // templates stay good for the rest of the program.
  static const HelperTemplates templates;
  return templates;
}

TokenStream backtrace_initializer(const model::Field* backtrace_field) {
  // An empty stream makes the hole vanish, leaving the from field alone in the initializer.
  if (backtrace_field == nullptr) return TokenStream();
  const HelperTemplates& t = HelperTemplates::instance();
  const Template& initializer = type_is_option(*backtrace_field->field_type)
                                    ? t.OPTIONAL_BACKTRACE_INITIALIZER
                                    : t.BACKTRACE_INITIALIZER;
  return initializer.fill({{"selector", member_tokens(*backtrace_field)}});
}

// `Self: Debug + Display` when the type declares a type parameter; recorded
// after every field bound, so it closes the where-clause.
void insert_self_bounds(const parse::GenericParams& generics, model::InferredBounds& error_bounds) {
  // With a type parameter, Debug or Display may hold for some arguments only, so the error impl
  // must be conditional on them. Without one, the compiler can check the trait's requirements
  // directly.
  if (!generics.has_type_params()) return;
  TokenStream self_key = HelperTemplates::instance().SELF_KEY.fill({});
  error_bounds.insert(self_key, attr::Trait::Debug);
  error_bounds.insert(self_key, attr::Trait::Display);
}

}  // namespace

// ---- impl headers ----

ImplHeader::ImplHeader(const lex::Ident& type_name, const parse::GenericParams& generics,
                       check::Toolchain toolchain_)
    : toolchain(toolchain_), error_trait(error_trait_path(toolchain_)) {
  // These calls append to streams that start out empty. The where-clause kept here is the user's
  // alone; inferred bounds are added when an impl is opened.
  type_name.to_tokens(name);
  parse::impl_generics(generics, impl_generics);
  parse::type_generics(generics, type_generics);
  parse::where_clause_tokens(generics, user_where_clause);
}

// The header keeps a copy of this path with the default span. A caller that wants errors reported
// elsewhere asks for a new one with its own span.
TokenStream error_trait_path(check::Toolchain toolchain, SpanId span) {
  const HelperTemplates& t = HelperTemplates::instance();
  return (toolchain.core_error ? t.CORE_ERROR_TRAIT : t.STD_ERROR_TRAIT).fill({}, span);
}

// Writes the whole impl at once and adds no bounds of its own, unlike open_error_impl, which
// extends the caller's set with those on `Self`.
void error_impl(const ImplHeader& header, const TokenStream& where_clause, const TokenStream& items,
                TokenStream& out) {
  HelperTemplates::instance().ERROR_IMPL.fill_into(out, {
                                                            {"impl_generics", header.impl_generics},
                                                            {"error_trait", header.error_trait},
                                                            {"name", header.name},
                                                            {"type_generics", header.type_generics},
                                                            {"where_clause", where_clause},
                                                            {"items", items},
                                                        });
}

Template::Split open_error_impl(const ImplHeader& header, const parse::GenericParams& generics,
                                model::InferredBounds& error_bounds, TokenStream& out) {
  // This changes the caller's bounds and must come after the field bounds, so that the `Self`
  // predicate is last, and before the clause is built below.
  insert_self_bounds(generics, error_bounds);
  // `items` is the hole to stop at and so has no value in the list. The tokens after it, here the
  // closing brace, are written by finish.
  return HelperTemplates::instance().ERROR_IMPL.fill_to(
      out, "items",
      {
          {"impl_generics", header.impl_generics},
          {"error_trait", header.error_trait},
          {"name", header.name},
          {"type_generics", header.type_generics},
          {"where_clause", error_bounds.augment_where_clause(generics)},
      });
}

Template::Split open_display_impl(const ImplHeader& header, const TokenStream& where_clause,
                                  const TokenStream& fmt_attributes, TokenStream& out) {
  // The where-clause arrives ready-made, so the caller must have collected its display bounds
  // already. Finishing the split closes both `fmt` and the impl.
  return HelperTemplates::instance().DISPLAY_IMPL.fill_to(
      out, "body",
      {
          {"impl_generics", header.impl_generics},
          {"name", header.name},
          {"type_generics", header.type_generics},
          {"where_clause", where_clause},
          {"fmt_attributes", fmt_attributes},
      });
}

void from_impl(const ImplHeader& header, const TokenStream& from_type, const TokenStream& from_fn,
               TokenStream& out) {
  // The user's own where-clause is enough: the conversion just stores its argument and calls no
  // error or display method on it.
  HelperTemplates::instance().FROM_IMPL.fill_into(out,
                                                  {
                                                      {"impl_generics", header.impl_generics},
                                                      {"from_type", from_type},
                                                      {"name", header.name},
                                                      {"type_generics", header.type_generics},
                                                      {"where_clause", header.user_where_clause},
                                                      {"from_fn", from_fn},
                                                  });
}

TokenStream from_fn(const TokenStream& from_type, const TokenStream& constructor,
                    const TokenStream& initializer) {
  // The constructor stands directly before the braces of the initializer, as in `Name {cause:
  // source,}`.
  return HelperTemplates::instance().FROM_FN.fill({
      {"from_type", from_type},
      {"constructor", constructor},
      {"initializer", initializer},
  });
}

// ---- methods of the Error impl ----

Template::Split open_source_method(const ImplHeader& header, TokenStream& out) {
  // The body is an expression of type Option, which is why it may use `?` to leave early on a None
  // field.
  return HelperTemplates::instance().SOURCE_METHOD.fill_to(out, "body",
                                                           {{"error_trait", header.error_trait}});
}

TokenStream provide_method(const TokenStream& request, const TokenStream& body) {
  return HelperTemplates::instance().PROVIDE_METHOD.fill({{"request", request}, {"body", body}});
}

TokenStream request_ident() { return HelperTemplates::instance().REQUEST.fill({}); }

// ---- expansion helpers ----

// The first field decides: the list of a struct or variant is all named or
// all positional.
TokenStream fields_pat(const Vec<model::Field>& fields) {
  const HelperTemplates& t = HelperTemplates::instance();
  // The emptiness test guards front() and also picks the braces for an empty list: `Self {}` is a
  // valid pattern for unit, tuple and named structs alike.
  const bool positional = !fields.empty() && !fields.front().selector.is_named();
  const Template& pattern = positional ? t.POSITIONAL_PATTERN : t.NAMED_PATTERN;
  TokenStream out;
  const Template::Split bindings = pattern.fill_to(out, "bindings", {});
  // `a, b` or `_0, _1`: each field's binding name, comma-separated, no
  // trailing comma.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_punct(',', false, CALL_SITE);
    fields[i].selector.binding().to_tokens(out);
  }
  bindings.finish(out);
  return out;
}

TokenStream from_initializer(const model::Field& from_field, const model::Field* backtrace_field) {
  const HelperTemplates& t = HelperTemplates::instance();
  // This must agree with unoptional_type, which strips the Option from the parameter's type. An
  // `Option<E>` field 0 with a `Backtrace` field 1 gives `{0: Some(source), 1:
  // From::from(Backtrace::capture()),}`, with full paths. Fields other than these two are not set,
  // so the type must have no others.
  const Template& source_value = type_is_option(*from_field.field_type) ? t.SOME_SOURCE : t.SOURCE;
  return t.INITIALIZER.fill({
      {"from_selector", member_tokens(from_field)},
      {"source_value", source_value.fill({})},
      {"backtrace_initializer", backtrace_initializer(backtrace_field)},
  });
}

void use_as_display(bool needed, TokenStream& out) {
  if (needed) HelperTemplates::instance().AS_DISPLAY_IMPORT.fill_into(out, {});
}

// A path type whose last segment is `Option` with exactly one angle-bracketed
// argument, and that argument a type. A qualified self is not looked at.
const parse::TypeExpr* type_parameter_of_option(const parse::TypeExpr& ty) {
  const parse::PathSegment* last = ty.last_segment();
  if (last == nullptr) return nullptr;
  // Just the last segment's text is compared, so `Option<T>` and `std::option::Option<T>` both
  // match, while an alias under another name does not.
  if (ty.tokens.stream->text(last->ident) != OPTION_NAME) return nullptr;
  // A bare `Option` or one with two arguments is treated as an ordinary type.
  if (!same(last->args_kind, parse::PathArgsKind::Angle) || last->args.size() != 1) return nullptr;
  const parse::GenericArg& arg = last->args.front();
  if (!same(arg.kind, parse::GenericArgKind::Type)) return nullptr;
  // The pointer belongs to `ty` and must not be used after it is gone.
  return arg.type.get();
}

bool type_is_option(const parse::TypeExpr& ty) { return type_parameter_of_option(ty) != nullptr; }

TokenStream unoptional_type(const parse::TypeExpr& ty) {
  const parse::TypeExpr* inner = type_parameter_of_option(ty);
  // For `Option<Foo>` the range covers `Foo`; for any other type it covers the type as written.
  const lex::TokenRange& tokens = inner ? inner->tokens : ty.tokens;
  TokenStream out;
  out.append(*tokens.stream, tokens.begin, tokens.end);
  return out;
}

TokenStream member_tokens(const model::Field& field) {
  TokenStream out;
  field.selector.to_tokens(out);
  return out;
}

TokenStream option_step(const model::Field& source) {
  // An empty step leaves `self.cause.as_dyn_error()`, while an Option gives
  // `self.cause.as_ref()?.as_dyn_error()`, which borrows the value instead of moving it out.
  if (!type_is_option(*source.field_type)) return TokenStream();
  return HelperTemplates::instance().OPTION_STEP.fill({}, model::member_span(source.selector));
}

// ---- inferred bounds ----

void insert_transparent_bound(const ImplHeader& header, const model::Field& only,
                              model::InferredBounds& error_bounds) {
  // A type without parameters needs no predicate: the compiler checks it where the generated body
  // uses it.
  if (!only.mentions_type_param) return;
  error_bounds.insert(*only.field_type, header.error_trait);
}

void insert_source_bound(const ImplHeader& header, const model::Field& source,
                         model::InferredBounds& error_bounds) {
  if (!source.mentions_type_param) return;
  TokenStream bound =
      HelperTemplates::instance().STATIC_ERROR_BOUND.fill({{"error_trait", header.error_trait}});
  // The bound is on the type inside the Option, since the source method steps through it:
  // `Option<E>` records `E: Error + 'static`. The transparent bound above keeps the field's whole
  // type.
  error_bounds.insert(unoptional_type(*source.field_type), bound);
}

void insert_field_bound(const model::Field& field, attr::Trait trait,
                        model::InferredBounds& display_bounds) {
  // The whole field type is bound, not the parameter in it: a `Vec<T>` shown with `{:?}` records
  // `Vec<T>: Debug`, not `T: Debug`.
  if (field.mentions_type_param) display_bounds.insert(*field.field_type, trait);
}

void insert_display_bounds(const attr::PlaceholderTraits& pairs, const Vec<model::Field>& fields,
                           model::InferredBounds& display_bounds) {
  for (const auto& [index, bound] : pairs) {
    // A pair whose index lies past the field list is skipped: with two fields, index 2 records
    // nothing.
    if (index < fields.size()) insert_field_bound(fields[index], bound, display_bounds);
  }
}

}  // namespace marrow::expand
