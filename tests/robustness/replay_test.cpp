// The fuzz inputs that found faults, replayed through the same checks in the
// ordinary build: each kept input must now pass. The sanitizer build of the
// suite also sees the memory faults and undefined behaviour they once caused.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets.h"
#include "gtest/gtest.h"

namespace {

using Check = const char* (*)(const std::uint8_t*, std::size_t);

struct Kept {
    const char* target;  // folder under fuzz/corpus
    const char* input;   // file name: what it found
    Check check;
};

const Kept kKept[] = {
    // kov2D_PlotAtOffset wrote the pixel at an offset one or two bytes before
    // the buffer's end, and so one or two bytes past it.
    {"plot_2d", "offset-past-the-last-pixel-start", check_plot_2d},
    // kovText_DrawChar: x + column left the int range; scale x 8 overflowed;
    // a cell of 2^27 pixels a side was walked pixel by pixel off the canvas.
    {"plot_text", "char-cell-at-int-max", check_plot_text},
    {"plot_text", "scale-cell-overflows-int", check_plot_text},
    {"plot_text", "scale-cell-of-2-to-27-pixels", check_plot_text},
};

std::vector<std::uint8_t> read_input(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(KeptFuzzInputs, EachPassesItsCheck) {
    for (const Kept& k : kKept) {
        const std::filesystem::path path =
            std::filesystem::path(KOV_FUZZ_CORPUS) / k.target / k.input;
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(std::filesystem::exists(path));
        const std::vector<std::uint8_t> input = read_input(path);
        const char* failure = k.check(input.data(), input.size());
        EXPECT_TRUE(failure == nullptr) << failure;
    }
}
