#pragma once

// A white picture in memory for the figure layer's tests to draw into.

#include <cstddef>
#include <vector>

#include "plot/image.h"
#include "plot/raster.h"

namespace figure_test {

struct Picture {
    int width, height;
    std::vector<unsigned char> pixels;
    kov::plot::Image image;
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 3) {
        kov::plot::make_image(pixels, w, h, kov::plot::RowOrder::topDown, image);
        kov::plot::clear(image, 0xFFFFFF);
    }
    kov::plot::Color at(int x, int y) const { return kov::plot::color_at(image, x, y); }
};

}  // namespace figure_test
