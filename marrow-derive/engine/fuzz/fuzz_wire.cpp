// libFuzzer target: raw bytes straight into the C entry, as if the bridge had
// sent them. Malformed records must come back as a failure message; anything
// else as output records the bridge can rebuild.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "entry/lib.hpp"
#include "output_check.hpp"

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
