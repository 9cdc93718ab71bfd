#pragma once

// Shared by the plot tests: a small canvas over a test-owned buffer with guard
// bytes on both sides, and readers of what was painted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "plot/canvas.h"
#include "plot/testing.h"

namespace plot_test {

using Pixel = std::pair<int, int>;  // (x, y), picture coordinates
using Pixels = std::vector<Pixel>;

constexpr int kGuardBytes = 64;
constexpr unsigned char kGuard = 0xA5;

// A buffer for a width x height canvas, all bytes 0, fenced by guard bytes that
// no drawing may touch.
struct TestCanvas {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes;  // guard, pixels, guard

    unsigned char* pixels() { return bytes.data() + kGuardBytes; }
    const unsigned char* pixels() const { return bytes.data() + kGuardBytes; }
    std::size_t pixel_bytes() const { return static_cast<std::size_t>(width) * height * 3; }

    // The colour 0xRRGGBB of picture pixel (x, y) (rows stored bottom-up).
    Color at(int x, int y) const {
        const unsigned char* p = pixels() + ((height - 1 - y) * width + x) * 3;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }

    // Every pixel whose colour differs from `blank`, sorted by (x, y).
    Pixels painted(Color blank = 0) const {
        Pixels result;
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                if (at(x, y) != blank) result.push_back({x, y});
            }
        }
        return result;
    }

    bool guards_intact() const {
        const auto intact = [](auto first, auto last) {
            return std::all_of(first, last, [](unsigned char b) { return b == kGuard; });
        };
        return intact(bytes.begin(), bytes.begin() + kGuardBytes) &&
               intact(bytes.end() - kGuardBytes, bytes.end());
    }
};

// Resets every piece of plot state these tests touch, then sets the canvas up.
inline TestCanvas make_canvas(int width, int height) {
    plot_testing::reset_canvas();
    plot_testing::reset_polygon();
    plot_testing::reset_view();
    TestCanvas c;
    c.width = width;
    c.height = height;
    c.bytes.assign(c.pixel_bytes() + 2 * kGuardBytes, kGuard);
    std::fill(c.pixels(), c.pixels() + c.pixel_bytes(), 0);
    kov2D_InitializeCanvas(width, height, c.pixels());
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

}  // namespace plot_test
