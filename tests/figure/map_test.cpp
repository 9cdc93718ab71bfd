#include "figure/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "figure/colormap.h"
#include "figure/contour.h"
#include "plot/raster.h"
#include "tests/figure/figure_grid.h"

namespace {

using kov::figure::Aspect;
using kov::figure::FigureData;
using kov::figure::FigureStyle;
using kov::figure::MapLayout;
using kov::plot::Color;
using kov::plot::Image;
using kov::plot::Rect;

using figure_test::grid;
using figure_test::Grid;
using figure_test::kWhite;
using figure_test::Picture;

const kov::figure::Lettering& type() {
    static const kov::plot::Font font{};  // no ink: text boxes are placed, nothing drawn
    static const kov::figure::Lettering lettering{nullptr, &font};
    return lettering;
}

// The colours alone: no frame, no colour bar, no title, no smoothing.
FigureStyle bare() {
    FigureStyle style;
    style.map = true;
    style.axes = false;
    style.colorbar = false;
    style.smooth = false;
    style.title.clear();
    return style;
}

struct Drawn {
    MapLayout layout;
    kov::figure::FigureDrawn drawn;
};

Drawn draw(Picture& p, const Grid& g, const FigureStyle& style) {
    const auto layout = kov::figure::LayoutMap(g.data(), style, type(), p.image);
    EXPECT_TRUE(layout.has_value());
    if (!layout) return {};
    return {*layout, kov::figure::DrawMap(p.image, type(), g.data(), style, *layout)};
}

int channel_gap(Color a, Color b) {
    int gap = 0;
    for (int shift : {0, 8, 16}) gap = std::max(gap, std::abs((a >> shift & 0xFF) - (b >> shift & 0xFF)));
    return gap;
}

// The data value a plot pixel's centre stands for, along one side.
double value_at(int pixel, int first, int last, double low, double high) {
    return low + (high - low) * (pixel - first + 0.5) / (last - first + 1);
}

TEST(Map, PixelsTakeTheColourOfTheirValue) {
    // z = x + 2 y over 0..1 x 0..1 on a coarse grid: bilinear is exact for it.
    Grid g = grid(5, 4, 0.0, 1.0, 0.0, 1.0, [](double x, double y) { return x + 2 * y; });
    g.zLow = 0.0;
    g.zHigh = 3.0;
    Picture p(300, 200);
    const Drawn d = draw(p, g, bare());
    const Rect& plot = d.layout.plot;
    ASSERT_GT(plot.right - plot.left, 100);
    ASSERT_GT(plot.bottom - plot.top, 100);
    EXPECT_EQ(d.drawn.cells, 4 * 3);
    for (double fx : {0.0, 0.1, 0.37, 0.5, 0.93, 1.0}) {
        for (double fy : {0.0, 0.25, 0.6, 1.0}) {
            const int px = plot.left + static_cast<int>(fx * (plot.right - plot.left));
            const int py = plot.top + static_cast<int>(fy * (plot.bottom - plot.top));
            const double x = value_at(px, plot.left, plot.right, 0.0, 1.0);
            const double y = value_at(py, plot.top, plot.bottom, 1.0, 0.0);  // y runs up
            const Color expected = kov::figure::MapColor(kov::figure::Colormap::viridis, (x + 2 * y) / 3.0);
            EXPECT_LE(channel_gap(p.at(px, py), expected), 2)
                << px << ", " << py << ": " << std::hex << p.at(px, py) << " " << expected;
        }
    }
    // The lowest value at the bottom left, the highest at the top right.
    EXPECT_LE(channel_gap(p.at(plot.left, plot.bottom), kov::figure::MapColor(kov::figure::Colormap::viridis, 0.0)), 2);
    EXPECT_LE(channel_gap(p.at(plot.right, plot.top), kov::figure::MapColor(kov::figure::Colormap::viridis, 1.0)), 2);
    // Nothing outside the plot.
    EXPECT_EQ(p.at(plot.left - 1, plot.top), kWhite);
    EXPECT_EQ(p.at(plot.right + 1, plot.bottom), kWhite);
}

TEST(Map, ConeContoursAreCirclesWithinAPixel) {
    // The cone over -1..1 square, drawn to scale: a level's pixels lie within
    // a pixel of its circle, and go all the way round.
    Grid g = grid(101, 101, -1.0, 1.0, -1.0, 1.0,
                  [](double x, double y) { return std::hypot(x, y); });
    g.zLow = 0.0;
    g.zHigh = 1.0;
    FigureStyle style = bare();
    style.aspect = Aspect::xy;
    const std::vector<double> levels = {0.25, 0.5, 0.75};
    style.contours = kov::figure::LabelledTicks(levels);
    Picture p(420, 380);
    const Drawn d = draw(p, g, style);
    const Rect& plot = d.layout.plot;
    const int side = plot.right - plot.left + 1;
    ASSERT_NEAR(side, plot.bottom - plot.top + 1, 1);
    const double pixelsPerUnit = side / 2.0;
    std::vector<int> onLevel(levels.size(), 0);
    int black = 0;
    for (int py = plot.top; py <= plot.bottom; ++py) {
        for (int px = plot.left; px <= plot.right; ++px) {
            if (p.at(px, py) != 0x000000) continue;  // the lines' colour, not in viridis
            ++black;
            const double x = value_at(px, plot.left, plot.right, -1.0, 1.0);
            const double y = value_at(py, plot.top, plot.bottom, 1.0, -1.0);
            double nearest = 1e9;
            std::size_t which = 0;
            for (std::size_t k = 0; k < levels.size(); ++k) {
                const double miss = std::fabs(std::hypot(x, y) - levels[k]) * pixelsPerUnit;
                if (miss < nearest) {
                    nearest = miss;
                    which = k;
                }
            }
            EXPECT_LE(nearest, 1.0) << px << ", " << py;
            ++onLevel[which];
        }
    }
    EXPECT_GT(black, 0);
    for (std::size_t k = 0; k < levels.size(); ++k) {
        // A closed line of one-pixel steps has at least 2 sqrt(2) r pixels
        // (the circle's eight-connected walk).
        const double radius = levels[k] * pixelsPerUnit;
        EXPECT_GE(onLevel[k], 2.8 * radius) << levels[k];
        EXPECT_LE(onLevel[k], 2 * M_PI * radius * 1.2) << levels[k];
    }
}

TEST(Map, CellsWithMissingCornersAndValuesOutsideTheRangeStayBlank) {
    Grid g = grid(11, 11, 0.0, 1.0, 0.0, 1.0, [](double x, double) { return x; });
    g.z[5 * 11 + 5] = std::numeric_limits<double>::quiet_NaN();  // the point (0.5, 0.5)
    g.zLow = 0.0;
    g.zHigh = 0.8;  // x above 0.8 is cut away
    Picture p(300, 300);
    const Drawn d = draw(p, g, bare());
    const Rect& plot = d.layout.plot;
    EXPECT_EQ(d.drawn.cells, 100 - 4);
    int blank = 0, coloured = 0;
    for (int py = plot.top; py <= plot.bottom; ++py) {
        for (int px = plot.left; px <= plot.right; ++px) {
            const double x = value_at(px, plot.left, plot.right, 0.0, 1.0);
            const double y = value_at(py, plot.top, plot.bottom, 1.0, 0.0);
            const bool missing = std::fabs(x - 0.5) < 0.1 && std::fabs(y - 0.5) < 0.1;
            const bool white = p.at(px, py) == kWhite;
            if (missing || x > 0.8 + 1e-9) {
                blank += white;
                EXPECT_TRUE(white) << x << ", " << y;
            } else if (std::fabs(x - 0.8) > 0.01) {
                coloured += !white;
                EXPECT_FALSE(white) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(blank, 0);
    EXPECT_GT(coloured, 0);
}

TEST(Map, AspectXyDrawsOneUnitOfXAsLongAsOneOfY) {
    for (const auto& [x1, y1] : std::vector<std::pair<double, double>>{{2.0, 1.0}, {1.0, 3.0}}) {
        Grid g = grid(3, 3, 0.0, x1, 0.0, y1, [](double x, double y) { return x * y; });
        g.zLow = 0.0;
        g.zHigh = 1.0;
        FigureStyle style;
        style.map = true;
        style.aspect = Aspect::xy;
        Picture p(640, 480);
        const Drawn d = draw(p, g, style);
        const double w = d.layout.plot.right - d.layout.plot.left + 1;
        const double h = d.layout.plot.bottom - d.layout.plot.top + 1;
        EXPECT_NEAR(w / h, x1 / y1, 2.0 / std::min(w, h)) << x1 << " by " << y1;
        // The colour bar stands beside the plot, as high as it.
        EXPECT_GT(d.layout.colorbar.left, d.layout.plot.right);
        EXPECT_EQ(d.layout.colorbar.top, d.layout.plot.top);
        EXPECT_EQ(d.layout.colorbar.bottom, d.layout.plot.bottom);
        EXPECT_LT(d.layout.colorbar.right, p.width);
    }
}

TEST(Map, LabelsNeitherOverlapNorLeaveThePicture) {
    // Many levels of a wave with labels on their lines, the axes, the colour bar.
    const Grid g = grid(121, 121, -5.0, 5.0, -5.0, 5.0,
                        [](double x, double y) { return std::sin(x) * std::cos(y); });
    FigureStyle style;
    style.map = true;
    style.title = "z = sin(x)*cos(y)";
    style.contours = kov::figure::ContourLevels(-1.0, 1.0, 12);
    style.contourLabels = true;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{640, 480}, {1920, 1080}, {200, 160}}) {
        Picture p(w, h);
        Grid scaled = g;
        scaled.zLow = -1.0;
        scaled.zHigh = 1.0;
        const Drawn d = draw(p, scaled, style);
        const std::vector<Rect>& boxes = d.drawn.labels;
        // Ticks on three sides, titles, and level labels on a picture of some size.
        if (w >= 640) {
            EXPECT_GT(boxes.size(), 25u) << w;
        }
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            EXPECT_GE(boxes[a].left, 0);
            EXPECT_GE(boxes[a].top, 0);
            EXPECT_LT(boxes[a].right, w);
            EXPECT_LT(boxes[a].bottom, h);
            for (std::size_t b = a + 1; b < boxes.size(); ++b)
                EXPECT_FALSE(kov::figure::Overlaps(boxes[a], boxes[b])) << w << ": " << a << ", " << b;
        }
    }
}

// The gap cut for a label shows the map as it is without lines: the line's
// pixels and their softened neighbours are gone, blank pixels stay blank
// (the level at the z range's top borders the values cut away).
TEST(Map, LabelGapsShowTheColoursWithoutTheLines) {
    Grid g = grid(121, 121, -5.0, 5.0, -5.0, 5.0,
                  [](double x, double y) { return std::sin(x) * std::cos(y); });
    g.zLow = -1.0;
    g.zHigh = 0.6;
    FigureStyle style = bare();
    style.smooth = true;
    style.contours = kov::figure::LabelledTicks({-0.5, 0.0, 0.6});
    style.contourLabels = true;
    Picture lined(640, 480), plain(640, 480);
    const Drawn d = draw(lined, g, style);
    FigureStyle noLines = style;
    noLines.contours = {};
    noLines.contourLabels = false;
    draw(plain, g, noLines);
    const Rect& plot = d.layout.plot;
    ASSERT_GE(d.drawn.labels.size(), 6u);
    int blank = 0;
    for (const Rect& label : d.drawn.labels) {
        const Rect gap = kov::figure::Widened(label, d.layout.textSize);
        for (int py = std::max(gap.top, plot.top); py <= std::min(gap.bottom, plot.bottom); ++py) {
            for (int px = std::max(gap.left, plot.left); px <= std::min(gap.right, plot.right);
                 ++px) {
                ASSERT_EQ(lined.at(px, py), plain.at(px, py)) << px << ", " << py;
                blank += plain.at(px, py) == kWhite;
            }
        }
    }
    EXPECT_GT(blank, 0) << "no gap meets the values cut away";
    // Outside the gaps the lines are drawn.
    EXPECT_NE(lined.pixels, plain.pixels);
}

TEST(Map, NothingForDataThatCannotBeDrawn) {
    Grid g = grid(2, 2, 0.0, 1.0, 0.0, 1.0, [](double x, double) { return x; });
    Picture p(300, 200);
    g.zHigh = g.zLow;
    EXPECT_FALSE(kov::figure::LayoutMap(g.data(), FigureStyle{}, type(), p.image).has_value());
    g.zHigh = 1.0;
    g.xs = {0.0};
    g.z = {0.0, 1.0};
    EXPECT_FALSE(kov::figure::LayoutMap(g.data(), FigureStyle{}, type(), p.image).has_value());
}

}  // namespace
