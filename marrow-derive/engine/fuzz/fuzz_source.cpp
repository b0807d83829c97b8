// libFuzzer target: Rust source text through the full lexer, then the whole
// pipeline twice: expand_input on the tokens, and the C entry on the same
// tokens written as input records. Both must agree, byte for byte. Text that
// the templates' tokenizer takes, with no hole in it, must give the full
// lexer's tokens (a first line `#!...`, which the full lexer may skip as a
// shebang, is no template text).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "entry/lib.hpp"
#include "entry/wire.hpp"
#include "lex/template_lexer.hpp"
#include "output_check.hpp"
#include "source/lexer.hpp"
#include "source/token_dump.hpp"
#include "support/entry_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  marrow::source::SourceMap map(text);
  marrow::Result<marrow::lex::TokenStream> tokens = marrow::source::lex(text, &map);
  if (!tokens) return 0;
  marrow::lex::TokenStream as_template;
  marrow::Vec<uint32_t> holes;
  if (marrow::lex::lex_template(text, as_template, holes) && holes.empty() &&
      text.substr(0, 2) != "#!") {
    marrow::Result<marrow::lex::TokenStream> plain = marrow::source::lex(text, nullptr);
    if (marrow::lex::dump(as_template) != marrow::lex::dump(*plain)) {
      marrow::fuzz::fail("the template tokenizer and the full lexer differ", 0);
    }
  }

  marrow::entry::Expansion expansion = marrow::entry::expand_input(*tokens);
  if (!expansion.tokens.balanced()) marrow::fuzz::fail("unbalanced expansion", 0);
  marrow::Text expected;
  if (!marrow::entry::encode(expansion.tokens, expected)) {
    marrow::fuzz::fail("no memory for the output records", 0);
  }

  const std::string records = marrow::testing::input_records(*tokens, map.span_count());
  const marrow::testing::EntryReply reply = marrow::testing::call_entry(records);
  if (reply.status != 0) marrow::fuzz::fail("the entry refused lexed tokens", 0);
  if (reply.bytes != expected) marrow::fuzz::fail("the entry and expand_input differ", 0);
  marrow::fuzz::check_output_records(reinterpret_cast<const uint8_t*>(reply.bytes.data()),
                                     reply.bytes.size(), map.span_count());
  return 0;
}
