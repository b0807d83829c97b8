// Running the sample inputs through the C entry: each input lexed with spans
// of its own, sent as records, and the reply kept byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source/lexer.hpp"
#include "support/entry_support.hpp"
#include "support/sample_inputs.hpp"

namespace marrow::testing {

// The input records of every sample input, in order. Lexing needs no test
// framework, so this can run before main.
inline std::vector<std::string> sample_records() {
  std::vector<std::string> out;
  for (const char* text : SAMPLE_INPUTS) {
    source::SourceMap map(text);
    Result<lex::TokenStream> tokens = source::lex(text, &map);
    out.push_back(tokens ? input_records(*tokens, map.span_count()) : std::string());
  }
  return out;
}

// One reply as text: its status, a colon, its bytes.
inline std::string reply_of(const std::string& records) {
  EntryReply r = call_entry(records);
  return std::to_string(r.status) + ":" + r.bytes;
}

}  // namespace marrow::testing
