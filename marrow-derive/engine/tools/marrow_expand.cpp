// marrow-expand FILE.rs: expands every `#[derive(Error)]` of a Rust file with
// the engine, without rustc, and prints the generated code or the errors.
//
//   marrow-expand [--model] [--raw] FILE.rs
//
// --model  also prints the input model each derive built (format text and
//          arguments after shorthand expansion, trait pairs, field roles)
// --raw    prints the generated tokens in their one-line text form
//
// Exit status: 0 when every derive expanded, 1 when any failed, 2 on a usage
// or read error.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "entry/lib.hpp"
#include "model_dump.hpp"
#include "source/lexer.hpp"
#include "syntax/tokens.hpp"

namespace {

using marrow::syntax::Delimiter;
using marrow::source::SourceMap;
using marrow::syntax::SpanId;
using marrow::syntax::TokenKind;
using marrow::syntax::TokenStream;

// A derive found in the file: the item's tokens (derive attributes removed)
// and the span to use as the call site.
struct Item {
  uint32_t begin = 0, end = 0;
  std::vector<std::pair<uint32_t, uint32_t>> skipped;  // derive attributes
  uint32_t call_begin = 0, call_end = 0;                // byte range of `Error`
};

bool is_punct(const TokenStream& s, uint32_t i, char c) { return i < s.size() && s.is_punct(i, c); }

// Whether the attribute group at `open` (`[...]`) is `derive(..., Error, ...)`
// naming `Error` or `marrow::Error`; sets `at` to the `Error` token.
bool derives_error(const TokenStream& s, uint32_t open, uint32_t& at) {
  uint32_t i = open + 1;
  if (!s.is_ident(i, "derive")) return false;
  ++i;
  if (s[i].kind != TokenKind::Open || s[i].delim != Delimiter::Parenthesis) return false;
  uint32_t close = s.partner(i);
  for (uint32_t j = i + 1; j < close; j = s.tree_end(j)) {
    if (!s.is_ident(j, "Error")) continue;
    // `Error` alone, or the last segment of a path ending in `marrow::Error`.
    bool path_start = j == i + 1 || is_punct(s, j - 1, ',');
    bool marrow_path = j >= i + 4 && is_punct(s, j - 1, ':') && is_punct(s, j - 2, ':') &&
                       s.is_ident(j - 3, "marrow");
    bool ends = j + 1 == close || is_punct(s, j + 1, ',');
    if ((path_start || marrow_path) && ends) {
      at = j;
      return true;
    }
  }
  return false;
}

// The end of the item starting after its attributes at `i`: past its brace
// body, or past its `;`.
uint32_t item_end(const TokenStream& s, uint32_t i, uint32_t limit) {
  int angle = 0;
  while (i < limit) {
    const auto& t = s[i];
    if (t.kind == TokenKind::Punct) {
      char c = s.punct(i);
      if (c == '<') ++angle;
      if (c == '>' && !(i > 0 && s.is_punct(i - 1, '-') && s.is_joint(i - 1)) && angle > 0) --angle;
      if (c == ';' && angle == 0) return i + 1;
    }
    if (t.kind == TokenKind::Open && t.delim == Delimiter::Brace && angle == 0) return s.partner(i) + 1;
    i = s.tree_end(i);
  }
  return limit;
}

// Finds the derives in [begin, end), descending into brace groups (modules,
// functions).
void find_items(const TokenStream& s, const SourceMap& map, uint32_t begin, uint32_t end,
                std::vector<Item>& out) {
  uint32_t i = begin;
  while (i < end) {
    if (is_punct(s, i, '#') && i + 1 < end && s[i + 1].kind == TokenKind::Open &&
        s[i + 1].delim == Delimiter::Bracket) {
      Item item;
      item.begin = i;
      bool found = false;
      uint32_t j = i;
      while (is_punct(s, j, '#') && j + 1 < end && s[j + 1].kind == TokenKind::Open &&
             s[j + 1].delim == Delimiter::Bracket) {
        uint32_t at = 0;
        uint32_t after = s.partner(j + 1) + 1;
        if (derives_error(s, j + 1, at)) {
          found = true;
          item.skipped.push_back({j, after});
          item.call_begin = map.begin(s[at].span);
          item.call_end = map.end(s[at].span);
        }
        j = after;
      }
      if (found) {
        item.end = item_end(s, j, end);
        out.push_back(item);
        i = item.end;
        continue;
      }
      i = j;
      continue;
    }
    if (s[i].kind == TokenKind::Open && s[i].delim == Delimiter::Brace) {
      find_items(s, map, i + 1, s.partner(i), out);
    }
    i = s.tree_end(i);
  }
}

// Generated tokens with line breaks and indentation: one statement, item or
// match arm per line.
std::string pretty(const TokenStream& s) {
  std::string out;
  int depth = 0;
  bool line_start = true;
  auto newline = [&] {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += '\n';
    line_start = true;
  };
  auto indent = [&] {
    if (line_start) out.append(static_cast<size_t>(depth) * 4, ' ');
    line_start = false;
  };
  for (uint32_t i = 0; i < s.size(); ++i) {
    const auto& t = s[i];
    if (t.kind == TokenKind::Open && t.delim == Delimiter::Brace) {
      indent();
      if (t.payload == i + 1) {  // `{}`
        out += "{}";
        ++i;
        out += ' ';
        if (i + 1 < s.size() && s.is_punct(i + 1, ',')) continue;
        if (depth == 0 || (i + 1 < s.size() && s[i + 1].kind == TokenKind::Close)) newline();
        continue;
      }
      out += '{';
      ++depth;
      newline();
      continue;
    }
    if (t.kind == TokenKind::Close && t.delim == Delimiter::Brace) {
      if (!line_start) newline();
      --depth;
      indent();
      out += '}';
      bool comma = i + 1 < s.size() && s.is_punct(i + 1, ',');
      if (comma) {
        out += ',';
        ++i;
      }
      newline();
      continue;
    }
    if (t.kind == TokenKind::Open || t.kind == TokenKind::Close) {
      // Other groups on one line.
      uint32_t close = t.kind == TokenKind::Open ? t.payload : i;
      indent();
      out += marrow::syntax::text_form(s, i, close + 1);
      out += ' ';
      i = close;
      // An attribute stands on its own line.
      if (s[close].delim == Delimiter::Bracket && close > 0 && i >= 1 && s.partner(close) >= 1 &&
          s.is_punct(s.partner(close) - 1, '#'))
        newline();
      continue;
    }
    indent();
    out += s.text(i);
    bool joint = t.kind == TokenKind::Punct && s.is_joint(i);
    if (!joint) out += ' ';
    if (t.kind == TokenKind::Punct && s.punct(i) == ';') newline();
  }
  if (!line_start) newline();
  return out;
}

void print_error(const std::string& file, const SourceMap& map, const marrow::ExpansionError& e) {
  uint32_t b = map.begin(e.start);
  uint32_t en = map.end(e.end);
  if (en < b) en = map.end(e.start);
  marrow::source::LineCol lc = map.line_col(b);
  std::cout << file << ":" << lc.line << ":" << lc.column << ": error: " << e.message << "\n";
  std::string_view line = map.line_text(b);
  std::cout << "    " << line << "\n    ";
  marrow::source::LineCol end_lc = map.line_col(en);
  uint32_t last_col = end_lc.line == lc.line ? end_lc.column : static_cast<uint32_t>(line.size()) + 1;
  for (uint32_t c = 1; c < lc.column; ++c) std::cout << ' ';
  for (uint32_t c = lc.column; c < std::max(last_col, lc.column + 1); ++c) std::cout << '^';
  std::cout << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  bool model = false, raw = false;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--model") model = true;
    else if (a == "--raw") raw = true;
    else if (a == "--help" || a == "-h") {
      std::cout << "usage: marrow-expand [--model] [--raw] FILE.rs\n";
      return 0;
    } else file = a;
  }
  if (file.empty()) {
    std::cerr << "usage: marrow-expand [--model] [--raw] FILE.rs\n";
    return 2;
  }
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
  const TokenStream& all = *lexed;
  std::vector<Item> items;
  find_items(all, map, 0, all.size(), items);

  int status = 0;
  for (const Item& item : items) {
    TokenStream input;
    uint32_t at = item.begin;
    for (const auto& skip : item.skipped) {
      input.append(all, at, skip.first);
      at = skip.second;
    }
    input.append(all, at, item.end);
    map.set_call_site(item.call_begin, item.call_end);

    if (model) std::cout << marrow::tools::model_dump(input);
    marrow::Expansion e = marrow::expand_input(input);
    if (e.error) {
      print_error(file, map, *e.error);
      status = 1;
      continue;
    }
    std::cout << (raw ? marrow::syntax::text_form(e.tokens) + "\n" : pretty(e.tokens));
  }
  return status;
}
