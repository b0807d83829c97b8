// Input nested as deeply as the compiler passes it, through expand_input and
// through the C entry with wire bytes. Nesting is either walked without
// recursion or refused with "nesting too deep" at the offending token, and
// every run fits a fixed stack however deep its input is.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "entry/lib.hpp"
#include "entry/wire.hpp"
#include "lex/tokens.hpp"
#include "source/lexer.hpp"
#include "support/entry_support.hpp"
#include "support/test_support.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define MARROW_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MARROW_TEST_ASAN 1
#endif
#endif
#ifndef MARROW_TEST_ASAN
#define MARROW_TEST_ASAN 0
#endif

namespace marrow {
namespace {

using lex::TokenStream;

// Deeper than rustc 1.95 passes any token tree on its default 8 MiB stack
// (it overflows at 10,587 nested delimiters).
constexpr int DEEP = 10000;

// The stack every deep run gets. The type parser's worst case (511 nested
// associated type bindings) takes about 1.1 MiB in the crate's -O2 build,
// 1.9 MiB in a debug build and 5.3 MiB under AddressSanitizer; what matters
// here is that no input needs more than its nesting limit allows.
constexpr size_t STACK_BUDGET = (MARROW_TEST_ASAN ? 12u : 4u) << 20;

std::string repeat(std::string_view s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.append(s.data(), s.size());
  return out;
}

// Offset of the n-th (0-based) occurrence of `pattern` in `text`.
size_t nth(std::string_view text, std::string_view pattern, int n) {
  size_t at = text.find(pattern);
  for (int i = 0; i < n && at != std::string_view::npos; ++i) at = text.find(pattern, at + 1);
  return at;
}

// Runs `f` on a thread of its own with a stack of `bytes`.
template <class F>
void run_on_stack(size_t bytes, F f) {
  struct Call {
    static void* trampoline(void* arg) {
      (*static_cast<F*>(arg))();
      return nullptr;
    }
  };
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, &Call::trampoline, &f), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// One deep input run both ways on the bounded stack.
struct DeepRun {
  entry::Expansion expansion;
  testing::EntryReply reply;
};

DeepRun run_deep(const TokenStream& input, uint32_t span_count) {
  DeepRun run;
  const std::string records = testing::input_records(input, span_count);
  run_on_stack(STACK_BUDGET, [&] {
    run.expansion = entry::expand_input(input);
    run.reply = testing::call_entry(records);
  });
  return run;
}

// The C entry answers with exactly the records of what expand_input made.
void expect_entry_agrees(const DeepRun& run, const std::string& name) {
  ASSERT_EQ(run.reply.status, 0) << name << ": " << run.reply.bytes;
  Text expected;
  ASSERT_TRUE(entry::encode(run.expansion.tokens, expected));
  EXPECT_TRUE(run.reply.bytes == expected) << name << ": the entry's records differ";
}

struct Lexed {
  std::unique_ptr<testing::Source> source;
  DeepRun run;

  std::string outcome() const {
    const auto& error = run.expansion.error;
    return error ? testing::describe(*source, *error) : "ok";
  }
  size_t blamed_offset() const { return source->map->begin(run.expansion.error->start); }
};

Lexed run_source(const std::string& text) {
  Lexed l;
  l.source = testing::lex_source(text);
  l.run = run_deep(l.source->tokens, l.source->map->span_count());
  return l;
}

// ---- types: refused at the 512th level ------------------------------------

struct NestedType {
  const char* name;
  std::string (*build)(int levels);
  int accepted;           // the most levels that parse
  const char* blamed;     // the token refused in a deeper type...
  int blamed_occurrence;  // ...as its n-th occurrence in the text
};

const NestedType NESTED_TYPES[] = {
    {"parenthesised",
     [](int n) { return "struct S { f: " + repeat("(", n) + "u8" + repeat(")", n) + " }"; }, 511,
     "(", 512},
    // A source field mentioning a parameter at the bottom: the parameter
    // search and the lifetime check walk every level too.
    {"generic arguments",
     [](int n) {
       return "struct S<T> { source: " + repeat("Option<", n) + "T" + repeat(">", n) + " }";
     },
     511, "Option", 512},
    {"references", [](int n) { return "struct S { f: " + repeat("&'static ", n) + "u8 }"; }, 511,
     "&", 512},
    {"function pointer returns",
     [](int n) { return "struct S { f: " + repeat("fn() -> ", n) + "u8 }"; }, 511, "fn", 512},
    {"associated type bindings",
     [](int n) { return "struct S { f: " + repeat("I<A = ", n) + "u8" + repeat(">", n) + " }"; },
     511, "A", 511},
    {"qualified self",
     [](int n) { return "struct S { f: " + repeat("<", n) + "u8" + repeat(" as A>::B", n) + " }"; },
     511, "<", 512},
    {"tuples",
     [](int n) { return "struct S { f: " + repeat("(u8, ", n) + "u8" + repeat(")", n) + " }"; },
     511, "u8", 511},  // the first element of the 512th tuple
    {"arrays",
     [](int n) { return "struct S { f: " + repeat("[", n) + "u8" + repeat("; 1]", n) + " }"; }, 511,
     "[", 512},
    {"parenthesised bounds",
     [](int n) { return "struct S<T: " + repeat("(", n) + "Tr" + repeat(")", n) + "> { f: T }"; },
     511, "(", 512},
    {"where-clause bounds",
     [](int n) {
       return "struct S<T> where T: " + repeat("X<", n) + "u8" + repeat(">", n) + " { f: T }";
     },
     511, "X", 512},
    // Each level is two: the binder's bound, then the type argument.
    {"higher-ranked binders",
     [](int n) {
       return "struct S { f: " + repeat("for<T: X<", n) + "u8" + repeat(">> fn()", n) + " }";
     },
     255, "for", 256},
};

TEST(Depth, NestedTypesParseUpToTheLimit) {
  for (const NestedType& t : NESTED_TYPES) {
    Lexed l = run_source(t.build(t.accepted));
    EXPECT_EQ(l.outcome(), "ok") << t.name;
    expect_entry_agrees(l.run, t.name);
  }
}

TEST(Depth, DeeperTypesAreRefusedAtTheOffendingToken) {
  for (const NestedType& t : NESTED_TYPES) {
    const std::string text = t.build(DEEP);
    Lexed l = run_source(text);
    ASSERT_TRUE(l.run.expansion.error) << t.name;
    EXPECT_EQ(l.run.expansion.error->message, "nesting too deep") << t.name;
    EXPECT_EQ(l.blamed_offset(), nth(text, t.blamed, t.blamed_occurrence)) << t.name;
    // A parse failure gives its compile error alone.
    EXPECT_EQ(
        std::string(lex::text_form(l.run.expansion.tokens)).rfind(":: core :: compile_error !", 0),
        0u);
    expect_entry_agrees(l.run, t.name);
  }
}

// `$t:ty` passed on through macro after macro arrives in invisible groups.
TEST(Depth, InvisibleGroupsAroundATypeAreBounded) {
  for (int levels : {511, DEEP}) {
    std::unique_ptr<testing::Source> src = testing::lex_source("struct S { f: u8 }");
    const TokenStream& lexed = src->tokens;
    // `struct` 0, `S` 1, `{` 2, `f` 3, `:` 4, `u8` 5, `}` 6.
    ASSERT_EQ(lexed.text(5), "u8");
    const SpanId u8_span = lexed[5].span;
    TokenStream input;
    input.append(lexed, 0, 2);
    input.open(lex::Delimiter::Brace, lexed.group_span(2), lexed[2].span, lexed[6].span);
    input.append(lexed, 3, 5);
    for (int i = 0; i < levels; ++i) input.open(lex::Delimiter::None, u8_span);
    input.append(lexed, 5, 6);
    for (int i = 0; i < levels; ++i) input.close();
    input.close();
    ASSERT_TRUE(input.balanced());

    DeepRun run = run_deep(input, src->map->span_count());
    if (levels == DEEP) {
      ASSERT_TRUE(run.expansion.error);
      EXPECT_EQ(run.expansion.error->message, "nesting too deep");
      EXPECT_EQ(run.expansion.error->start, u8_span);
    } else {
      EXPECT_FALSE(run.expansion.error) << run.expansion.error->message;
    }
    expect_entry_agrees(run, "invisible groups");
  }
}

// ---- display arguments: refused deeper than rustc can parse them ---------------

// `#[error("{}", ARGUMENT)]` on `item`.
std::string with_argument(const std::string& argument, const std::string& item) {
  return "#[error(\"{}\", " + argument + ")] " + item;
}
constexpr size_t ARGUMENT_OFFSET = sizeof("#[error(\"{}\", ") - 1;

struct NestedArgument {
  const char* name;
  std::string (*build)(int levels);
  int accepted;           // the most levels that expand
  const char* blamed;     // the token refused one level deeper...
  int blamed_occurrence;  // ...as its n-th occurrence in the argument
};

const NestedArgument NESTED_ARGUMENTS[] = {
    {"parentheses", [](int n) { return repeat("(", n) + "1" + repeat(")", n); }, 256, "(", 256},
    {"brackets", [](int n) { return repeat("[", n) + "1" + repeat("]", n); }, 256, "[", 256},
    {"braces", [](int n) { return repeat("{", n) + "1" + repeat("}", n); }, 256, "{", 256},
    {"unary minus", [](int n) { return repeat("-", n) + "x"; }, 2048, "-", 2048},
    {"binary chain", [](int n) { return "x" + repeat(" + x", n); }, 2048, "+", 2048},
    // The chain around a group counts for everything inside it.
    {"chain around parentheses",
     [](int n) { return "(" + repeat("-", n) + "x) + x" + repeat(" + x", 1023); }, 1016, "-", 1016},
};

TEST(Depth, DisplayArgumentsExpandUpToTheLimit) {
  for (const NestedArgument& a : NESTED_ARGUMENTS) {
    const std::string argument = a.build(a.accepted);
    Lexed l = run_source(with_argument(argument, "struct S { x: u8 }"));
    ASSERT_EQ(l.outcome(), "ok") << a.name;
    EXPECT_NE(
        std::string(lex::text_form(l.run.expansion.tokens)).find(testing::text_of_rust(argument)),
        std::string::npos)
        << a.name << ": the argument is not in the output";
    expect_entry_agrees(l.run, a.name);
  }
}

TEST(Depth, DeeperDisplayArgumentsAreRefusedAtTheOffendingToken) {
  for (const NestedArgument& a : NESTED_ARGUMENTS) {
    const std::string argument = a.build(a.accepted + 1);
    Lexed l = run_source(with_argument(argument, "struct S { x: u8 }"));
    ASSERT_TRUE(l.run.expansion.error) << a.name;
    EXPECT_EQ(l.run.expansion.error->message, "nesting too deep") << a.name;
    EXPECT_EQ(l.blamed_offset(), ARGUMENT_OFFSET + nth(argument, a.blamed, a.blamed_occurrence))
        << a.name;
    // An attribute error: the compile error, then the stand-by impls.
    const std::string out(lex::text_form(l.run.expansion.tokens));
    EXPECT_EQ(out.rfind(":: core :: compile_error !", 0), 0u) << a.name;
    EXPECT_NE(out.find("Display for S"), std::string::npos) << a.name;
    expect_entry_agrees(l.run, a.name);
  }
}

// Real arguments that nest, well within the limit, are rewritten and pass;
// the same shapes as deep as the compiler passes token trees are refused.
struct DeepArgument {
  const char* name;
  std::string item;  // the derived item, after the display attribute
  std::string (*build)(int levels);
  int accepted;                         // levels that expand
  std::string (*expected)(int levels);  // Rust text the output must hold
};

const DeepArgument DEEP_ARGUMENTS[] = {
    {"mixed delimiters", "struct S;",
     [](int n) { return repeat("[{(", n) + "1" + repeat(")}]", n); }, 85, nullptr},
    {"field access at depth", "struct S(u8);",
     [](int n) { return repeat("(", n) + ".0" + repeat(")", n); }, 255,
     [](int n) { return repeat("(", n) + "_0" + repeat(")", n); }},
    {"closures in blocks", "struct S;",
     [](int n) { return repeat("{ |x| ", n) + "x" + repeat(" }", n); }, 200, nullptr},
    {"turbofish", "struct S;",
     [](int n) { return "x.f::<" + repeat("A<", n) + "u8" + repeat(">", n) + ">()"; }, 500,
     nullptr},
    {"turbofish with bindings", "struct S;",
     [](int n) { return "x.f::<" + repeat("I<A = ", n) + "u8" + repeat(">", n) + ">()"; }, 300,
     nullptr},
    {"chained closures", "struct S;", [](int n) { return repeat("|| ", n) + "1"; }, 1000, nullptr},
};

TEST(Depth, NestedDisplayArgumentsExpandOrAreRefused) {
  for (const DeepArgument& a : DEEP_ARGUMENTS) {
    const std::string argument = a.build(a.accepted);
    Lexed ok = run_source(with_argument(argument, a.item));
    ASSERT_EQ(ok.outcome(), "ok") << a.name;
    const std::string expected = a.expected ? a.expected(a.accepted) : argument;
    EXPECT_NE(
        std::string(lex::text_form(ok.run.expansion.tokens)).find(testing::text_of_rust(expected)),
        std::string::npos)
        << a.name << ": the argument is not in the output";
    expect_entry_agrees(ok.run, a.name);

    Lexed deep = run_source(with_argument(a.build(DEEP), a.item));
    ASSERT_TRUE(deep.run.expansion.error) << a.name;
    EXPECT_EQ(deep.run.expansion.error->message, "nesting too deep") << a.name;
    expect_entry_agrees(deep.run, a.name);
  }
}

TEST(Depth, DeeplyNestedAttributesAndDiscriminantsExpand) {
  const std::string groups = repeat("(", DEEP) + repeat(")", DEEP);
  const std::string sources[] = {
      "#[allow" + groups + "] #[error(\"x\")] struct S;",
      "#[error(\"x\")] struct S { #[doc" + groups + "] f: u8 }",
      "#[error(\"x\")] enum E { A = " + repeat("(", DEEP) + "1" + repeat(")", DEEP) + " }",
  };
  for (const std::string& text : sources) {
    Lexed l = run_source(text);
    EXPECT_EQ(l.outcome(), "ok") << text.substr(0, 40);
    expect_entry_agrees(l.run, text.substr(0, 40));
  }
  // Leftovers after `transparent` are blamed as one group, however deep.
  const std::string text = "#[error(transparent" + groups + ")] struct S(u8);";
  Lexed l = run_source(text);
  ASSERT_TRUE(l.run.expansion.error);
  EXPECT_EQ(l.run.expansion.error->message, "unexpected token");
  EXPECT_EQ(l.blamed_offset(), text.find('(', text.find("transparent")));
  expect_entry_agrees(l.run, "transparent leftovers");
}

// `$msg:literal` passed on many times: the format string inside invisible
// groups, and an argument inside them.
TEST(Depth, InvisibleGroupsInTheDisplayAttribute) {
  std::unique_ptr<testing::Source> src = testing::lex_source("#[error(\"{0}\", 1)] struct S(u8);");
  const TokenStream& lexed = src->tokens;
  // `#` 0, `[` 1, `error` 2, `(` 3, the literal 4, `,` 5, `1` 6, `)` 7.
  ASSERT_EQ(lexed.text(4), "\"{0}\"");
  ASSERT_EQ(lexed.text(6), "1");
  auto wrapped = [&](uint32_t at, TokenStream& out) {
    for (int i = 0; i < DEEP; ++i) out.open(lex::Delimiter::None, lexed[at].span);
    out.append(lexed, at, at + 1);
    for (int i = 0; i < DEEP; ++i) out.close();
  };
  TokenStream input;
  input.append(lexed, 0, 1);
  input.open(lex::Delimiter::Bracket, lexed.group_span(1), lexed[1].span,
             lexed[lexed.partner(1)].span);
  input.append(lexed, 2, 3);
  input.open(lex::Delimiter::Parenthesis, lexed.group_span(3), lexed[3].span,
             lexed[lexed.partner(3)].span);
  wrapped(4, input);
  input.append(lexed, 5, 6);
  wrapped(6, input);
  input.close();
  input.close();
  input.append(lexed, lexed.partner(1) + 1, lexed.size());
  ASSERT_TRUE(input.balanced());

  DeepRun run = run_deep(input, src->map->span_count());
  ASSERT_FALSE(run.expansion.error) << run.expansion.error->message;
  const std::string text(lex::text_form(run.expansion.tokens));
  EXPECT_NE(text.find("\"{_0}\""), std::string::npos) << "the placeholder was not rewritten";
  uint32_t invisible = 0;
  for (uint32_t i = 0; i < run.expansion.tokens.size(); ++i) {
    const lex::Token& t = run.expansion.tokens[i];
    invisible += t.kind == lex::TokenKind::Open && t.delim == lex::Delimiter::None;
  }
  EXPECT_EQ(invisible, static_cast<uint32_t>(DEEP)) << "the argument keeps its groups";
  expect_entry_agrees(run, "invisible groups in the display attribute");
}

// ---- the entry's own checks -------------------------------------------------------

TEST(Depth, DeepMalformedRecordsAreRefused) {
  std::string opens;
  testing::put_u32(opens, 1);
  opens += '\0';  // flags
  for (int i = 0; i < 10 * DEEP; ++i) {
    testing::put_kind(opens, entry::RecordKind::Open);
    opens += static_cast<char>(lex::Delimiter::Parenthesis);
    opens.append(12, '\0');
  }
  std::string closed = opens;
  closed.append(10 * DEEP, static_cast<char>(entry::RecordKind::Close));
  testing::EntryReply reply;
  testing::EntryReply balanced;
  run_on_stack(STACK_BUDGET, [&] {
    reply = testing::call_entry(opens);
    balanced = testing::call_entry(closed);
  });
  EXPECT_EQ(reply.status, 1);
  EXPECT_EQ(reply.bytes,
            "malformed token input: unclosed group at byte " + std::to_string(opens.size()));
  // Balanced, it is simply not a type definition.
  ASSERT_EQ(balanced.status, 0) << balanced.bytes;
}

}  // namespace
}  // namespace marrow
