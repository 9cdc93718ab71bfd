#pragma once

// The case file of the published triple-effect example (see
// docs/evapdesign.md) for the command-line tests, and a way to vary it one
// line at a time.

#include <string>

namespace textbook_case {

// In US units, one key a line; the tests' line numbers count from this text.
inline constexpr const char* TEXT =
    "effects = 3\n"                     // line 1
    "feed_concentration = 0.1\n"        // 2
    "feed_temperature = 100\n"          // 3
    "feed_rate = 50000\n"               // 4
    "product_concentration = 0.5\n"     // 5
    "steam_pressure = 26.7\n"           // 6
    "last_pressure = 1.95\n"            // 7
    "coefficients = [600, 250, 125]\n"  // 8
    ;

// text with the line that starts with "key =" replaced by line (left out
// when line is empty), or line added at the end when no line starts so.
inline std::string with_line(const std::string& key, const std::string& line,
                             const std::string& text = TEXT) {
    std::string result;
    bool replaced = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string current = text.substr(start, end - start);
        if (!replaced && current.rfind(key + " =", 0) == 0) {
            if (!line.empty()) result += line + "\n";
            replaced = true;
        } else {
            result += current + "\n";
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!replaced) result += line + "\n";
    return result;
}

}  // namespace textbook_case
