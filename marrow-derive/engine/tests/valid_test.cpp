// Validation: every rule's message with the range it blames, and which rule
// reports first. Each case is Rust source and the expected "L:C-L:C: message"
// (or "ok"); columns count from 1, and the end is one past the last character.
#include "check/valid.hpp"

#include <gtest/gtest.h>

#include <string>

#include "model/ast.hpp"
#include "parse/cursor.hpp"
#include "parse/parser.hpp"
#include "support/model_support.hpp"
#include "support/test_support.hpp"

namespace marrow {
namespace {

// Each row drives one comparison: the result must equal the whole expected text, so a changed
// range fails a row just as a changed wording does.
struct Case {
  const char* source;
  const char* expected;
};

// Goes through a half-open range of rows. EXPECT_EQ does not stop the test, so the rows after a
// failing one still run, and the trace puts the Rust source of the failing row into the report.
void run_cases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->source);
    EXPECT_EQ(testing::validation_result(c->source), c->expected);
  }
}
// Takes the array by reference so that N is deduced from the table. Rows can be added or removed
// without a count to maintain; an array of zero rows would not compile.
template <size_t N>
void run_cases(const Case (&cases)[N]) {
  run_cases(cases, cases + N);
}

// Covers markers placed on a struct, enum or variant instead of a field, and clashes between
// transparent and a format string. For the second row, #[source] fills columns 1 to 9 and a space
// column 10, so #[from] starts at 11 and, being 7 characters long, ends at 18. That row also has
// two #[from] fields, so it shows that the item's own attributes are judged before its fields.
TEST(Valid, AttributesOnTheItemItself) {
  const Case cases[] = {
      {"#[from] struct S(E);",
       "1:1-1:8: not expected here; the #[from] attribute belongs on a specific field"},
      // #[from] is tested before #[source], whatever their order
      {"#[source] #[from] struct S { #[from] a: A, #[from] b: B }",
       "1:11-1:18: not expected here; the #[from] attribute belongs on a specific field"},
      {"#[source] enum E { A }",
       "1:1-1:10: not expected here; the #[source] attribute belongs on a specific field"},
      {"#[backtrace] #[error(\"x\")] #[error(transparent)] struct S(E);",
       "1:1-1:13: not expected here; the #[backtrace] attribute belongs on a specific field"},
      {"enum E { #[backtrace] A(Backtrace) }",
       "1:10-1:22: not expected here; the #[backtrace] attribute belongs on a specific field"},
      {"#[error(transparent)] #[error(\"x\")] struct S(E);",
       "1:23-1:36: cannot have both #[error(transparent)] and a display attribute"},
      // an inherited display meets the variant's own transparent: the enum's attribute is blamed
      {"#[error(\"e\")] enum E { A, #[error(transparent)] B(X) }",
       "1:1-1:14: cannot have both #[error(transparent)] and a display attribute"},
  };
  run_cases(cases);
}

// For a repeated marker the second one is blamed, not the first. In the first row the text up to
// the brace and its space takes 11 columns, the first #[from] covers 12 to 18, and the second
// starts at 26. The row with fields a, b and c breaks two rules; the row after it drops c, which
// lets the rule about #[from] on a non-source field come through.
TEST(Valid, MarkedFieldsOfOneList) {
  const Case cases[] = {
      {"struct S { #[from] a: A, #[from] b: B }", "1:26-1:33: duplicate #[from] attribute"},
      {"struct S(#[source] A, #[source] B);", "1:23-1:32: duplicate #[source] attribute"},
      {"enum E { V(#[backtrace] A, #[backtrace] B) }",
       "1:28-1:40: duplicate #[backtrace] attribute"},
      {"struct S { #[error(transparent)] a: A }",
       "1:12-1:33: #[error(transparent)] needs to go outside the enum or struct, not on an "
       "individual field"},
      // all fields are looked at before any field's own display
      {"struct S { #[error(\"a\")] a: A, #[error(transparent)] b: B }",
       "1:32-1:53: #[error(transparent)] needs to go outside the enum or struct, not on an "
       "individual field"},
      {"struct S { #[error(\"a\")] a: A }",
       "1:12-1:25: not expected here; the #[error(...)] attribute belongs on top of a struct or "
       "an enum variant"},
      // a duplicate is met in the loop, before the cross-field rules
      {"struct S { #[source] a: A, #[from] b: B, #[from] c: C }",
       "1:42-1:49: duplicate #[from] attribute"},
      {"struct S { #[source] a: A, #[from] b: B }",
       "1:28-1:35: #[from] is only supported on the source field, not any other field"},
      {"struct S { #[from] #[source] a: A }", "ok"},
  };
  run_cases(cases);
}

// Next to a #[from] field just one more field is accepted, and it has to count as the backtrace. A
// type path ending in Backtrace counts by itself, while Option<Backtrace> needs the #[backtrace]
// marker. The error points at the #[from] attribute and not at the surplus field: with a: u8 in
// front, the range starts at column 19, where #[from] stands.
TEST(Valid, FieldsNextToAFromField) {
  const Case cases[] = {
      {"struct S { #[from] source: E, backtrace: Backtrace }", "ok"},
      {"struct S(#[from] E, std::backtrace::Backtrace);", "ok"},
      {"struct S { #[from] source: E, trace: Option<Backtrace> }",
       "1:12-1:19: deriving From requires no fields other than source and backtrace"},
      {"struct S { #[from] source: E, #[backtrace] trace: Option<Backtrace> }", "ok"},
      // the marked backtrace is the from field itself: nothing else may follow
      {"struct S { #[from] #[backtrace] source: E, backtrace: Backtrace }",
       "1:12-1:19: deriving From requires no fields other than source and backtrace"},
      {"struct S { #[from] #[backtrace] source: E }", "ok"},
      {"enum E { A(#[from] X, Backtrace, Backtrace) }",
       "1:12-1:19: deriving From requires no fields other than source and backtrace"},
      {"struct S { a: u8, #[from] b: E }",
       "1:19-1:26: deriving From requires no fields other than source and backtrace"},
  };
  run_cases(cases);
}

// The range covers the field's type alone, without its marker or name. In the first row Cow starts
// at column 29 and its 12 characters end at 41. The elided '_ is rejected like a named lifetime,
// and 'static passes.
TEST(Valid, LifetimesInTheSource) {
  const Case cases[] = {
      {"struct S<'a> { #[source] e: Cow<'a, str> }",
       "1:29-1:41: non-static lifetimes are not allowed in the source of an error, because "
       "std::error::Error requires the source is dyn Error + 'static"},
      {"struct S { #[source] e: Cow<'_, str> }",
       "1:25-1:37: non-static lifetimes are not allowed in the source of an error, because "
       "std::error::Error requires the source is dyn Error + 'static"},
      // the from field stands in when there is no #[source]
      {"struct S<'a>(#[from] &'a Inner);",
       "1:22-1:31: non-static lifetimes are not allowed in the source of an error, because "
       "std::error::Error requires the source is dyn Error + 'static"},
      {"struct S { #[source] e: &'static Inner }", "ok"},
      // a source by name only is not examined
      {"struct S<'a> { source: Cow<'a, str> }", "ok"},
  };
  run_cases(cases);
}

// The blamed range depends on where transparent is written. A struct is blamed at the attribute,
// 21 characters long and so 1:1-1:22, while a variant is blamed as a whole, up to but not
// including its trailing comma. In the enum that hands transparent down, A(X) has its one field
// and passes, and the unit variant B has none and fails. In the last row B has a display of its
// own, which replaces the inherited transparent, so having no fields is fine there.
TEST(Valid, TransparentStructsAndVariants) {
  const Case cases[] = {
      {"#[error(transparent)] struct S;",
       "1:1-1:22: #[error(transparent)] requires exactly one field"},
      {"#[error(transparent)]\nstruct S { a: A, b: B }",
       "1:1-1:22: #[error(transparent)] requires exactly one field"},
      {"#[error(transparent)] struct S(#[source] E);",
       "1:32-1:41: transparent error struct can't contain #[source]"},
      {"#[error(transparent)] struct S(#[from] E);", "ok"},
      // arity before the #[source] test, and both before the field rules
      {"#[error(transparent)] struct S(#[source] A, #[source] B);",
       "1:1-1:22: #[error(transparent)] requires exactly one field"},
      // a variant blames itself, doc comments included
      {"enum E {\n    /// docs\n    #[error(transparent)]\n    A(X, Y),\n}",
       "2:5-4:12: #[error(transparent)] requires exactly one field"},
      {"enum E { #[error(transparent)] A(#[source] X) }",
       "1:34-1:43: transparent variant can't contain #[source]"},
      // handed down from the enum
      {"#[error(transparent)]\nenum E { A(X), B }",
       "2:16-2:17: #[error(transparent)] requires "
       "exactly one field"},
      {"#[error(transparent)] enum E { A(X), #[error(\"b\")] B }", "ok"},
  };
  run_cases(cases);
}

// One variant with a format string obliges the others to have a display too, but a transparent
// variant does not set off that rule. Source types are compared as written: io::Error and
// std::io::Error count as different, while the spaces in io :: Error make no difference. The later
// variant is blamed, over its whole field: 3:23 is the start of #[from] and 3:43 the end of the
// type.
TEST(Valid, VariantsOfAnEnum) {
  const Case cases[] = {
      {"enum E { #[error(\"a\")] A, B, C }",
       "1:27-1:28: missing #[error(\"...\")] display attribute"},
      {"enum E { #[error(\"a\")] A, /** b */ B(u8) }",
       "1:27-1:41: missing #[error(\"...\")] display attribute"},
      // without any display, no variant can miss one
      {"enum E { A, B(X) }", "ok"},
      {"enum E { #[error(transparent)] A(X), B(u8) }", "ok"},
      {"enum E {}", "ok"},
      {"enum E { #[error(transparent)] A(X), #[error(transparent)] B(Y) }", "ok"},
      {"enum E { #[error(\"a\")] A(#[from] io::Error), #[error(\"b\")] B(#[from] std::io::Error) }",
       "ok"},
      {"enum E {\n    #[error(\"a\")] A(#[from] io :: Error),\n"
       "    #[error(\"b\")] B { #[from] e: io::Error },\n}",
       "3:23-3:43: cannot derive From because another variant has the same source type"},
  };
  run_cases(cases);
}

// Each source holds at least two faults, and the expected text names the one that must win. Moving
// a check to another place in the validator therefore shows up here even when every message stays
// the same. In the last row both B and C repeat the source type of A, and B, the earlier repeat,
// is reported.
TEST(Valid, ReportingOrder) {
  const Case cases[] = {
      // model errors come before any validation
      {"#[from] struct S(#[source] #[source] E);", "1:28-1:37: duplicate #[source] attribute"},
      {"#[from] union U { a: u8 }", "1:1-1:26: union as errors are not supported"},
      // the enum's own attributes before its variants
      {"#[source] enum E { #[from] A }",
       "1:1-1:10: not expected here; the #[source] attribute belongs on a specific field"},
      // an earlier variant's missing display is reported before a later variant's fault
      {"enum E { #[error(\"a\")] A, B, #[error(\"c\")] C(#[from] X, #[from] Y) }",
       "1:27-1:28: missing #[error(\"...\")] display attribute"},
      // a later variant's fault before the duplicate source type of earlier variants
      {"enum E {\n    #[error(\"a\")] A(#[from] X),\n    #[error(\"b\")] B(#[from] X),\n"
       "    #[error(\"c\")] C(#[error(\"f\")] u8),\n}",
       "4:21-4:34: not expected here; the #[error(...)] attribute belongs on top of a struct or "
       "an enum variant"},
      {"enum E {\n    #[error(\"a\")] A(#[from] X),\n    #[error(\"b\")] B(#[from] X),\n"
       "    #[error(\"c\")] C(#[from] X),\n}",
       "3:21-3:30: cannot derive From because another variant has the same source type"},
  };
  run_cases(cases);
}

// Holds a bare type rather than a whole item, so the lifetime search is tested apart from the
// rules that decide which fields it is applied to.
struct LifetimeCase {
  const char* type;
  bool non_static;
};

// The search goes down through the generic arguments of a path's last segment, at any depth shown
// here, and looks at a reference's own lifetime. The false rows fix where it stops: what a
// reference points to, trait object bounds, tuples, arrays, earlier path segments, associated type
// bindings, qualified self types and function pointers. That is why &'static Cow<'a, str> gives
// false although 'a appears in it.
TEST(Valid, ContainsNonStaticLifetime) {
  const LifetimeCase cases[] = {
      {"Cow<'a, str>", true},
      {"Option<Cow<'a, str>>", true},
      {"Cow<'_, str>", true},
      {"&'a Inner", true},
      {"a::b::Wrap<X, Y<Z<'b>>>", true},
      {"Cow<'static, str>", false},
      {"&Inner", false},
      {"&'static Cow<'a, str>", false},
      {"Box<dyn Trait + 'a>", false},
      {"(Cow<'a, str>,)", false},
      {"[Cow<'a, str>; 1]", false},
      {"Outer<'a>::Inner", false},
      {"Wrap<Item = Cow<'a, str>>", false},
      {"<Cow<'a, str> as Trait>::Out", false},
      {"fn(&'a str)", false},
  };
  for (const LifetimeCase& c : cases) {
    SCOPED_TRACE(c.type);
    auto src = testing::lex_source(c.type);
    parse::TokenCursor cur(src->tokens, 0, src->tokens.size());
    Result<parse::TypeExpr> ty = parse::parse_type(cur);
    // A type that fails to parse ends the whole test here, before the result is dereferenced; the
    // remaining rows are then not run.
    ASSERT_TRUE(ty) << testing::describe(*src, ty.error());
    EXPECT_EQ(check::contains_non_static_lifetime(*ty), c.non_static);
  }
}

// The raw prefix is part of the compared text, so a and r#a are different members.
TEST(Valid, SameMemberComparesNamesByTextAndPositionsByNumber) {
  testing::BuiltModel named = testing::build_model("struct S { a: A, r#a: B, b: C }");
  ASSERT_FALSE(named.error) << named.error_text();
  const auto& n = named.as_struct().fields;
  EXPECT_TRUE(check::same_member(n[0], n[0]));
  EXPECT_FALSE(check::same_member(n[0], n[1]));
  EXPECT_FALSE(check::same_member(n[0], n[2]));

  // Neither field has a name here, so the position is what tells them apart.
  testing::BuiltModel tuple = testing::build_model(R"(#[error("{0}")] struct S(A, B);)");
  ASSERT_FALSE(tuple.error) << tuple.error_text();
  const auto& t = tuple.as_struct().fields;
  EXPECT_TRUE(check::same_member(t[1], t[1]));
  EXPECT_FALSE(check::same_member(t[0], t[1]));
}

// Without `provide` (a stable compiler), after every other rule: the first
// backtrace field is blamed, by its attribute when it has one, else by its type.
TEST(Valid, BacktraceFieldsWithoutProvide) {
  // An unmarked field is blamed at its type: in the first row 22 columns come before the type,
  // whose 25 characters give 23 to 48. In the enum row variants B and C both have a backtrace
  // field, and the one in B is reported. The last two rows have none, so the missing feature does
  // not matter to them.
  const Case cases[] = {
      {"struct S { backtrace: std::backtrace::Backtrace }",
       "1:23-1:48: backtrace fields need a nightly toolchain with "
       "`#![feature(error_generic_member_access)]`"},
      {"struct S { a: u8, #[backtrace] trace: Option<Trace> }",
       "1:19-1:31: backtrace fields need a nightly toolchain with "
       "`#![feature(error_generic_member_access)]`"},
      {"struct S(#[from] io::Error, Backtrace);",
       "1:29-1:38: backtrace fields need a nightly toolchain with "
       "`#![feature(error_generic_member_access)]`"},
      {"enum E { A(u8), B { source: E2, b: Backtrace }, C(#[backtrace] X) }",
       "1:36-1:45: backtrace fields need a nightly toolchain with "
       "`#![feature(error_generic_member_access)]`"},
      // another rule's error comes first
      {"struct S { #[from] a: A, #[from] b: Backtrace }", "1:26-1:33: duplicate #[from] attribute"},
      {"struct S { #[source] source: io::Error, trace: Vec<Frame> }", "ok"},
      {"enum E { A(#[from] io::Error), B }", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    testing::BuiltModel b = testing::build_model(c.source);
    // Each source in this table must build into a model; a model error would leave nothing to
    // validate, so it ends the test.
    ASSERT_FALSE(b.error) << b.error_text();
    Status st = check::validate(*b.input);
    // Runs after validate and just when that succeeded, which keeps the duplicate #[from] message
    // in the row that also has a Backtrace field.
    if (st) st = check::check_backtrace_supported(*b.input, check::Toolchain{false});
    EXPECT_EQ(st ? "ok" : testing::describe(*b.source, st.error()), c.expected);
    // With `provide`, the rule never applies.
    EXPECT_TRUE(check::check_backtrace_supported(*b.input, check::Toolchain{}));
    // Without std the same field is blamed for that, nightly or not.
    std::string no_std_expected = c.expected;
    // Must match the message in the table word for word. If the two drift apart, the search below
    // finds nothing, the expected text keeps the nightly wording, and the comparison without std
    // fails.
    const std::string nightly =
        "backtrace fields need a nightly toolchain with "
        "`#![feature(error_generic_member_access)]`";
    // Swaps the message and keeps the range. For the first row the match is at index 11, just
    // after "1:23-1:48: ". Rows expecting ok or the duplicate error have no match and expect the
    // same result without std.
    if (size_t at = no_std_expected.find(nightly); at != std::string::npos) {
      no_std_expected.replace(at, nightly.size(),
                              "backtrace fields need std, and marrow is built without its "
                              "`std` feature");
    }
    // Both settings must give the same text, which shows that missing std is reported ahead of
    // missing provide.
    for (bool provide : {true, false}) {
      check::Toolchain no_std;
      no_std.provide = provide;
      no_std.std = false;
      // Validates afresh because st may by now hold the nightly error from the check above;
      // starting from it would skip the check without std.
      Status without_std = check::validate(*b.input);
      if (without_std) without_std = check::check_backtrace_supported(*b.input, no_std);
      EXPECT_EQ(without_std ? "ok" : testing::describe(*b.source, without_std.error()),
                no_std_expected);
    }
  }
}

}  // namespace
}  // namespace marrow
