#pragma once

// Line counting for the checks of the text-file targets.

#include <cstddef>
#include <string_view>

namespace fuzz_text {

// Lines in text as the file readers count them: one per line end, and one for
// text after the last line end.
inline std::size_t line_count(std::string_view text) {
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    if (!text.empty() && text.back() != '\n') ++lines;
    return lines;
}

}  // namespace fuzz_text
