// libFuzzer target: raw bytes straight into the C entry, as if the bridge had
// sent them. Malformed records must come back as a failure message; anything
// else as output records the bridge can rebuild.
//
// rustc hands macro fragments (`$lt:lifetime`, `$l:literal`, `$p:path`) to a
// derive inside invisible groups, which the engine's lexer never makes, so
// the seeds hold none. Besides libFuzzer's own byte mutations, one mutation
// in three adds them (invisible_groups.hpp): around one token, around a
// balanced run of records, many levels deep, or in place of a delimiter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "entry/lib.hpp"
#include "invisible_groups.hpp"
#include "output_check.hpp"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
  if (seed % 3 == 0) {
    const size_t mutated = marrow::fuzz::mutate_invisible(data, size, max_size, seed / 3);
    if (mutated != 0) return mutated;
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
