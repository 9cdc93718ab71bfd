// linsolve's system file reader (linsolve/system_file.h) on arbitrary text.
// A system it takes has n >= 1 unknowns, n x n coefficients and n right-hand
// sides, all finite, and no more numbers than the text can spell out. A text
// it refuses has a one-line reason and a line that exists in the text; the
// fault is the first one, so the lines before it hold no fault of a line of
// their own.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/targets.h"
#include "fuzz/text_lines.h"
#include "linsolve/system_file.h"

namespace {

// The text of the lines before line (from 1), with their line ends.
std::string_view lines_before(std::string_view text, int line) {
    std::size_t end = 0;
    for (int l = 1; l < line; ++l) {
        const std::size_t newline = text.find('\n', end);
        if (newline == std::string_view::npos) return text;
        end = newline + 1;
    }
    return text.substr(0, end);
}

}  // namespace

const char* check_linsolve_file(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SystemFile system;
    SystemFileError error;
    if (parse_system_file(text, &system, &error)) {
        if (system.n < 1) return "a system was taken with fewer than 1 unknown";
        const std::size_t n = static_cast<std::size_t>(system.n);
        if (system.a.size() != n * n) return "a taken system does not hold n x n coefficients";
        if (system.b.size() != n) return "a taken system does not hold n right-hand sides";
        for (double v : system.a) {
            if (!std::isfinite(v)) return "a taken system holds a coefficient that is not finite";
        }
        for (double v : system.b) {
            if (!std::isfinite(v)) return "a taken system holds a right-hand side that is not finite";
        }
        // n (n + 1) numbers, each of at least one byte, with a separator
        // between each two of them.
        if (2 * n * (n + 1) - 1 > size) return "a taken system has more numbers than its text";
        return nullptr;
    }
    if (error.message.empty()) return "a refused text has no reason";
    if (error.message.find('\n') != std::string::npos) return "a reason spans more than one line";
    if (error.line < 0 || static_cast<std::size_t>(error.line) > fuzz_text::line_count(text)) {
        return "a refused text names a line it does not have";
    }
    if (error.line > 0) {
        // Reading line by line, the lines before the one at fault are a
        // system or fall short of one as a whole: none of them is at fault.
        SystemFile before;
        SystemFileError beforeError;
        if (!parse_system_file(lines_before(text, error.line), &before, &beforeError) &&
            beforeError.line != 0) {
            return "the reason names a line after an earlier line at fault";
        }
    }
    return nullptr;
}
