// libFuzzer target: raw bytes straight into the C entry, as if the bridge had
// sent them. Malformed records must come back as a failure message; anything
// else as output records the bridge can rebuild.
//
// rustc hands macro fragments (`$lt:lifetime`, `$l:literal`, `$p:path`) to a
// derive inside invisible groups, which the engine's lexer never makes, so
// the seeds hold none. Besides libFuzzer's own byte mutations, the mutator
// below wraps one token (a lifetime counts as one) of a well-formed input in
// an invisible group.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "entry/lib.hpp"
#include "output_check.hpp"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

enum Record : uint8_t { IDENT = 0, PUNCT = 1, LITERAL = 2, OPEN = 3, CLOSE = 4 };
constexpr uint8_t DELIM_NONE = 3;
constexpr size_t HEADER = 4;

uint32_t read_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Token {
  size_t begin, end;  // byte range of the record
  uint8_t kind;
  uint32_t span;
  char punct;  // PUNCT only
  bool joint;  // PUNCT only
};

// The records after the header, or an empty list when they are malformed.
std::vector<Token> records(const uint8_t* data, size_t size) {
  std::vector<Token> out;
  size_t i = HEADER;
  while (i < size) {
    Token t{i, 0, data[i], 0, 0, false};
    switch (t.kind) {
      case IDENT:
      case LITERAL:
        if (size - i < 9) return {};
        t.span = read_u32(data + i + 1);
        if (size - i - 9 < read_u32(data + i + 5)) return {};
        i += 9 + read_u32(data + i + 5);
        break;
      case PUNCT:
        if (size - i < 7) return {};
        t.span = read_u32(data + i + 1);
        t.punct = static_cast<char>(data[i + 5]);
        t.joint = data[i + 6] != 0;
        i += 7;
        break;
      case OPEN:
        if (size - i < 14) return {};
        i += 14;
        break;
      case CLOSE:
        i += 1;
        break;
      default:
        return {};
    }
    t.end = i;
    out.push_back(t);
  }
  return out;
}

void put_u32(std::string& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xff);
}

// Wraps the `pick`-th token that can stand alone in an invisible group;
// returns the new size, or 0 when there is none or it does not fit.
size_t wrap_one(uint8_t* data, size_t size, size_t max_size, unsigned pick) {
  if (size < HEADER) return 0;
  std::vector<Token> tokens = records(data, size);
  std::vector<size_t> starts;  // indices of tokens that begin a fragment
  for (size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (t.kind == IDENT || t.kind == LITERAL) starts.push_back(k);
    if (t.kind == PUNCT && t.punct == '\'' && t.joint && k + 1 < tokens.size() &&
        tokens[k + 1].kind == IDENT) {
      starts.push_back(k);
    }
  }
  if (starts.empty()) return 0;
  const size_t k = starts[pick % starts.size()];
  const Token& first = tokens[k];
  // A lifetime is the apostrophe and the identifier joined to it.
  const Token& last = first.kind == PUNCT ? tokens[k + 1] : first;
  std::string open;
  open += static_cast<char>(OPEN);
  open += static_cast<char>(DELIM_NONE);
  for (int n = 0; n < 3; ++n) put_u32(open, first.span);
  const size_t grown = size + open.size() + 1;
  if (grown > max_size) return 0;
  std::string out(reinterpret_cast<const char*>(data), first.begin);
  out += open;
  out.append(reinterpret_cast<const char*>(data) + first.begin, last.end - first.begin);
  out += static_cast<char>(CLOSE);
  out.append(reinterpret_cast<const char*>(data) + last.end, size - last.end);
  std::memcpy(data, out.data(), out.size());
  return out.size();
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
  if (seed % 4 == 0) {
    const size_t wrapped = wrap_one(data, size, max_size, seed / 4);
    if (wrapped != 0) return wrapped;
  }
  return LLVMFuzzerMutate(data, size, max_size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t* out = nullptr;
  size_t len = 0;
  const int status = marrow_derive_error(data, size, &out, &len);
  if (out == nullptr) marrow::fuzz::fail("no reply buffer", 0);
  if (status == 0) {
    const uint32_t span_count = marrow::fuzz::u32_at(data);  // a success read the header
    marrow::fuzz::check_output_records(out, len, span_count);
  } else if (status != 1 || len == 0) {
    marrow::fuzz::fail("status or empty message", 0);
  }
  marrow_free(out);
  return 0;
}
