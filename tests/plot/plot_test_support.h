#pragma once

// Shared by the plot tests: the guarded canvas (tests/support), a fixture that
// resets the whole component, and a scratch folder for cases that write files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "plot/canvas.h"
#include "plot/testing.h"
#include "tests/support/guarded_canvas.h"

namespace plot_test {

using test_support::Pixel;
using test_support::Pixels;
using TestCanvas = test_support::GuardedCanvas;

// A test that starts and ends with every component of the plotting component
// in its program-start state, so no case sees what another left behind.
class PlotTest : public testing::Test {
   protected:
    void SetUp() override { plot_testing::reset_all(); }
    void TearDown() override { plot_testing::reset_all(); }
};

// Resets every component of the plotting component, then sets the canvas up.
// The pen is white, so every drawn pixel differs from the black buffer.
inline TestCanvas make_canvas(int width, int height) {
    TestCanvas c;
    test_support::open_guarded_canvas(c, width, height);
    kov2D_SetColor(0xFFFFFF);
    return c;
}

inline Pixels sorted(Pixels p) {
    std::sort(p.begin(), p.end());
    return p;
}

// Pixels x = from ... to of row y.
inline Pixels row_span(int y, int from, int to) {
    Pixels p;
    for (int x = from; x <= to; ++x) p.push_back({x, y});
    return p;
}

inline std::string read_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ctest runs each case as a process of its own, several at a time, in one
// working directory; the report file has a fixed name, so each case works in
// a fresh folder named after it and removes it at the end.
class ScratchFolder {
   public:
    ScratchFolder() {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::string(info->test_suite_name()) + "." + info->name() + ".work";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directory(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

   private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

}  // namespace plot_test
