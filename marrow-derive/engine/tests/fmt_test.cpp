#include "model/fmt.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "attr/attr.hpp"
#include "lex/literals.hpp"
#include "lex/tokens.hpp"
#include "model/ast.hpp"
#include "parse/cursor.hpp"
#include "support/test_support.hpp"

namespace marrow {
namespace {

using lex::TokenStream;
using parse::TokenCursor;
using testing::lex_source;
using testing::Source;
using testing::text_of_rust;

// Fields from a list of members: "path r#type" for named fields, "0 1" for
// positional ones.
Vec<model::Field> fields_of(std::string_view members) {
  Vec<model::Field> out;
  while (!members.empty()) {
    std::size_t sp = members.find(' ');
    std::string_view word = members.substr(0, sp);
    members = sp == std::string_view::npos ? std::string_view() : members.substr(sp + 1);
    if (word.empty()) continue;
    model::Field f;
    Maybe<uint32_t> position = lex::parse_u32(word);
    if (position) {
      f.selector.kind = model::FieldMember::Kind::Positional;
      f.selector.index = *position;
    } else {
      f.selector.kind = model::FieldMember::Kind::Named;
      f.selector.name = lex::Ident{Text(word), CALL_SITE};
    }
    out.push_back(std::move(f));
  }
  return out;
}

// A Display as the attribute reader builds it from `code`, the tokens inside
// `#[error(...)]`: the format literal, then its argument tokens.
struct Shorthand {
  std::unique_ptr<Source> src;
  attr::Display display;        // as the reader gives it
  model::DisplayFormat result;  // what expand_shorthand made of it
  parse::StringLit original_format;
  uint32_t original_args = 0;
};

std::unique_ptr<Shorthand> display_of(std::string_view code) {
  auto r = std::make_unique<Shorthand>();
  r->src = lex_source(code);
  const TokenStream& t = r->src->tokens;
  Str lit = t.text(0);
  Maybe<Text> value = lex::string_value(lit);
  EXPECT_TRUE(static_cast<bool>(value)) << code;
  r->display.format = parse::StringLit{value.value_or(""), Text(lit), t[0].span};
  r->display.args.append(t, 1, t.size());
  r->display.needs_write_macro = !r->display.args.empty();
  r->original_format = r->display.format;
  r->original_args = r->display.args.size();
  return r;
}

std::unique_ptr<Shorthand> expand(std::string_view fields, std::string_view code) {
  auto r = display_of(code);
  r->result = model::expand_shorthand(r->display, fields_of(fields));
  return r;
}

std::string flags_of(const model::DisplayFormat& d) {
  std::string out = d.needs_write_macro ? "write" : "";
  if (d.uses_as_display) out += out.empty() ? "as_display" : " as_display";
  return out;
}

std::string pairs_of(const model::DisplayFormat& d) {
  std::string out;
  for (const auto& [index, trait] : d.placeholder_traits) {
    if (!out.empty()) out += ' ';
    out += std::to_string(index) + ":" + std::string(attr::trait_name(trait));
  }
  return out;
}

struct Case {
  const char* fields;
  const char* code;    // the tokens inside `#[error(...)]`
  const char* format;  // the rewritten format text (the literal's value)
  const char* args;    // the argument tokens afterwards, as Rust source
  const char* flags;   // "write" = needs_write_macro, "as_display" = uses_as_display
  const char* pairs;   // placeholder_traits
};

void expect_case(const Case& c) {
  auto r = expand(c.fields, c.code);
  const model::DisplayFormat& d = r->result;
  SCOPED_TRACE(std::string("fields `") + c.fields + "`, code " + c.code);
  EXPECT_EQ(d.format.value, c.format);
  EXPECT_EQ(d.format.source, lex::make_string_literal(c.format));
  EXPECT_EQ(lex::text_form(d.args), text_of_rust(c.args));
  EXPECT_EQ(flags_of(d), c.flags);
  EXPECT_EQ(pairs_of(d), c.pairs);
}

TEST(ExpandShorthand, WorkedExamples) {
  const Case cases[] = {
      {"path code r#type",
       R"("{path:?} failed: {code:x}, kind {r#type}, {{raw}} {extra}", extra = 5)",
       "{path:?} failed: {code:x}, kind {r_type}, {{raw}} {extra}",
       ", extra = 5, path = path, code = code, r_type = r#type.as_display()", "write as_display",
       "0:Debug 1:LowerHex 2:Display"},
      {"0 1", R"("{0}: {1:?} {2}")", "{_0}: {_1:?} {2}", ", _0 = _0.as_display(), _1 = _1",
       "write as_display", "0:Display 1:Debug"},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(ExpandShorthand, RewritesPlaceholdersThatNameFields) {
  const Case cases[] = {
      // Nothing to rewrite.
      {"a", R"("plain text")", "plain text", "", "", ""},
      {"a", R"("plain text", x)", "plain text", ", x", "write", ""},
      {"a", R"("a}}b")", "a}}b", "", "write", ""},
      {"name", R"("{{name}}")", "{{name}}", "", "write", ""},
      // `·` continues a name but cannot begin one.
      {"a", R"("{} {:?} { a} {·a}")", "{} {:?} { a} {·a}", "", "write", ""},
      {"a", R"("{0}")", "{0}", "", "write", ""},
      {"a", R"("{4294967295}")", "{4294967295}", "", "write", ""},
      // One binding per argument name, in order of first use; a pair per
      // distinct (field, trait).
      {"name", R"("{name} {name:?}")", "{name} {name:?}", ", name = name.as_display()",
       "write as_display", "0:Debug 0:Display"},
      // Pairs order by field, then by trait (Debug, Display, ..., UpperExp),
      // whatever the order of the placeholders.
      {"a b", R"("{b:?} {a:x} {a:?} {a} {b:?} {a:E}")", "{b:?} {a:x} {a:?} {a} {b:?} {a:E}",
       ", b = b, a = a", "write", "0:Debug 0:Display 0:LowerHex 0:UpperExp 1:Debug"},
      {"0", R"("{0:?} {0}")", "{_0:?} {_0}", ", _0 = _0", "write", "0:Debug 0:Display"},
      {"0 1", R"("{01} {1}")", "{_1} {_1}", ", _1 = _1.as_display()", "write as_display",
       "1:Display"},
      // The last character of the format options picks the trait.
      {"a", R"("{a:#?}{a:x?}{a:08.3e}{a:>8}{a:o}{a:x}{a:X}{a:p}{a:b}{a:E}")",
       "{a:#?}{a:x?}{a:08.3e}{a:>8}{a:o}{a:x}{a:X}{a:p}{a:b}{a:E}", ", a = a", "write",
       "0:Debug 0:Display 0:Octal 0:LowerHex 0:UpperHex 0:Pointer 0:Binary 0:LowerExp "
       "0:UpperExp"},
      // Names that are no field are bound to themselves, with no pair.
      {"a", R"("{x}")", "{x}", ", x = x", "write", ""},
      {"a", R"("{name:x}")", "{name:x}", ", name = name", "write", ""},
      {"a", R"("{name")", "{name", ", name = name", "write", ""},
      {"0", R"("{_0}")", "{_0}", ", _0 = _0", "write", ""},
      // Explicit arguments take precedence; the pair is still recorded.
      {"code", R"("{code}", code = 1)", "{code}", ", code = 1", "write", "0:Display"},
      {"r#type", R"("{r#type}", r_type = 1)", "{r_type}", ", r_type = 1", "write", "0:Display"},
      // A trailing comma in the arguments takes the place of the first
      // binding's comma.
      {"a", R"("{x}", a = 1,)", "{x}", ", a = 1, x = x", "write", ""},
      {"a", R"("{x}{y}", a = 1,)", "{x}{y}", ", a = 1, x = x, y = y", "write", ""},
      // Raw names: the argument is spelled `r_`, the binding keeps `r#`.
      {"r#type", R"("{r#type}")", "{r_type}", ", r_type = r#type.as_display()", "write as_display",
       "0:Display"},
      {"r#type r_type", R"("{r#type} {r_type}")", "{r_type} {r_type}",
       ", r_type = r#type.as_display()", "write as_display", "0:Display 1:Display"},
      // Names are read as rustc reads identifiers, in every script: to the
      // last identifier character, never to the end of an ASCII prefix.
      {"größe gr", R"("{größe} {gr}")", "{größe} {gr}",
       ", größe = größe.as_display(), gr = gr.as_display()", "write as_display",
       "0:Display 1:Display"},
      {"gr", R"("{größe}")", "{größe}", ", größe = größe", "write", ""},
      {"名前 _ü", R"("{名前:?} {_ü:>4}")", "{名前:?} {_ü:>4}", ", 名前 = 名前, _ü = _ü", "write",
       "0:Debug 1:Display"},
      {"a", R"("{é}")", "{é}", ", é = é", "write", ""},
      {"r#größe", R"("{r#größe}")", "{r_größe}", ", r_größe = r#größe.as_display()",
       "write as_display", "0:Display"},
      {"a·b", R"("{a·b}")", "{a·b}", ", a·b = a·b.as_display()", "write as_display", "0:Display"},
      // The value is rewritten, escapes resolved; raw strings come back as
      // ordinary literals.
      {"a", R"("\x7ba}")", "{a}", ", a = a.as_display()", "write as_display", "0:Display"},
      {"a", R"(r#"say "hi" to {a}"#)", "say \"hi\" to {a}", ", a = a.as_display()",
       "write as_display", "0:Display"},
      // The named set: the scanner splits the arguments, so the `y =` inside
      // a turbofish or a closure's parameters is not an argument...
      {"a", R"("{y}", x = f::<A, y = 3>())", "{y}", ", x = f::<A, y = 3>(), y = y", "write", ""},
      {"a", R"("{b}", x = |v, b = 1| v)", "{b}", ", x = |v, b = 1| v, b = b", "write", ""},
      // ...and when it cannot, the walk over top-level commas finds them.
      {"a", R"("{a}{b}{c}", a = @, b = 2)", "{a}{b}{c}", ", a = @, b = 2, c = c", "write",
       "0:Display"},
      {"a", R"("{x}", x == y)", "{x}", ", x == y, x = x", "write", ""},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(ExpandShorthand, AbandonsPlaceholdersItCannotHandle) {
  struct Abandoned {
    const char* fields;
    const char* code;
  };
  const Abandoned cases[] = {
      {"a", R"("{99999999999}")"},
      {"a", R"("{4294967296}")"},
      {"a", R"("abc{")"},
      {"name", R"("{name")"},
      {"name", R"("{name:?")"},
      // After placeholders that were already rewritten.
      {"a", R"("{a} {b} {", c = 1)"},
      // Names that would make an invalid identifier.
      {"a", R"("{r#}")"},
      {"a", R"("{r#1}")"},
      {"a", R"("{r#self}")"},
      {"a", R"("{r#super}")"},
      {"a", R"("{r#crate}")"},
      {"a", R"("{r#Self}")"},
      {"a", R"("{r#_}")"},
      {"a", R"("{r#·}")"},
  };
  for (const Abandoned& c : cases) {
    SCOPED_TRACE(std::string("fields `") + c.fields + "`, code " + c.code);
    auto r = display_of(c.code);
    TokenStream args_before = r->display.args;
    const model::DisplayFormat d = model::expand_shorthand(r->display, fields_of(c.fields));
    EXPECT_EQ(d.format.value, r->original_format.value);
    EXPECT_EQ(d.format.source, r->original_format.source);
    EXPECT_EQ(lex::text_form(d.args), lex::text_form(args_before));
    EXPECT_EQ(flags_of(d), "write");  // needs_write_macro is set all the same
    EXPECT_EQ(pairs_of(d), "");
  }
}

// The rewrite is a new value: the reader's record keeps what was written.
TEST(ExpandShorthand, LeavesTheReadersDisplayAsItWas) {
  auto r = expand("a", R"("{a}")");
  EXPECT_EQ(r->display.format.source, r->original_format.source);
  EXPECT_EQ(r->display.args.size(), r->original_args);
  EXPECT_FALSE(r->display.needs_write_macro);
  EXPECT_EQ(r->result.format.value, "{a}");
  EXPECT_EQ(lex::text_form(r->result.args), text_of_rust(", a = a.as_display()"));
  EXPECT_EQ(flags_of(r->result), "write as_display");
  EXPECT_EQ(pairs_of(r->result), "0:Display");
}

TEST(ExpandShorthand, GeneratedTokensCarryTheFormatLiteralsSpan) {
  auto r = expand("a r#type 0", R"("{a} {0:?} {r#type} {x}", b = 1)");
  const model::DisplayFormat& d = r->result;
  const SpanId lit = r->original_format.span;
  ASSERT_EQ(lex::text_form(d.args),
            text_of_rust(", b = 1, a = a.as_display(), _0 = _0, r_type = r#type.as_display(), "
                         "x = x"));
  EXPECT_EQ(d.format.span, lit);
  // The user's own arguments keep their spans.
  for (uint32_t i = 0; i < r->original_args; ++i) {
    EXPECT_EQ(d.args[i].span, r->src->tokens[i + 1].span) << "token " << i;
  }
  for (uint32_t i = r->original_args; i < d.args.size(); ++i) {
    EXPECT_EQ(d.args[i].span, lit) << "token " << i << " " << d.args.text(i);
    if (d.args[i].kind == lex::TokenKind::Open || d.args[i].kind == lex::TokenKind::Close) {
      EXPECT_EQ(d.args.group_span(i), lit) << "group at " << i;
    }
  }
  EXPECT_EQ(r->src->at(lit), "1:1");
}

// As display_of, with the argument tokens collected as the attribute reader
// collects them: `.name` and `.N` rewritten, and their indices kept.
std::unique_ptr<Shorthand> collected_display_of(std::string_view code) {
  auto r = display_of(code);
  parse::TokenCursor c(r->src->tokens, 1, r->src->tokens.size());
  Result<TokenStream> args = attr::parse_token_expr(c, false, &r->display.member_refs);
  EXPECT_TRUE(args.ok()) << code;
  if (args.ok()) r->display.args = args.take();
  r->original_args = r->display.args.size();
  return r;
}

// The identifiers of `args` that resolve names at another span than their
// own: `text@lit>i` for one located at the format literal `lit` and resolved
// at field i's binding (span id 100 + i), `text@arg>i` for one located
// elsewhere (the user's own token).
std::string resolved_of(const TokenStream& args, SpanId lit) {
  std::string out;
  for (uint32_t i = 0; i < args.size(); ++i) {
    if (args[i].kind != lex::TokenKind::Ident || args.resolution(i) == args[i].span) continue;
    if (!out.empty()) out += ' ';
    out += std::string(args.text(i)) + (args[i].span == lit ? "@lit>" : "@arg>") +
           std::to_string(args.resolution(i).v - 100);
  }
  return out;
}

// A reference to a field's binding stays located where the user wrote it
// (the literal for a placeholder, the token of a `.name` argument) and
// resolves where fields_pat makes the binding: the field's name, or the span
// of its position. Names that are no field's binding resolve as written.
TEST(ExpandShorthand, ReferencesToFieldsResolveWhereTheBindingsAreMade) {
  struct Case {
    const char* fields;
    const char* code;
    const char* args;      // afterwards, as Rust source
    const char* resolved;  // as resolved_of writes them
  };
  const Case cases[] = {
      {"a b", R"("{a} {b:?} {x} {a}", .a, y = .b, .c, z = a)",
       ", a, y = b, c, z = a, a = a.as_display(), b = b, x = x", "a@arg>0 b@arg>1 a@lit>0 b@lit>1"},
      {"0 1", R"("{0} {}", .1, .0.1)", ", _1, _0.1, _0 = _0.as_display()",
       "_1@arg>1 _0@arg>0 _0@lit>0"},
      {"r#type", R"("{r#type}", .r#type)", ", r#type, r_type = r#type.as_display()",
       "r#type@arg>0 r#type@lit>0"},
      {"größe", R"("{größe:>3}")", ", größe = größe", "größe@lit>0"},
      // An explicit argument takes the place of the binding; a member in it
      // still resolves.
      {"code", R"("{code}", code = .code + 1)", ", code = code + 1", "code@arg>0"},
      // A named field may be called `_0`; `_1` and `_x` name no position and
      // no field here.
      {"_0 x", R"("{}{}{}", ._0, ._1, ._x)", ", _0, _1, _x", "_0@arg>0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("fields `") + c.fields + "`, code " + c.code);
    auto r = collected_display_of(c.code);
    Vec<model::Field> fields = fields_of(c.fields);
    for (uint32_t i = 0; i < fields.size(); ++i) {
      model::FieldMember& m = fields[i].selector;
      (m.is_named() ? m.name.span : m.span) = SpanId{100 + i};
    }
    const model::DisplayFormat d = model::expand_shorthand(r->display, fields);
    EXPECT_EQ(lex::text_form(d.args), text_of_rust(c.args));
    EXPECT_EQ(resolved_of(d.args, r->original_format.span), c.resolved);
  }
}

// ---- the pieces --------------------------------------------------------------

TEST(ExplicitNamedArgs, FindsTheArgumentsGivenAsNameEqualsValue) {
  struct Named {
    const char* args;
    const char* named;  // space-separated, in set order
  };
  const Named cases[] = {
      {"", ""},
      {", a = 1, b = 2", "a b"},
      {", a = 1,", "a"},
      {", x == y, z", ""},
      {", r#type = 1, self = 2", "r#type self"},
      {", (a = 1), b = [c = 2]", "b"},
      {", a = if x { 1 } else { 2 }, b = match y { _ => 3 }", "a b"},
      // Commas that do not end an argument hide nothing from the scanner...
      {", f::<A, y = 3>(), z = 1", "z"},
      {", a = |x, b = 1| x", "a"},
      // ...and an argument it cannot skip leaves the top-level walk to it.
      {", a = @, b = 2", "a b"},
      {", a = |x, b = 1", "a b"},
      // Neither strategy finds anything without a leading comma.
      {"x = 1", ""},
  };
  for (const Named& c : cases) {
    auto src = lex_source(c.args);
    TokenCursor input(src->tokens, 0, src->tokens.size());
    model::FmtArguments found = model::explicit_named_args(input);
    // In sorted order, whatever the order of the arguments.
    std::vector<std::string> sorted;
    for (uint32_t i = 0; i < found.named.size(); ++i) sorted.emplace_back(found.named.text(i));
    std::sort(sorted.begin(), sorted.end());
    std::string names;
    for (const std::string& n : sorted) names += (names.empty() ? "" : " ") + n;
    EXPECT_EQ(names, c.named) << "args: " << c.args;
    EXPECT_TRUE(input.at_end()) << "args: " << c.args;
  }
}

TEST(ExplicitNamedArgs, TheScanningStrategyReportsWhatStopsIt) {
  auto src = lex_source("x = 1");
  TokenCursor input(src->tokens, 0, src->tokens.size());
  Result<model::FmtArguments> r = model::try_explicit_named_args(input);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "expected `,`");
}

TEST(TakeIntAndIdent, RemoveTheLongestRunFromTheFront) {
  struct Taken {
    const char* text;
    const char* taken;
    const char* rest;
  };
  const Taken ints[] = {{"123abc}", "123", "abc}"}, {"abc", "", "abc"}, {"42", "42", ""}};
  for (const Taken& c : ints) {
    Str rest = c.text;
    EXPECT_EQ(model::take_int(rest), c.taken) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }
  const Taken idents[] = {
      {"r#type:?}", "r#type", ":?}"},
      {"a_b1-c", "a_b1", "-c"},
      {"r#", "r#", ""},
      {"r", "r", ""},
      {"rx#y", "rx", "#y"},
      {"_0}", "_0", "}"},
      // Identifier characters of every script; others end the name.
      {"größe:>5}", "größe", ":>5}"},
      {"名前}", "名前", "}"},
      {"a·b€c", "a·b", "€c"},
      {"r#größe}", "r#größe", "}"},
      {"é", "é", ""},
      {"x\xcc\x81}", "x\xcc\x81", "}"},  // a combining mark
  };
  for (const Taken& c : idents) {
    Str rest = c.text;
    lex::Ident id = model::take_ident(rest, SpanId{3});
    EXPECT_EQ(id.text, c.taken) << c.text;
    EXPECT_EQ(id.span, SpanId{3}) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }
}

// ---- rendering ---------------------------------------------------------------

TEST(DisplayFormat, RendersWriteMacroWithArguments) {
  auto src = lex_source(R"(#[error("code {code}", code = code)] struct S;)");
  Result<parse::TypeDefinition> def = testing::parse_source(*src);
  ASSERT_TRUE(def.ok());
  Result<attr::Attrs> attrs = attr::get(def->attrs);
  ASSERT_TRUE(attrs.ok());
  ASSERT_TRUE(attrs->display);
  ASSERT_TRUE(attrs->display.needs_write_macro);
  // No field is named: the rewrite gives the format and arguments as written.
  const model::DisplayFormat d = model::expand_shorthand(attrs->display, {});

  lex::TokenStream out;
  d.to_tokens(out);
  EXPECT_EQ(lex::text_form(out),
            text_of_rust(R"(::core::write!(__formatter, "code {code}", code = code))"));
  // Written tokens have the call site; the literal and the arguments keep
  // their own spans.
  for (uint32_t i = 0; i < out.size(); ++i) {
    Str text = out.text(i);
    if (out[i].kind == lex::TokenKind::Literal) {
      EXPECT_EQ(src->text_of(out[i].span), "\"code {code}\"");
    } else if (text == "code" || text == "=") {
      EXPECT_NE(out[i].span, CALL_SITE) << i;
    } else if (out[i].kind == lex::TokenKind::Punct && text == "," && i > 9) {
      EXPECT_EQ(src->text_of(out[i].span), ",") << "the arguments' own comma";
    } else {
      EXPECT_EQ(out[i].span, CALL_SITE) << i << " " << text;
    }
  }

  // The first form appends.
  lex::TokenStream appended;
  appended.push_ident("before", CALL_SITE);
  d.to_tokens(appended);
  EXPECT_EQ(lex::text_form(appended), "before " + lex::text_form(out));
}

TEST(DisplayFormat, RendersWriteStrWithoutArguments) {
  model::DisplayFormat d;
  d.format = parse::StringLit{"a", "\"a\"", SpanId{9}};
  d.needs_write_macro = false;
  lex::TokenStream out;
  d.to_tokens(out);
  EXPECT_EQ(lex::text_form(out), text_of_rust(R"(__formatter.write_str("a"))"));
  // __formatter . write_str ( "a" )
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[3].kind, lex::TokenKind::Open);
  EXPECT_EQ(out.partner(3), 5u);
  EXPECT_EQ(out[4].span, SpanId{9});
  for (uint32_t i : {0u, 1u, 2u, 3u, 5u}) EXPECT_EQ(out[i].span, CALL_SITE) << i;
}

}  // namespace
}  // namespace marrow
