// Format shorthand: a display attribute may name fields straight in its
// format string (`{path}`, `{0:?}`). Each such placeholder is rewritten to a
// named argument of the formatting call, and the binding `name = name` (or
// `_0 = _0`) is appended to the arguments, so that the placeholder reads the
// local variable under which the display implementation binds the field.
#include "model/fmt.hpp"

#include <stddef.h>
#include <stdint.h>

#include "attr/attr.hpp"
#include "base/maybe.hpp"
#include "base/text.hpp"
#include "base/vec.hpp"
#include "lex/char_class.hpp"
#include "lex/keywords.hpp"
#include "lex/literals.hpp"
#include "lex/quote.hpp"
#include "lex/unicode.hpp"
#include "model/ast.hpp"
#include "parse/scan_expr.hpp"

namespace marrow::model {
namespace {

using attr::Trait;
using lex::TokenKind;
using lex::TokenStream;
using parse::TokenCursor;

// Identifier characters as rustc reads a placeholder's name: `_` and XID_Start
// begin one, XID_Continue goes on. Each returns the character's length in
// bytes at text[at] (text is a string literal's value, so UTF-8), 0 when it
// does not qualify.
uint32_t ident_start_len(Str text, size_t at) {
  if (lex::is_char(text[at], lex::CHAR_ID_START)) return 1;
  if (!lex::is_char(text[at], lex::CHAR_NON_ASCII)) return 0;
  const lex::CodePoint cp = lex::decode_utf8(text, at);
  return lex::is_xid_start(cp.value) ? cp.len : 0;
}
uint32_t ident_continue_len(Str text, size_t at) {
  if (lex::is_char(text[at], lex::CHAR_ID_CONT)) return 1;
  if (!lex::is_char(text[at], lex::CHAR_NON_ASCII)) return 0;
  const lex::CodePoint cp = lex::decode_utf8(text, at);
  return lex::is_xid_continue(cp.value) ? cp.len : 0;
}

// The last character of a placeholder's format options picks the trait.
struct TraitSuffix {
  char last;
  Trait trait;
};
constexpr TraitSuffix TRAIT_SUFFIXES[] = {
    {'?', Trait::Debug},   {'o', Trait::Octal},  {'x', Trait::LowerHex}, {'X', Trait::UpperHex},
    {'p', Trait::Pointer}, {'b', Trait::Binary}, {'e', Trait::LowerExp}, {'E', Trait::UpperExp},
};

Trait trait_of_options(Str options) {
  if (options.empty()) return Trait::Display;
  for (const TraitSuffix& t : TRAIT_SUFFIXES) {
    if (options.back() == t.last) return t.trait;
  }
  return Trait::Display;
}

// Whether `text`, as take_ident cut it, spells an identifier that can exist.
// Only raw forms can fail: `r#` alone, `r#1`, `r#self`...
bool is_valid_identifier(Str text) {
  if (text.size() < 2 || text[0] != 'r' || text[1] != '#') return !text.empty();
  Str word = text.substr(2);
  if (word.empty() || ident_start_len(word, 0) == 0) return false;
  return lex::can_be_raw(word);
}

// `=` as the n-th tree ahead, not the start of `==`.
bool peek_single_eq(const TokenCursor& c, uint32_t n) {
  uint32_t i = c.peek_index(n);
  if (i == lex::NO_TOKEN || !c.stream().is_punct(i, '=')) return false;
  const TokenStream& s = c.stream();
  return !(s.is_joint(i) && i + 1 < c.end() && s.is_punct(i + 1, '='));
}

// The fields by member, built once per format string so that each
// placeholder is looked up in log time however many fields there are. A name
// is keyed by its text, a position by its decimal digits (which no identifier
// spells); the first field in declaration order wins.
class FieldIndex {
 public:
  explicit FieldIndex(const Vec<Field>& fields) : fields_(fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (members_.insert(key(fields[i].selector)).added) {
        field_of_slot_.push_back(static_cast<uint32_t>(i));
      }
    }
  }

  // The index of the field that `member` names.
  Maybe<uint32_t> find(const FieldMember& member) const {
    uint32_t slot = members_.find(key(member));
    if (slot == TextSet::NO_SLOT) return NOTHING;
    return field_of_slot_[slot];
  }

  // The field whose binding name (FieldMember::binding) is `binding`: a name,
  // or `_N` for position N.
  Maybe<uint32_t> find_binding(Str binding) const {
    uint32_t slot = members_.find(binding);
    if (slot == TextSet::NO_SLOT && binding.size() > 1 && binding[0] == '_') {
      Str rest = binding.substr(1);
      const Str digits = take_int(rest);
      if (rest.empty()) slot = members_.find(digits);  // a position's key
    }
    if (slot == TextSet::NO_SLOT) return NOTHING;
    return field_of_slot_[slot];
  }

  // Where the field's binding is made.
  SpanId binding_span(uint32_t field) const { return fields_[field].selector.binding_span(); }

 private:
  static Text key(const FieldMember& member) {
    return member.is_named() ? member.name.text : decimal_text(member.index);
  }

  const Vec<Field>& fields_;
  TextSet members_;
  Vec<uint32_t> field_of_slot_;
};

// The name under which a placeholder's value is passed to the formatting
// call: the local name, with `r#` spelled `r_` (arguments cannot be raw).
lex::Ident argument_name(const lex::Ident& local, SpanId span) {
  if (!local.raw()) return local;
  return lex::Ident{"r_" + local.text.substr(2), span};
}

// `, name = local` or `, name = local.as_display()`, every token with `span`.
// A local that is a field's binding resolves where the binding is made
// (`binding_span`), which may be another macro context than the literal's:
// the names of a format string's arguments are matched by text, the local
// as a variable.
void append_binding(TokenStream& out, bool leading_comma, const lex::Ident& name,
                    const lex::Ident& local, Maybe<SpanId> binding_span, bool as_display,
                    SpanId span) {
  if (leading_comma) out.push_punct(',', false, span);
  out.push_ident(name.text, span);
  out.push_punct('=', false, span);
  if (binding_span) {
    out.push_resolved_ident(local.text, span, *binding_span);
  } else {
    out.push_ident(local.text, span);
  }
  if (!as_display) return;
  out.push_punct('.', false, span);
  out.push_ident("as_display", span);
  out.open(lex::Delimiter::Parenthesis, span);
  out.close();
}

bool ends_with_comma(const TokenStream& args) {
  return !args.empty() && args.is_punct(args.size() - 1, ',');
}

// The working state of one rewrite; committed to the Display only when the
// whole format string was handled.
struct Rewrite {
  TextSet named;
  SpanId span;
  Text out;
  TokenStream bindings;
  bool trailing_comma = false;
  bool as_display = false;
  // For each field, a bit per trait (1 << Trait) that its placeholders use.
  Vec<uint32_t> traits_by_field;
};

// The traits in their order, as bit numbers.
constexpr uint32_t TRAIT_COUNT = static_cast<uint32_t>(Trait::UpperExp) + 1;
uint32_t trait_bit(Trait t) { return uint32_t{1} << static_cast<uint32_t>(t); }

// The (field, trait) pairs marked in `traits_by_field`, by field, then trait.
attr::PlaceholderTraits placeholder_pairs(const Vec<uint32_t>& traits_by_field) {
  attr::PlaceholderTraits pairs;
  for (size_t field = 0; field < traits_by_field.size(); ++field) {
    for (uint32_t t = 0; t < TRAIT_COUNT; ++t) {
      if (traits_by_field[field] & (uint32_t{1} << t)) {
        pairs.push_back({static_cast<uint32_t>(field), static_cast<Trait>(t)});
      }
    }
  }
  return pairs;
}

// Reads the member named at the front of `rest` (just after a `{`) and
// rewrites it. Returns false when the rewrite must be abandoned.
bool rewrite_placeholder(Rewrite& w, Str& rest, const FieldIndex& fields) {
  FieldMember member;
  if (lex::is_char(rest[0], lex::CHAR_DIGIT)) {
    Str digits = take_int(rest);
    Maybe<uint32_t> position = lex::parse_u32(digits);
    if (!position) return false;
    set(member.kind, FieldMember::Kind::Positional);
    member.index = *position;
    member.span = w.span;
    if (!fields.find(member)) {
      // A positional argument of the formatting call: left as written.
      w.out.append(digits);
      return true;
    }
  } else if (ident_start_len(rest, 0) != 0) {
    set(member.kind, FieldMember::Kind::Named);
    member.name = take_ident(rest, w.span);
    if (!is_valid_identifier(member.name.text)) return false;
  } else {
    // `{}`, `{:?}` and the like: the rest is copied by later passes.
    return true;
  }

  Maybe<uint32_t> field = fields.find(member);
  if (field) {
    size_t close = rest.find('}');
    if (close == Str::NPOS) return false;
    w.traits_by_field[*field] |= trait_bit(trait_of_options(rest.substr(0, close)));
  }

  // The name fields_pat binds the field under (`_N` carries the literal's span).
  lex::Ident local = member.binding();
  lex::Ident name = argument_name(local, w.span);
  w.out.append(name.text);
  if (!w.named.insert(name.text).added) return true;

  const bool as_display = field && !rest.empty() && rest[0] == '}';
  Maybe<SpanId> binding_span;
  if (field) binding_span = fields.binding_span(*field);
  append_binding(w.bindings, !w.trailing_comma, name, local, binding_span, as_display, w.span);
  w.as_display = w.as_display || as_display;
  w.trailing_comma = false;
  return true;
}

// The `.name` and `.N` arguments that name fields resolve where the fields'
// bindings are made: the user may have written them in another macro context
// than the fields.
void resolve_member_refs(TokenStream& args, const Vec<uint32_t>& member_refs,
                         const FieldIndex& fields) {
  for (uint32_t i : member_refs) {
    Maybe<uint32_t> field = fields.find_binding(args.text(i));
    if (field) args.resolve_at(i, fields.binding_span(*field));
  }
}

}  // namespace

Str take_int(Str& rest) {
  size_t n = 0;
  while (n < rest.size() && lex::is_char(rest[n], lex::CHAR_DIGIT)) ++n;
  Str digits = rest.substr(0, n);
  rest.remove_prefix(n);
  return digits;
}

lex::Ident take_ident(Str& rest, SpanId span) {
  size_t n = rest.size() >= 2 && rest[0] == 'r' && rest[1] == '#' ? 2 : 0;
  while (n < rest.size()) {
    const uint32_t len = ident_continue_len(rest, n);
    if (len == 0) break;
    n += len;
  }
  lex::Ident id{Text(rest.substr(0, n)), span};
  rest.remove_prefix(n);
  return id;
}

FmtArguments explicit_named_args(TokenCursor& input) {
  TokenCursor attempt = input.fork();
  Result<FmtArguments> tried = try_explicit_named_args(attempt);
  if (tried) {
    input.advance_to(attempt);
    return tried.take();
  }
  return fallback_explicit_named_args(input);
}

Result<FmtArguments> try_explicit_named_args(TokenCursor& input) {
  FmtArguments out;
  while (!input.at_end()) {
    MARROW_RETURN_IF_ERROR(input.parse_punct(','));
    if (input.at_end()) break;  // a trailing comma

    if (input.peek_ident() && peek_single_eq(input, 1)) {
      out.named.insert(input.stream().text(input.next_tree()));
      input.next_tree();
    }

    // This engine has no full expression parser: the scanner skips every
    // value.
    MARROW_RETURN_IF_ERROR(parse::scan_expr(input));
  }
  return out;
}

FmtArguments fallback_explicit_named_args(TokenCursor& input) {
  FmtArguments out;
  while (!input.at_end()) {
    if (input.peek_punct(',') && input.peek_ident(1) && peek_single_eq(input, 2)) {
      input.next_tree();
      out.named.insert(input.stream().text(input.next_tree()));
      input.next_tree();
      continue;
    }
    input.next_tree();
  }
  return out;
}

DisplayFormat expand_shorthand(const attr::Display& display, const Vec<Field>& fields) {
  Rewrite w;
  if (!display.args.empty()) {
    parse::TokenCursor input(display.args, 0, display.args.size());
    w.named = explicit_named_args(input).named;
  }
  w.span = display.format.span;
  w.bindings = display.args;
  w.trailing_comma = ends_with_comma(display.args);

  const FieldIndex index(fields);
  resolve_member_refs(w.bindings, display.member_refs, index);
  w.traits_by_field.assign(fields.size(), 0);
  Str rest = display.format.value;
  bool needs_write_macro = display.needs_write_macro || rest.find('}') != Str::NPOS;

  for (;;) {
    size_t open = rest.find('{');
    if (open == Str::NPOS) {
      w.out.append(rest);
      break;
    }
    needs_write_macro = true;
    w.out.append(rest.substr(0, open + 1));
    rest.remove_prefix(open + 1);
    if (!rest.empty() && rest[0] == '{') {
      w.out.push_back('{');
      rest.remove_prefix(1);
      continue;
    }
    // Abandoned: the formatting macro reports the text as written.
    if (rest.empty() || !rewrite_placeholder(w, rest, index)) {
      return DisplayFormat{display.format, display.args, true, false, {}};
    }
  }

  Text literal = lex::make_string_literal(w.out);
  return DisplayFormat{parse::StringLit{MARROW_MOVE(w.out), MARROW_MOVE(literal), w.span},
                       MARROW_MOVE(w.bindings), needs_write_macro, w.as_display,
                       placeholder_pairs(w.traits_by_field)};
}

void DisplayFormat::to_tokens(lex::TokenStream& out) const {
  TokenStream literal;
  format.to_tokens(literal);
  if (needs_write_macro) {
    static const lex::Template WRITE_MACRO(R"rs(::core::write!(__formatter, #format #args))rs");
    WRITE_MACRO.fill_into(out, {{"format", literal}, {"args", args}});
  } else {
    static const lex::Template WRITE_STR(R"rs(__formatter.write_str(#format))rs");
    WRITE_STR.fill_into(out, {{"format", literal}});
  }
}

}  // namespace marrow::model
