#include "figure/figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "plot/raster.h"

namespace {

using kov::figure::Aspect;
using kov::figure::FigureData;
using kov::figure::FigureStyle;
using kov::plot::Color;
using kov::plot::Image;

constexpr Color kWhite = 0xFFFFFF;

struct Grid {
    std::vector<double> xs, ys, z;
    double zLow = 0, zHigh = 0;
    FigureData data() const { return {xs, ys, z, zLow, zHigh}; }
};

// f over [x0, x1] x [y0, y1] on n x n points, the box's z range the values' range.
Grid grid(int n, double x0, double x1, double y0, double y1,
          const std::function<double(double, double)>& f) {
    Grid g;
    for (int i = 0; i < n; ++i) g.xs.push_back(x0 + (x1 - x0) * i / (n - 1));
    for (int j = 0; j < n; ++j) g.ys.push_back(y0 + (y1 - y0) * j / (n - 1));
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

// The surface alone: no box, no colour bar, no title, no smoothing.
FigureStyle bare() {
    FigureStyle style;
    style.axes = false;
    style.colorbar = false;
    style.smooth = false;
    style.title.clear();
    return style;
}

kov::figure::FigureDrawn draw(Picture& p, const Grid& g, const FigureStyle& style) {
    static const kov::plot::Font font{};  // no ink: text boxes are placed, nothing drawn
    const auto layout = kov::figure::LayoutFigure(g.data(), style, p.image);
    EXPECT_TRUE(layout.has_value());
    if (!layout) return {};
    return kov::figure::DrawFigure(p.image, font, g.data(), style, *layout);
}

// Pixels that differ between two pictures of one size.
int differing(const Picture& a, const Picture& b) {
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) count += a.at(x, y) != b.at(x, y);
    return count;
}

double mean_red(const Picture& p) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const Color c = p.at(x, y);
            if (c == kWhite) continue;
            sum += (c >> 16) & 0xFF;
            ++count;
        }
    }
    return count ? sum / count : -1;
}

double wave(double x, double y) { return std::sin(x) * std::cos(y); }

// Scaling z together with its range, or the grid's coordinates, changes no
// pixel of the surface: the light and the geometry are taken in the box.
TEST(DrawFigure, ScalingTheUnitsLeavesTheSurfaceAlone) {
    const Grid base = grid(61, -5, 5, -5, 5, wave);
    Picture reference(480, 360);
    draw(reference, base, bare());
    const double scales[] = {1000.0, 0.001, 1e-300 / 5, 1e200};
    for (double s : scales) {
        SCOPED_TRACE(s);
        Grid scaledZ = grid(61, -5, 5, -5, 5, [s](double x, double y) { return s * wave(x, y); });
        Picture pz(480, 360);
        draw(pz, scaledZ, bare());
        // Rounding of the scaled values may move an edge pixel, no more.
        EXPECT_LE(differing(reference, pz), 480 * 360 / 1000);
        EXPECT_NEAR(mean_red(pz), mean_red(reference), 0.5);

        Grid scaledXY = base;
        for (double& x : scaledXY.xs) x *= s;
        for (double& y : scaledXY.ys) y *= s;
        Picture pxy(480, 360);
        draw(pxy, scaledXY, bare());
        EXPECT_LE(differing(reference, pxy), 480 * 360 / 1000);
    }
}

// The light falls on the surface: the wave's slopes differ in brightness, and
// without shading the colours are the map's alone.
TEST(DrawFigure, ShadingVariesWithTheSlopeAndCanBeLeftOut) {
    const Grid g = grid(61, -5, 5, -5, 5, wave);
    Picture lit(480, 360), flat(480, 360);
    draw(lit, g, bare());
    FigureStyle style = bare();
    style.shading = false;
    draw(flat, g, style);
    EXPECT_LT(mean_red(lit), mean_red(flat));
    // Without light every surface pixel is one of the map's colours.
    std::set<Color> map;
    for (int k = 0; k <= 1 << 20; ++k)
        map.insert(kov::figure::MapColor(kov::figure::Colormap::viridis, k / double(1 << 20)));
    int off = 0;
    for (int y = 0; y < 360; ++y) {
        for (int x = 0; x < 480; ++x) {
            const Color c = flat.at(x, y);
            off += c != kWhite && map.count(c) == 0;
        }
    }
    EXPECT_EQ(off, 0);
}

// A plane over a range 1e-300 wide and one 1e200 wide is drawn lit, not
// black and not left out.
TEST(DrawFigure, ExtremeRangesDrawAnOrdinaryPlane) {
    for (double width : {1e-300, 1e200}) {
        const Grid g = grid(11, 0, width, 0, width, [](double x, double y) { return x + y; });
        Picture p(320, 240);
        const auto drawn = draw(p, g, bare());
        EXPECT_EQ(drawn.cells, 100);
        EXPECT_GT(mean_red(p), 40);
    }
}

// A pole cut by the z range: without it the surface is a flat sheet with a
// spike, with it the surface fills the box's height, and nothing lies above
// the top plane's colour.
TEST(DrawFigure, ZRangeCutsAPole) {
    Grid pole = grid(81, -2, 2, -2, 2, [](double x, double y) { return 1 / (x * x + y * y); });
    const auto share_above = [](const Picture& p, double level) {
        int above = 0, all = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const Color c = p.at(x, y);
                if (c == kWhite) continue;
                ++all;
                above += ((c >> 8) & 0xFF) > level;  // viridis's green grows with height
            }
        }
        return static_cast<double>(above) / all;
    };
    FigureStyle style = bare();
    style.shading = false;
    Picture whole(400, 300);
    draw(whole, pole, style);
    pole.zLow = 0;
    pole.zHigh = 1;
    Picture cut(400, 300);
    const auto drawn = draw(cut, pole, style);
    // Cells wholly above the top plane are left out; every other is drawn.
    long long reaching = 0;
    for (int i = 0; i < 80; ++i)
        for (int j = 0; j < 80; ++j)
            reaching += std::min({pole.z[i * 81 + j], pole.z[i * 81 + j + 1],
                                  pole.z[(i + 1) * 81 + j], pole.z[(i + 1) * 81 + j + 1]}) <= 1;
    EXPECT_EQ(drawn.cells, reaching);
    EXPECT_LT(reaching, 80 * 80);
    // Cut at 1, most of the surface is above the map's middle; whole, almost none.
    EXPECT_GT(share_above(cut, 144), 0.3);
    EXPECT_LT(share_above(whole, 144), 0.05);
    // A z range wholly below the values leaves every cell out.
    pole.zLow = -2;
    pole.zHigh = -1;
    Picture none(400, 300);
    EXPECT_EQ(draw(none, pole, style).cells, 0);
}

// A hemisphere seen from straight above in true proportion is a circle.
TEST(DrawFigure, EqualAspectDrawsAHemisphereAsACircle) {
    const Grid g = grid(201, -1, 1, -3, 3, [](double x, double y) {
        const double r = 1 - x * x - y * y;
        return r >= 0 ? std::sqrt(r) : std::numeric_limits<double>::quiet_NaN();
    });
    Grid dome = g;
    dome.zLow = 0;
    dome.zHigh = 1;
    FigureStyle style = bare();
    style.aspect = Aspect::equal;
    style.elevation = 90;
    style.azimuth = 270;
    Picture p(500, 500);
    draw(p, dome, style);
    int left = p.width, right = -1, top = p.height, bottom = -1;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (p.at(x, y) == kWhite) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_GT(right - left, 50);
    // The rim is a circle: as wide as high within a pixel (cells leave the
    // rim up to a grid step short on either axis alike).
    EXPECT_NEAR(right - left, bottom - top, 1);
    // Without equal aspect the same surface is drawn in a box of equal x and
    // y sides, so it comes out three times as long one way as the other.
    style.aspect = Aspect::automatic;
    Picture stretched(500, 500);
    draw(stretched, dome, style);
    EXPECT_GT(differing(p, stretched), 1000);
}

// No two text boxes of a full figure overlap, at any picture size.
TEST(DrawFigure, LabelsNeverOverlap) {
    const Grid grids[] = {
        grid(41, -5, 5, -5, 5, wave),
        grid(41, 0, 0.1, 0, 0.1,
             [](double x, double y) {
                 return 300 + 50 * std::exp(-((x - .05) * (x - .05) + (y - .05) * (y - .05)) / .0005);
             }),
        grid(41, 0, 1e-300, -1e200, 1e200, [](double x, double) { return x; }),
    };
    const int sizes[][2] = {{160, 120}, {640, 480}, {1920, 1080}, {300, 900}};
    for (const Grid& g : grids) {
        for (const auto& size : sizes) {
            for (double azimuth : {30.0, 135.0, 240.0, 300.0}) {
                Picture p(size[0], size[1]);
                FigureStyle style;
                style.title = "z = a title long enough to need cutting at narrow widths";
                style.azimuth = azimuth;
                const auto layout = kov::figure::LayoutFigure(g.data(), style, p.image);
                if (!layout) continue;
                static const kov::plot::Font font{};
                const auto drawn = kov::figure::DrawFigure(p.image, font, g.data(), style, *layout);
                EXPECT_GE(drawn.labels.size(), 4u);
                for (std::size_t a = 0; a < drawn.labels.size(); ++a) {
                    const auto& r = drawn.labels[a];
                    EXPECT_GE(r.left, 0);
                    EXPECT_LT(r.right, size[0]);
                    for (std::size_t b = a + 1; b < drawn.labels.size(); ++b) {
                        const auto& s = drawn.labels[b];
                        EXPECT_FALSE(r.left <= s.right && s.left <= r.right &&
                                     r.top <= s.bottom && s.top <= r.bottom)
                            << size[0] << "x" << size[1] << " az " << azimuth << ": " << a
                            << " and " << b;
                    }
                }
            }
        }
    }
}

// The colour bar runs from the map's bottom colour to its top one, monotone.
TEST(DrawFigure, ColourBarRunsThroughTheMap) {
    const Grid g = grid(21, -5, 5, -5, 5, wave);
    FigureStyle style;
    style.colormap = kov::figure::Colormap::gray;
    Picture p(640, 480);
    const auto layout = kov::figure::LayoutFigure(g.data(), style, p.image);
    ASSERT_TRUE(layout);
    static const kov::plot::Font font{};
    kov::figure::DrawFigure(p.image, font, g.data(), style, *layout);
    const auto bar = layout->colorbar;
    ASSERT_GT(bar.bottom - bar.top, 100);
    const int x = (bar.left + bar.right) / 2;
    EXPECT_GE(p.at(x, bar.top + 1) & 0xFF, 0xFD);
    EXPECT_LE(p.at(x, bar.bottom - 1) & 0xFF, 2);
    for (int y = bar.top + 2; y < bar.bottom - 1; ++y)
        EXPECT_GE(p.at(x, y - 1) & 0xFF, p.at(x, y) & 0xFF) << y;
}

// Smoothed, the silhouette's pixels blend the surface with the background:
// beside white there are colours found neither in the unsmoothed picture nor
// white, each between its unsmoothed colour and white channel by channel;
// away from edges the picture is unchanged.
TEST(DrawFigure, SmoothedEdgesBlendWithTheBackground) {
    const Grid g = grid(61, -5, 5, -5, 5, wave);
    Picture sharp(480, 360), smooth(480, 360);
    draw(sharp, g, bare());
    FigureStyle style = bare();
    style.smooth = true;
    draw(smooth, g, style);
    int blended = 0, changed = 0, inside = 0;
    for (int y = 1; y < 359; ++y) {
        for (int x = 1; x < 479; ++x) {
            const Color a = sharp.at(x, y), b = smooth.at(x, y);
            const bool besideWhite = sharp.at(x - 1, y) == kWhite || sharp.at(x + 1, y) == kWhite ||
                                     sharp.at(x, y - 1) == kWhite || sharp.at(x, y + 1) == kWhite;
            if (a == b) continue;
            ++changed;
            if (!besideWhite && a != kWhite) {
                ++inside;
                continue;
            }
            if (a == kWhite) continue;
            bool between = true;
            for (int shift : {16, 8, 0}) {
                const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
                between = between && cb >= ca && cb <= 0xFF;
            }
            blended += between;
        }
    }
    EXPECT_GT(blended, 300);  // the silhouette is several hundred pixels long
    // Within the surface only its sharpest folds are touched.
    EXPECT_LT(inside, changed / 4);
    // Smoothing a flat picture changes nothing.
    Picture flat(64, 48);
    kov::figure::SmoothEdges(flat.image, 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(flat.at(x, y), kWhite);
}

// The smoothing rule pixel by pixel, from a copy of the picture as it was:
// each pixel strictly inside the clip whose channels differ from their four
// neighbours' mean by more than the threshold in sum (in quarters: 4 x the
// pixel less the neighbours' sum) becomes half its own colour and half the mean.
void smooth_by_the_rule(Picture& p, const kov::plot::Rect& clip, int threshold) {
    const std::vector<unsigned char> before = p.pixels;
    const auto at = [&](int x, int y, int c) {
        return static_cast<int>(before[(static_cast<std::size_t>(y) * p.width + x) * 3 + c]);
    };
    for (int y = clip.top + 1; y < clip.bottom; ++y) {
        for (int x = clip.left + 1; x < clip.right; ++x) {
            int sums[3], difference = 0;
            for (int c = 0; c < 3; ++c) {
                sums[c] = at(x - 1, y, c) + at(x + 1, y, c) + at(x, y - 1, c) + at(x, y + 1, c);
                difference += std::abs(4 * at(x, y, c) - sums[c]);
            }
            if (difference <= 4 * threshold) continue;
            for (int c = 0; c < 3; ++c) {
                p.pixels[(static_cast<std::size_t>(y) * p.width + x) * 3 + c] =
                    static_cast<unsigned char>((4 * at(x, y, c) + sums[c] + 4) / 8);
            }
        }
    }
}

// SmoothEdges keeps the rule on noise at thresholds from none to more than
// any pixel reaches, on a figure, within a clip narrower than the picture,
// and on clips two and three pixels across.
TEST(SmoothEdges, KeepsTheRuleWithinTheClip) {
    struct Case {
        int width, height;
        kov::plot::Rect clip;  // left, top, right, bottom
        int threshold;
        bool figure;  // else noise
    };
    const Case cases[] = {{97, 61, {0, 0, 96, 60}, 0, false},
                          {97, 61, {0, 0, 96, 60}, 48, false},
                          {97, 61, {0, 0, 96, 60}, 400, false},
                          {97, 61, {0, 0, 96, 60}, 800, false},
                          {97, 61, {13, 7, 70, 50}, 48, false},
                          {40, 30, {5, 5, 7, 20}, 10, false},
                          {40, 30, {5, 5, 6, 20}, 10, false},
                          {480, 360, {0, 0, 479, 359}, kov::figure::kSmoothThreshold, true},
                          {480, 360, {100, 80, 300, 250}, kov::figure::kSmoothThreshold, true}};
    const Grid g = grid(41, -5, 5, -5, 5, wave);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", threshold "
                                        << c.threshold << (c.figure ? ", figure" : ", noise"));
        Picture smoothed(c.width, c.height);
        if (c.figure) {
            draw(smoothed, g, bare());
        } else {
            unsigned state = 12345;
            for (unsigned char& b : smoothed.pixels) {
                state = state * 1103515245 + 12345;
                b = static_cast<unsigned char>(state >> 16);
            }
        }
        const std::vector<unsigned char> before = smoothed.pixels;
        Picture expected = smoothed;
        expected.image.pixels = expected.pixels;
        smooth_by_the_rule(expected, c.clip, c.threshold);
        smoothed.image.clip = c.clip;
        kov::figure::SmoothEdges(smoothed.image, c.threshold);
        EXPECT_TRUE(smoothed.pixels == expected.pixels);
        // The rule changes pixels in every case but the one whose threshold
        // no pixel passes (a distance is at most 3 x 1020 quarters) and the
        // clip two pixels across, which has no pixel inside.
        const bool inside = c.clip.right - c.clip.left >= 2;
        EXPECT_EQ(expected.pixels != before, inside && 4 * c.threshold < 3060);
    }
}

// The figure smooths only the rectangle its box spans: without type or
// colour bar drawn after the pass, its picture is the unsmoothed one smoothed
// all over, for views from any side, cut surfaces, meshes and boxes reaching
// the picture's edges.
TEST(DrawFigure, SmoothingTheBoxAloneEqualsSmoothingThePicture) {
    struct Case {
        double azimuth, elevation;
        Aspect aspect;
        bool mesh;
        int width, height;
        double zLow, zHigh;  // the box's z range over the wave's -1 .. 1
    };
    const Case cases[] = {{240, 30, Aspect::automatic, false, 480, 360, -1, 1},
                          {30, 70, Aspect::automatic, true, 400, 300, -1, 1},
                          {120, -20, Aspect::equal, false, 360, 480, -0.5, 0.5},
                          {0, 0, Aspect::xy, false, 320, 120, -1, 1},
                          {315, 89, Aspect::automatic, true, 200, 200, -1, 1}};
    const Grid g = grid(41, -5, 5, -5, 5, wave);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.azimuth << ", " << c.elevation << " at " << c.width
                                        << " x " << c.height);
        Grid cut = g;
        cut.zLow = c.zLow;
        cut.zHigh = c.zHigh;
        FigureStyle style = bare();
        style.azimuth = c.azimuth;
        style.elevation = c.elevation;
        style.aspect = c.aspect;
        style.mesh = c.mesh;
        Picture whole(c.width, c.height), figure(c.width, c.height);
        draw(whole, cut, style);
        kov::figure::SmoothEdges(whole.image, kov::figure::kSmoothThreshold);
        style.smooth = true;
        draw(figure, cut, style);
        EXPECT_EQ(differing(whole, figure), 0);
        // The pass had edges to smooth: the smoothed picture is not the sharp one.
        Picture sharp(c.width, c.height);
        style.smooth = false;
        draw(sharp, cut, style);
        EXPECT_GT(differing(sharp, figure), 0);
    }
}

// --mesh draws dark grid lines over the surface, at most 50 along each axis
// however fine the grid.
TEST(DrawFigure, MeshLinesLieOverTheSurface) {
    const auto dark = [](const Picture& p) {
        long count = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) count += p.at(x, y) == 0x202020;
        return count;
    };
    FigureStyle style = bare();
    style.shading = false;
    const Grid coarse = grid(11, -5, 5, -5, 5, wave);
    const Grid fine = grid(401, -5, 5, -5, 5, wave);
    Picture plain(480, 360), meshed(480, 360), fineMesh(480, 360);
    draw(plain, coarse, style);
    style.mesh = true;
    draw(meshed, coarse, style);
    draw(fineMesh, fine, style);
    EXPECT_EQ(dark(plain), 0);
    EXPECT_GT(dark(meshed), 2000);
    // 400 cells a side drawn with every eighth line: no more ink than 50 lines would give.
    EXPECT_GT(dark(fineMesh), 2000);
    EXPECT_LT(dark(fineMesh), 6 * dark(meshed));
}

TEST(PaintOrder, FarthestCellFirstNearestLast) {
    const std::vector<double> values{0, 1, 2, 3, 4, 5};
    EXPECT_EQ(kov::figure::PaintOrder(values, 10), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(kov::figure::PaintOrder(values, -10), (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(kov::figure::PaintOrder(values, 2.2), (std::vector<int>{4, 0, 3, 1, 2}));
}

TEST(Normalised, HoldsAcrossRangesWiderThanTheLargestDouble) {
    const double big = std::numeric_limits<double>::max();
    EXPECT_EQ(kov::figure::Normalised(0, -big, big), 0.5);
    EXPECT_EQ(kov::figure::Normalised(big, -big, big), 1.0);
    EXPECT_EQ(kov::figure::Normalised(3e-301, 0, 1e-300), 0.3);
}

}  // namespace
