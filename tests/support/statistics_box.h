#pragma once

// The statistics box that surfplot prints after its banner, checked in one
// place for every test that runs the program: a newline, 8 lines of 79
// columns each ended by a newline, then a newline. Lines 0, 2, 5 and 7 are
// borders, line 1 carries the frame count, line 6 the demo's title, and lines
// 3 and 4 the measured times, checked by their form.

#include <cstddef>
#include <string>

namespace test_support {

constexpr std::size_t kStatisticsBoxBytes = 642;

// True when line[at...] has the form of pattern[p...], where '#' stands for a
// digit or a blank, 'D' for a digit, and '*' for a run of one or more digits,
// blanks and points; every other character stands for itself.
inline bool has_form(const std::string& line, const std::string& pattern, std::size_t at = 0,
                     std::size_t p = 0) {
    const auto number_char = [](char c) { return c == ' ' || c == '.' || (c >= '0' && c <= '9'); };
    for (; p < pattern.size(); ++p, ++at) {
        const char want = pattern[p];
        if (want == '*') {
            // Each run length in turn, so that what follows can still match.
            for (std::size_t end = at + 1; end <= line.size() && number_char(line[end - 1]); ++end) {
                if (has_form(line, pattern, end, p + 1)) return true;
            }
            return false;
        }
        if (at >= line.size()) return false;
        const char got = line[at];
        const bool digit = got >= '0' && got <= '9';
        if (want == '#' ? !(digit || got == ' ') : want == 'D' ? !digit : got != want) return false;
    }
    return at == line.size();
}

// Empty when printed is exactly a statistics box with the given frame count,
// otherwise what is wrong with it.
inline std::string statistics_box_fault(const std::string& printed, int frames) {
    const std::string border =
        " *----------------------------------------------------------------------------*";
    const std::string title =
        " |               3D Equation Plot -- 12 -- Mandelbrot Set : f(z) = z^2 + c    |";
    if (printed.size() != kStatisticsBoxBytes) {
        return "the box has " + std::to_string(printed.size()) + " bytes, not 642";
    }
    if (printed.front() != '\n' || printed.back() != '\n') return "no newline around the box";
    std::string lines[8];
    for (std::size_t i = 0; i < 8; ++i) {
        lines[i] = printed.substr(1 + i * 80, 79);
        if (printed[1 + i * 80 + 79] != '\n') return "line " + std::to_string(i) + " is not 79 wide";
    }
    for (int i : {0, 2, 5, 7}) {
        if (lines[i] != border) return "line " + std::to_string(i) + " is not a border";
    }
    const std::string count = std::to_string(frames);
    if (count.size() > 10) return "frame count too wide";
    const std::string countLine = " |        Statistics         |                " +
                                  std::string(10 - count.size(), ' ') + count +
                                  " frames               |";
    if (lines[1] != countLine) return "frame count line: '" + lines[1] + "'";
    if (lines[6] != title) return "title line: '" + lines[6] + "'";
    if (!has_form(lines[3], " |   #####:DD:DD.DD main-loop time      |  * frames/s (avg)    |")) {
        return "time line: '" + lines[3] + "'";
    }
    if (!has_form(lines[4], " |                                      |  * ms/frame (avg)    |")) {
        return "frame time line: '" + lines[4] + "'";
    }
    return "";
}

}  // namespace test_support
