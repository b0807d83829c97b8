// How the tests stream the engine's text types: in failure messages and in
// GoogleTest's printing of values.
#pragma once

#include <ostream>

#include "base/str.hpp"
#include "base/text.hpp"

namespace marrow {

inline std::ostream& operator<<(std::ostream& os, Str s) {
  return os.write(s.data(), static_cast<std::streamsize>(s.size()));
}
inline std::ostream& operator<<(std::ostream& os, const Text& t) { return os << t.view(); }

}  // namespace marrow
