#pragma once

// Surfaces and pictures for the figure tests.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "figure/figure.h"
#include "plot/raster.h"

namespace figure_test {

using kov::figure::FigureData;
using kov::plot::Color;
using kov::plot::Image;

constexpr Color kWhite = 0xFFFFFF;

struct Grid {
    std::vector<double> xs, ys, z;
    double zLow = 0, zHigh = 0;
    FigureData data() const { return {xs, ys, z, zLow, zHigh}; }
};

// f over [x0, x1] x [y0, y1] on nx x ny points, the box's z range the values' range.
inline Grid grid(int nx, int ny, double x0, double x1, double y0, double y1,
                 const std::function<double(double, double)>& f) {
    Grid g;
    for (int i = 0; i < nx; ++i) g.xs.push_back(x0 + (x1 - x0) * i / (nx - 1));
    for (int j = 0; j < ny; ++j) g.ys.push_back(y0 + (y1 - y0) * j / (ny - 1));
    g.zLow = INFINITY;
    g.zHigh = -INFINITY;
    for (double x : g.xs) {
        for (double y : g.ys) {
            const double v = f(x, y);
            g.z.push_back(v);
            if (std::isfinite(v)) {
                g.zLow = std::min(g.zLow, v);
                g.zHigh = std::max(g.zHigh, v);
            }
        }
    }
    return g;
}

// The same on n x n points.
inline Grid grid(int n, double x0, double x1, double y0, double y1,
                 const std::function<double(double, double)>& f) {
    return grid(n, n, x0, x1, y0, y1, f);
}

struct Picture {
    int width, height;
    std::vector<unsigned char> pixels;
    Image image;
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 3) {
        kov::plot::make_image(pixels, w, h, kov::plot::RowOrder::topDown, image);
        kov::plot::clear(image, kWhite);
    }
    Color at(int x, int y) const { return kov::plot::color_at(image, x, y); }
};

}  // namespace figure_test
