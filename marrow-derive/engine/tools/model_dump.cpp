/*
 * Turns a token stream into an indented text description of the input model built from it. Control
 * runs in one pass: parse the type definition, build the model, then print a struct, or an enum
 * and its variants, into one string that the helpers append to. Structs, variants and enums share
 * the same level printer, which picks its display through overloads, while field lines are printed
 * for structs and variants only. A failure in either early stage returns a single error line in
 * place of the dump.
 */
#include "model_dump.hpp"

#include <string>

#include "attr/attr.hpp"
#include "model/ast.hpp"
#include "model/prop.hpp"
#include "parse/parser.hpp"

namespace marrow::tools {
namespace {

void dump_display(const model::DisplayFormat& d, const std::string& indent, std::string& out) {
  out += indent + "display: " + std::string(d.format.source) + "\n";
  out += indent + "  args: " +
         (d.args.empty() ? std::string("(none)") : std::string(lex::text_form(d.args))) + "\n";
  out += indent + "  needs_write_macro: " + (d.needs_write_macro ? "true" : "false") +
         ", uses_as_display: " + (d.uses_as_display ? "true" : "false") + "\n";
  out += indent + "  traits:";
  if (d.placeholder_traits.empty()) out += " (none)";
  for (const auto& [field, trait] : d.placeholder_traits) {
    out += " (" + std::to_string(field) + ", " + std::string(attr::trait_name(trait)) + ")";
  }
  out += "\n";
}

// Item is a struct or a variant. The role lookups run once per item, before the loop, and their
// results are then matched against each field.
template <class Item>
void dump_fields(const Item& item, const std::string& indent, std::string& out) {
  const model::Field* from = model::from_field(item);
  const model::Field* source = model::source_field(item);
  const model::Field* backtrace = model::backtrace_field(item);
  for (const model::Field& f : item.fields) {
    out += indent + "field ";
    out += f.selector.is_named() ? std::string(f.selector.name.text)
                                 : std::to_string(f.selector.index);
    out += ": " + std::string(lex::text_form(f.field_type->tokens));
    // Roles are matched by address, so the loop must bind fields by reference: a copy would match
    // nothing. One field can carry several tags, and a null role tags no field.
    if (&f == from) out += " [from]";
    if (&f == source) out += " [source]";
    if (&f == backtrace) out += " [backtrace]";
    if (f.mentions_type_param) out += " [mentions type parameter]";
    out += "\n";
  }
}

// A struct's or a variant's display as the model rewrote it; an enum's, which
// is only handed down, as written.
const model::DisplayFormat* display_of(const model::Struct& s) {
  return s.display ? &*s.display : nullptr;
}
const model::DisplayFormat* display_of(const model::Variant& v) {
  return v.display ? &*v.display : nullptr;
}
// Null sends an enum to the attribute branch of dump_level.
const model::DisplayFormat* display_of(const model::Enum&) { return nullptr; }

template <class Item>
void dump_level(const Item& item, const std::string& indent, std::string& out) {
  if (const model::DisplayFormat* d = display_of(item)) {
    dump_display(*d, indent, out);
  } else if (const attr::Display& d = item.helper_attrs.display) {
    // The attribute has no model results to show, so the false and the empty list are fixed
    // fillers: this path prints "uses_as_display: false" and "traits: (none)" whatever the format
    // holds.
    dump_display(model::DisplayFormat{d.format, d.args, d.needs_write_macro, false, {}}, indent,
                 out);
  }
  if (item.helper_attrs.transparent) out += indent + "transparent\n";
}

}  // namespace

std::string model_dump(const lex::TokenStream& input) {
  std::string out;
  Result<parse::TypeDefinition> def = parse::parse_type_definition(input);
  if (!def) return "model: error: " + std::string(def.error().message) + "\n";
  Result<model::Input> model = model::Input::from_parsed(*def);
  if (!model) return "model: error: " + std::string(model.error().message) + "\n";
  // The kind decides which of struct_ and enum_ is read.
  if (model->kind == model::Input::Kind::Struct) {
    const model::Struct& s = model->struct_;
    out += "struct " + std::string(s.name.text) + "\n";
    dump_level(s, "  ", out);
    dump_fields(s, "  ", out);
  } else {
    const model::Enum& e = model->enum_;
    out += "enum " + std::string(e.name.text) + "\n";
    dump_level(e, "  ", out);
    for (const model::Variant& v : e.variants) {
      out += "  variant " + std::string(v.name.text) + "\n";
      dump_level(v, "    ", out);
      dump_fields(v, "    ", out);
    }
  }
  return out;
}

}  // namespace marrow::tools
