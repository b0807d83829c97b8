// wire_seeds SOURCE_DIR WIRE_DIR: writes, for every file of SOURCE_DIR that
// lexes, its tokens as input records to WIRE_DIR under the same name. Makes
// the wire corpus from the source corpus (rerun when the record format
// changes).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "source/lexer.hpp"
#include "support/entry_support.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: wire_seeds SOURCE_DIR WIRE_DIR\n";
    return 2;
  }
  namespace fs = std::filesystem;
  fs::create_directories(argv[2]);
  int written = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(argv[1])) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    marrow::source::SourceMap map(text);
    marrow::Result<marrow::lex::TokenStream> tokens = marrow::source::lex(text, &map);
    if (!tokens) continue;
    std::ofstream out(fs::path(argv[2]) / entry.path().filename(), std::ios::binary);
    out << marrow::testing::input_records(*tokens, map.span_count());
    ++written;
  }
  std::cout << written << " wire seeds written to " << argv[2] << "\n";
  return 0;
}
