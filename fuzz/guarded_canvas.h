#pragma once

// A small canvas whose buffer has guard bytes before and after it: the
// plotting component may write only the width x height x 3 bytes between
// them. The plotting state is reset to its program start first.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plot/canvas.h"
#include "plot/testing.h"

constexpr std::size_t kGuardBytes = 64;
constexpr std::uint8_t kGuardValue = 0xA5;

struct GuardedCanvas {
    std::vector<std::uint8_t> buffer;  // guard, pixels, guard
    int width = 0;
    int height = 0;
};

// Resets the plotting component and sets the canvas up over a fresh guarded
// buffer of width x height pixels (0 to 64 each).
inline void open_guarded_canvas(GuardedCanvas& g, int width, int height) {
    plot_testing::reset_canvas();
    plot_testing::reset_polygon();
    plot_testing::reset_view();
    plot_testing::reset_text();
    g.width = width;
    g.height = height;
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * height * 3;
    g.buffer.assign(kGuardBytes + pixelBytes + kGuardBytes, kGuardValue);
    kov2D_InitializeCanvas(width, height, g.buffer.data() + kGuardBytes);
}

// True while every guard byte still holds its value.
inline bool guards_intact(const GuardedCanvas& g) {
    const std::size_t after = g.buffer.size() - kGuardBytes;
    for (std::size_t i = 0; i < kGuardBytes; ++i) {
        if (g.buffer[i] != kGuardValue || g.buffer[after + i] != kGuardValue) return false;
    }
    return true;
}
