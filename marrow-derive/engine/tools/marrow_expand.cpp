// marrow-expand FILE.rs: expands every `#[derive(Error)]` of a Rust file with
// the engine, without rustc, and prints the generated code or the errors.
//
//   marrow-expand [--model] [--no-provide] [--no-std]
//                 [--raw | --layout=auto|rustfmt|builtin] FILE.rs...
//
// --model   also prints the input model each derive built (format text and
//           arguments after shorthand expansion, trait pairs, field roles)
// --no-provide  expands as for a compiler without `std::error::Request` (a
//           stable one), where a backtrace field is an error
// --no-std  expands as for a `#![no_std]` build (marrow with `core-error` and
//           without `std`): the error trait is `::core::error::Error`, and a
//           backtrace field is an error
// --raw     prints the generated tokens in their one-line text form
// --layout  how the generated code is laid out: by `rustfmt` (found on PATH),
//           by the `builtin` layout, or `auto` (the default): rustfmt when it
//           runs and succeeds, else the built-in layout
//
// A derive inside a macro definition (`macro_rules!`) is not expanded: the
// body is a template, whose `$name` fragments only a call fills in. Each one
// skipped is named on stderr as FILE:LINE:COLUMN.
//
// Several files are expanded in turn, as one would be. Exit status: 0 when
// every derive expanded, 1 when any failed, 2 on a usage or read error, or when
// --layout=rustfmt could not format.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "derives.hpp"
#include "entry/lib.hpp"
#include "layout.hpp"
#include "lex/tokens.hpp"
#include "model_dump.hpp"
#include "rustfmt.hpp"
#include "source/lexer.hpp"

namespace {

using marrow::lex::TokenStream;
using marrow::source::SourceMap;

constexpr const char* USAGE =
    "usage: marrow-expand [--model] [--no-provide] [--no-std] "
    "[--raw | --layout=auto|rustfmt|builtin] "
    "FILE.rs...\n";

enum class Output { Raw, Auto, Rustfmt, Builtin };

// Prints expansions. Consecutive expansions go to one rustfmt run (each run
// costs a process), so flush() must come before anything else is printed.
class Printer {
 public:
  explicit Printer(Output mode) : mode_(mode) {}

  void add(TokenStream tokens) {
    if (mode_ == Output::Raw) {
      std::cout << std::string_view(marrow::lex::text_form(tokens)) << "\n";
    } else if (mode_ == Output::Builtin) {
      std::cout << marrow::tools::layout(tokens);
    } else {
      batch_.push_back(std::move(tokens));
    }
  }

  // False when --layout=rustfmt was asked for and rustfmt did not format.
  bool flush() {
    if (batch_.empty()) return true;
    std::string text;
    for (const TokenStream& t : batch_) text += std::string(marrow::lex::text_form(t)) + "\n";
    std::optional<std::string> formatted = marrow::tools::rustfmt(text);
    bool ok = true;
    if (formatted) {
      std::cout << *formatted;
    } else if (mode_ == Output::Rustfmt) {
      std::cerr << "marrow-expand: rustfmt did not run or failed (--layout=rustfmt)\n";
      ok = false;
    } else {
      for (const TokenStream& t : batch_) std::cout << marrow::tools::layout(t);
    }
    batch_.clear();
    return ok;
  }

 private:
  Output mode_;
  std::vector<TokenStream> batch_;
};

void print_error(const std::string& file, const SourceMap& map, const marrow::ExpansionError& e) {
  uint32_t b = map.begin(e.start);
  uint32_t en = map.end(e.end);
  if (en < b) en = map.end(e.start);
  marrow::source::LineCol lc = map.line_col(b);
  std::cout << file << ":" << lc.line << ":" << lc.column
            << ": error: " << std::string_view(e.message) << "\n";
  std::string_view line = map.line_text(b);
  std::cout << "    " << line << "\n    ";
  marrow::source::LineCol end_lc = map.line_col(en);
  uint32_t last_col =
      end_lc.line == lc.line ? end_lc.column : static_cast<uint32_t>(line.size()) + 1;
  for (uint32_t c = 1; c < lc.column; ++c) std::cout << ' ';
  for (uint32_t c = lc.column; c < std::max(last_col, lc.column + 1); ++c) std::cout << '^';
  std::cout << "\n";
}

// Expands the derives of one file into `printer`; 0 when all expanded, 1 when
// any failed (its errors printed), 2 when the file cannot be read or laid out.
int expand_file(const std::string& file, bool model, marrow::check::Toolchain toolchain,
                Printer& printer) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "marrow-expand: cannot read " << file << "\n";
    return 2;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SourceMap map(text);
  auto lexed = marrow::source::lex(text, &map);
  if (!lexed) {
    print_error(file, map, lexed.error());
    return 1;
  }
  int status = 0;
  std::vector<marrow::tools::SkippedDerive> skipped;
  std::vector<marrow::tools::Derive> derives = marrow::tools::find_derives(*lexed, map, &skipped);
  for (const marrow::tools::SkippedDerive& s : skipped) {
    marrow::source::LineCol lc = map.line_col(s.at);
    std::cerr << file << ":" << lc.line << ":" << lc.column
              << ": note: derive inside a macro definition skipped (its body is a template, "
                 "not an item)\n";
  }
  for (marrow::tools::Derive& d : derives) {
    map.set_call_site(d.call_begin, d.call_end);
    if (model) {
      if (!printer.flush()) return 2;
      std::cout << marrow::tools::model_dump(d.input);
    }
    marrow::entry::Expansion e = marrow::entry::expand_input(d.input, toolchain);
    if (e.error) {
      if (!printer.flush()) return 2;
      print_error(file, map, *e.error);
      status = 1;
      continue;
    }
    printer.add(std::move(e.tokens));
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The same bytes as elsewhere: lines end in `\n`, not `\r\n`.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  bool model = false;
  marrow::check::Toolchain toolchain;
  Output mode = Output::Auto;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--model")
      model = true;
    else if (a == "--no-provide")
      toolchain.provide = false;
    else if (a == "--no-std") {
      toolchain.std = false;
      toolchain.core_error = true;
    } else if (a == "--raw")
      mode = Output::Raw;
    else if (a == "--layout=auto")
      mode = Output::Auto;
    else if (a == "--layout=rustfmt")
      mode = Output::Rustfmt;
    else if (a == "--layout=builtin")
      mode = Output::Builtin;
    else if (a == "--help" || a == "-h") {
      std::cout << USAGE;
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      std::cerr << "marrow-expand: unknown option " << a << "\n" << USAGE;
      return 2;
    } else
      files.push_back(a);
  }
  if (files.empty()) {
    std::cerr << USAGE;
    return 2;
  }
  Printer printer(mode);
  int status = 0;
  for (const std::string& file : files) {
    status = std::max(status, expand_file(file, model, toolchain, printer));
    if (!printer.flush()) return 2;
  }
  return status;
}
