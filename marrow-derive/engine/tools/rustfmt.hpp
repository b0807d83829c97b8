// Formatting text with the rustfmt found on PATH.
#pragma once

#include <optional>
#include <string>

namespace marrow::tools {

// `text` formatted by `rustfmt --edition 2021` (looked up on PATH, run
// without a shell, reading the text on its standard input), or nothing when
// rustfmt cannot be started or fails.
std::optional<std::string> rustfmt(const std::string& text);

}  // namespace marrow::tools
