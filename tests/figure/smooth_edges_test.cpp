// SmoothEdges against a plain statement of its rule: the pass, pixel by
// pixel with scalar arithmetic, must leave every byte of the buffer as the
// fast pass does, on noise, on flat pictures with sharp shapes, on figures,
// in narrow clips and in pictures stored bottom-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "figure/figure.h"
#include "plot/image.h"
#include "plot/raster.h"
#include "tests/figure/figure_grid.h"

namespace {

using figure_test::Grid;
using figure_test::grid;
using kov::figure::FigureStyle;
using kov::plot::Image;
using kov::plot::RowOrder;

constexpr int kEdgeSearch = 16;        // pixels searched along an edge each way
constexpr double kSubpixelShare = 0.5;  // of the blend a lone pixel's contrast may add

// Luma 0..255 of an RGB pixel, weighted as the eye weighs the channels.
unsigned char luma(const unsigned char* p) {
    return static_cast<unsigned char>((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8);
}

// The edge pass one pixel at a time, as the rule reads.
void reference_smooth(Image& image, int threshold) {
    const kov::plot::Rect clip = image.clip;
    if (clip.right - clip.left < 2 || clip.bottom - clip.top < 2) return;
    const int width = clip.right - clip.left + 1;
    const int height = clip.bottom - clip.top + 1;
    // The clip's luma as it was; colours are read from three rows kept as
    // they were (above, this one, below), so each pixel blends originals.
    std::vector<unsigned char> lumas(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row =
            image.pixels.data() + kov::plot::pixel_offset(image, clip.left, clip.top + y);
        for (int x = 0; x < width; ++x) lumas[static_cast<std::size_t>(y) * width + x] = luma(row + 3 * x);
    }
    const auto L = [&](int x, int y) {
        return static_cast<int>(lumas[static_cast<std::size_t>(y) * width + x]);
    };
    std::vector<unsigned char> rows(static_cast<std::size_t>(width) * 3 * 3);
    unsigned char* above = rows.data();
    unsigned char* here = above + width * 3;
    unsigned char* below = here + width * 3;
    const auto load = [&](unsigned char* row, int y) {
        const unsigned char* from =
            image.pixels.data() + kov::plot::pixel_offset(image, clip.left, clip.top + y);
        std::copy(from, from + width * 3, row);
    };
    load(here, 0);
    load(below, 1);
    std::vector<unsigned char> ranges(static_cast<std::size_t>(width));
    for (int y = 1; y < height - 1; ++y) {
        std::swap(above, here);
        std::swap(here, below);
        load(below, y + 1);
        unsigned char* out =
            image.pixels.data() + kov::plot::pixel_offset(image, clip.left, clip.top + y);
        const unsigned char* up = lumas.data() + static_cast<std::size_t>(y - 1) * width;
        const unsigned char* mid = up + width;
        const unsigned char* down = mid + width;
        // The row's luma range among each pixel and its four neighbours, in
        // one pass the compiler can run several pixels at a time: most
        // pixels lie in smooth shading or the background and stop here.
        for (int x = 1; x < width - 1; ++x) {
            const unsigned char high = std::max(std::max(std::max(mid[x], up[x]),
                                                         std::max(down[x], mid[x - 1])),
                                                mid[x + 1]);
            const unsigned char low = std::min(std::min(std::min(mid[x], up[x]),
                                                        std::min(down[x], mid[x - 1])),
                                               mid[x + 1]);
            ranges[x] = static_cast<unsigned char>(high - low);
        }
        for (int x = 1; x < width - 1; ++x) {
            if (ranges[x] <= threshold) continue;
            const int range = ranges[x];
            const int m = mid[x], n = up[x], so = down[x], w = mid[x - 1], e = mid[x + 1];
            const int nw = up[x - 1], ne = up[x + 1], sw = down[x - 1], se = down[x + 1];
            // Along rows (a horizontal edge) when the luma changes more
            // across the rows than across the columns.
            const int acrossRows =
                std::abs(nw - 2 * w + sw) + 2 * std::abs(n - 2 * m + so) + std::abs(ne - 2 * e + se);
            const int acrossColumns =
                std::abs(nw - 2 * n + ne) + 2 * std::abs(w - 2 * m + e) + std::abs(sw - 2 * so + se);
            const bool horizontal = acrossRows >= acrossColumns;
            // The pixel blends toward its steeper neighbour across the edge.
            const int before = horizontal ? n : w, after = horizontal ? so : e;
            const bool toBefore = std::abs(before - m) >= std::abs(after - m);
            const int other = toBefore ? before : after;
            const int step = toBefore ? -1 : 1;
            const double average = 0.5 * (m + other);
            const double gradient = 0.25 * std::abs(other - m);
            // The edge's run each way: until the pair of pixels across it
            // averages unlike this pair (by a quarter of its contrast).
            const auto pair = [&](int k) {
                return horizontal ? 0.5 * (L(x + k, y) + L(x + k, y + step))
                                  : 0.5 * (L(x + step, y + k) + L(x, y + k));
            };
            const int span = horizontal ? width : height;
            const int at = horizontal ? x : y;
            // The other coordinate of the pair must stay inside the clip.
            const int across = horizontal ? y + step : x + step;
            const int acrossSpan = horizontal ? height : width;
            if (across < 0 || across >= acrossSpan) continue;
            int back = 1, ahead = 1;
            double endBack = 0, endAhead = 0;
            while (back < kEdgeSearch && at - back >= 0) {
                endBack = pair(-back) - average;
                if (std::fabs(endBack) >= gradient) break;
                ++back;
            }
            while (ahead < kEdgeSearch && at + ahead < span) {
                endAhead = pair(ahead) - average;
                if (std::fabs(endAhead) >= gradient) break;
                ++ahead;
            }
            // The coverage of the pixel by the surface beyond the edge: a
            // straight edge from one end of the run to the other crosses
            // the pixel's column at this share of a pixel.
            const bool backCloser = back < ahead;
            const double closest = backCloser ? back : ahead;
            const double endLuma = backCloser ? endBack : endAhead;
            double blend = 0.5 - closest / (back + ahead);
            if ((endLuma < 0) == (m < average)) blend = 0.0;
            // A pixel unlike all its neighbours (a lone step, a thin line)
            // takes part of their mean.
            const double mean = (2.0 * (n + so + w + e) + nw + ne + sw + se) / 12.0;
            const double lone = std::clamp(std::fabs(mean - m) / range, 0.0, 1.0);
            const double smooth = (-2.0 * lone + 3.0) * lone * lone;
            blend = std::max(blend, smooth * smooth * kSubpixelShare);
            if (blend <= 0.0) continue;
            const unsigned char* from = here + 3 * x;
            const unsigned char* to = horizontal ? (toBefore ? above : below) + 3 * x
                                                 : here + 3 * (x + step);
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = static_cast<unsigned char>(
                    std::lround(from[c] + blend * (to[c] - from[c])));
        }
    }
}


// A buffer with its image: the clip inset from the picture's sides.
struct Buffer {
    std::vector<unsigned char> pixels;
    Image image;
    Buffer(int width, int height, RowOrder order) : pixels(std::size_t(width) * height * 3) {
        kov::plot::make_image(pixels, width, height, order, image);
    }
    Buffer(const Buffer& other) : pixels(other.pixels), image(other.image) {
        image.pixels = pixels;
    }
};

// Runs both passes on copies of the buffer and expects equal bytes; whether
// the pass changed the picture at all.
bool expect_same(const Buffer& original, int threshold) {
    Buffer fast = original, plain = original;
    kov::figure::SmoothEdges(fast.image, threshold);
    reference_smooth(plain.image, threshold);
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < fast.pixels.size(); ++i) {
        if (fast.pixels[i] == plain.pixels[i]) continue;
        if (differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at byte " << first << " of " << fast.pixels.size();
    return fast.pixels != original.pixels;
}

// Random bytes: every pixel an edge, every luma value met.
void fill_noise(Buffer& b, std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    for (unsigned char& v : b.pixels) v = static_cast<unsigned char>(byte(random));
}

// A flat ground with rectangles and lone pixels of a few colours: long
// runs of equal pixels broken by sharp edges.
void fill_shapes(Buffer& b, std::mt19937& random) {
    const unsigned char palette[][3] = {
        {255, 255, 255}, {0, 0, 0}, {200, 30, 30}, {40, 90, 220}, {128, 128, 128}, {250, 250, 240}};
    const int width = b.image.width, height = b.image.height;
    const auto paint = [&](int x, int y, const unsigned char* c) {
        std::copy(c, c + 3, b.pixels.begin() + kov::plot::pixel_offset(b.image, x, y));
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) paint(x, y, palette[0]);
    std::uniform_int_distribution<int> colour(1, 5), across(0, width - 1), down(0, height - 1);
    for (int k = 0; k < 12; ++k) {
        int x0 = across(random), x1 = across(random), y0 = down(random), y1 = down(random);
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        const unsigned char* c = palette[colour(random)];
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) paint(x, y, c);
    }
    for (int k = 0; k < width * height / 50; ++k) paint(across(random), down(random), palette[colour(random)]);
}

TEST(SmoothEdges, EqualsThePlainRuleOnRandomPictures) {
    std::mt19937 random(20261215);
    struct Size {
        int width, height;
    };
    // Widths around the 16-pixel steps of the vector code, and the smallest clips.
    const Size sizes[] = {{3, 3}, {4, 7}, {15, 5}, {16, 16}, {17, 9}, {18, 4}, {31, 6},
                          {33, 12}, {47, 20}, {64, 3}, {130, 40}, {201, 77}};
    for (const RowOrder order : {RowOrder::topDown, RowOrder::bottomUp}) {
        for (const Size& s : sizes) {
            for (const bool noise : {true, false}) {
                SCOPED_TRACE(testing::Message() << s.width << " x " << s.height
                                                << (noise ? " noise" : " shapes")
                                                << (order == RowOrder::topDown ? "" : " bottom-up"));
                Buffer b(s.width, s.height, order);
                if (noise) fill_noise(b, random);
                else fill_shapes(b, random);
                for (const int threshold : {32, 100, 255}) expect_same(b, threshold);
                EXPECT_TRUE(expect_same(b, 0));
            }
        }
    }
}

// Narrow clips inside a larger picture: the pass reads and writes only the
// clip, at any column offset, down to three pixels wide or high.
TEST(SmoothEdges, EqualsThePlainRuleWithinNarrowClips) {
    std::mt19937 random(1215);
    for (const RowOrder order : {RowOrder::topDown, RowOrder::bottomUp}) {
        Buffer noise(90, 60, order), shapes(90, 60, order);
        fill_noise(noise, random);
        fill_shapes(shapes, random);
        const kov::plot::Rect clips[] = {{0, 0, 2, 59},  {5, 7, 7, 50},   {1, 1, 88, 3},
                                         {3, 2, 19, 40}, {7, 0, 40, 59},  {10, 20, 26, 22},
                                         {0, 0, 89, 59}, {80, 10, 89, 12}, {2, 2, 3, 30}};
        for (const kov::plot::Rect& clip : clips) {
            SCOPED_TRACE(testing::Message() << "clip " << clip.left << "," << clip.top << " .. "
                                            << clip.right << "," << clip.bottom);
            for (Buffer* b : {&noise, &shapes}) {
                b->image.clip = clip;
                expect_same(*b, 32);
                expect_same(*b, 0);
            }
        }
    }
}

// Figures as surfplot draws them before the pass: surfaces, boxes, grid
// lines and the colour bar, seen from several sides.
TEST(SmoothEdges, EqualsThePlainRuleOnFigures) {
    static const kov::plot::Font font{};
    const Grid wave = grid(41, -5, 5, -5, 5, [](double x, double y) { return std::sin(x) * std::cos(y); });
    const Grid peak = grid(31, -1, 1, -1, 1, [](double x, double y) { return 1 / (0.05 + x * x + y * y); });
    struct Case {
        const Grid* g;
        double azimuth, elevation;
        bool mesh;
        int width, height;
    };
    const Case cases[] = {{&wave, 240, 30, false, 481, 359}, {&wave, 30, 70, true, 400, 300},
                          {&peak, 120, 20, false, 333, 250}, {&peak, 315, 89, true, 200, 201}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.azimuth << ", " << c.elevation);
        FigureStyle style;
        style.smooth = false;
        style.azimuth = c.azimuth;
        style.elevation = c.elevation;
        style.mesh = c.mesh;
        Buffer b(c.width, c.height, RowOrder::topDown);
        kov::plot::clear(b.image, figure_test::kWhite);
        const auto layout = kov::figure::LayoutFigure(c.g->data(), style, b.image);
        ASSERT_TRUE(layout.has_value());
        kov::figure::DrawFigure(b.image, font, c.g->data(), style, *layout);
        EXPECT_TRUE(expect_same(b, kov::figure::kEdgeContrast));
    }
}

}  // namespace
