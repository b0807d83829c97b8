// Building the input model from Rust source text, for the model, role and
// validation suites.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "check/valid.hpp"
#include "model/ast.hpp"
#include "support/test_support.hpp"

namespace marrow::testing {

// A source, its parsed definition and the model built from it. Held behind
// pointers so the syntax the model borrows stays put.
struct BuiltModel {
  std::unique_ptr<Source> source;
  std::unique_ptr<parse::TypeDefinition> def;
  std::optional<model::Input> input;
  std::optional<ExpansionError> error;  // a model error; parse errors fail the test

  const model::Struct& as_struct() const { return input->struct_; }
  const model::Enum& as_enum() const { return input->enum_; }
  // "L:C-L:C: message" of the model error.
  std::string error_text() const { return error ? describe(*source, *error) : "ok"; }
};

inline BuiltModel build_model(std::string_view text) {
  BuiltModel b;
  b.source = lex_source(text);
  Result<parse::TypeDefinition> def = parse_source(*b.source);
  if (!def) {
    ADD_FAILURE() << "parse error " << describe(*b.source, def.error()) << " in\n" << text;
    b.error = def.error();
    return b;
  }
  b.def = std::make_unique<parse::TypeDefinition>(def.take());
  Result<model::Input> input = model::Input::from_parsed(*b.def);
  if (input) {
    b.input = input.take();
  } else {
    b.error = std::move(input).error();
  }
  return b;
}

// Builds and validates: "ok", or the first error as "L:C-L:C: message".
inline std::string validation_result(std::string_view text) {
  BuiltModel b = build_model(text);
  if (b.error) return b.error_text();
  Status st = check::validate(*b.input);
  return st ? "ok" : describe(*b.source, st.error());
}

}  // namespace marrow::testing
