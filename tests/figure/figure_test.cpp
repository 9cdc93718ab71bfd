#include "figure/figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "figure/contour.h"
#include "plot/raster.h"
#include "tests/figure/figure_grid.h"

namespace {

using kov::figure::Aspect;
using kov::figure::FigureData;
using kov::figure::FigureStyle;
using kov::plot::Color;
using kov::plot::Image;

using figure_test::grid;
using figure_test::Grid;
using figure_test::kWhite;
using figure_test::Picture;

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

// Luma 0..255 as the smoothing weighs the channels.
int luma_of(Color c) {
    return (77 * static_cast<int>((c >> 16) & 0xFF) + 150 * static_cast<int>((c >> 8) & 0xFF) +
            29 * static_cast<int>(c & 0xFF) + 128) >>
           8;
}

// Smoothed, the silhouette's pixels blend the surface with the background:
// beside white there are colours found neither in the unsmoothed picture nor
// white, each between its unsmoothed colour and white channel by channel;
// a pixel whose luma differs from its four neighbours' by no more than the
// threshold (smooth shading) is unchanged.
TEST(DrawFigure, SmoothedEdgesBlendWithTheBackground) {
    const Grid g = grid(61, -5, 5, -5, 5, wave);
    Picture sharp(480, 360), smooth(480, 360);
    draw(sharp, g, bare());
    FigureStyle style = bare();
    style.smooth = true;
    draw(smooth, g, style);
    int blended = 0, flatChanged = 0, flat = 0;
    for (int y = 1; y < 359; ++y) {
        for (int x = 1; x < 479; ++x) {
            const Color a = sharp.at(x, y), b = smooth.at(x, y);
            const int m = luma_of(a);
            int high = m, low = m;
            for (const Color n : {sharp.at(x - 1, y), sharp.at(x + 1, y), sharp.at(x, y - 1),
                                  sharp.at(x, y + 1)}) {
                high = std::max(high, luma_of(n));
                low = std::min(low, luma_of(n));
            }
            if (high - low <= 32) {
                ++flat;
                flatChanged += a != b;
            }
            const bool besideWhite = sharp.at(x - 1, y) == kWhite || sharp.at(x + 1, y) == kWhite ||
                                     sharp.at(x, y - 1) == kWhite || sharp.at(x, y + 1) == kWhite;
            if (a == b || a == kWhite || !besideWhite) continue;
            bool between = true;
            for (int shift : {16, 8, 0}) {
                const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
                between = between && cb >= ca && cb <= 0xFF;
            }
            blended += between;
        }
    }
    EXPECT_GT(blended, 300);  // the silhouette is several hundred pixels long
    EXPECT_GT(flat, 100000);
    EXPECT_EQ(flatChanged, 0);
    // Smoothing a flat picture changes nothing.
    Picture white(64, 48);
    kov::figure::SmoothEdges(white.image, 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(white.at(x, y), kWhite);
}

// A straight edge drawn without anti-aliasing is a staircase; smoothed, each
// column's ink comes close to the area the half-plane covers in it, as a
// coverage-based edge would: for shallow and steep slopes alike the columns'
// (rows') error falls to under half of the staircase's.
TEST(SmoothEdges, StaircasesTakeTheCoverageOfTheEdge) {
    for (const double slope : {0.1, 0.27, 0.45, 3.0}) {
        SCOPED_TRACE(slope);
        const bool steep = slope > 1.0;
        Picture p(120, 120);
        // Black below the line y = 30.3 + slope (x - 0) in pixel centres,
        // mirrored for steep slopes so that the edge runs along columns.
        const auto inside = [&](double u, double v) { return v > 30.3 + (steep ? 1 / slope : slope) * u; };
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) {
                const bool ink = steep ? inside(y + 0.5, x + 0.5) : inside(x + 0.5, y + 0.5);
                if (ink) kov::plot::plot_pixel(p.image, kov::plot::Pen{0x000000, {}}, x, y);
            }
        const auto error = [&](const Picture& q) {
            double sum = 0;
            int count = 0;
            const double s = steep ? 1 / slope : slope;
            for (int u = 10; u < 110; ++u) {
                if (30.3 + s * (u + 1) > 110) break;
                double ink = 0;
                for (int v = 0; v < 120; ++v) {
                    const Color c = steep ? q.at(v, u) : q.at(u, v);
                    ink += (255 - luma_of(c)) / 255.0;
                }
                // The exact area below the line within the column u .. u + 1.
                const double exact = 120 - (30.3 + s * (u + 0.5));
                sum += std::fabs(ink - exact);
                ++count;
            }
            return sum / count;
        };
        const double staircase = error(p);
        kov::figure::SmoothEdges(p.image, 32);
        const double smoothed = error(p);
        EXPECT_GT(staircase, 0.1);
        EXPECT_LT(smoothed, staircase / 2) << "staircase error " << staircase;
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
        kov::figure::SmoothEdges(whole.image, kov::figure::kEdgeContrast);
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

namespace {

// Contour lines in the 3D view lie on the box's floor under the surface: the
// picture with them differs from the one without only in pixels of the
// lines' colour, none where the surface is drawn over them.
TEST(DrawFigure, ContourLinesLieOnTheFloorUnderTheSurface) {
    // The box reaches down to -1, well below the bump: the floor shows under it.
    Grid g = grid(61, -3.0, 3.0, -3.0, 3.0,
                  [](double x, double y) { return std::exp(-(x * x + y * y) / 2); });
    g.zLow = -1.0;
    FigureStyle style = bare();
    Picture without(480, 360);
    draw(without, g, style);
    style.contours = kov::figure::ContourLevels(0.0, 1.0, 5);
    ASSERT_FALSE(style.contours.values.empty());
    Picture with(480, 360);
    draw(with, g, style);
    std::set<Color> colours;
    int differing = 0;
    int lowest = 0;  // the lowest row a line reaches
    for (int y = 0; y < with.height; ++y) {
        for (int x = 0; x < with.width; ++x) {
            if (with.at(x, y) == without.at(x, y)) continue;
            ++differing;
            colours.insert(with.at(x, y));
            lowest = std::max(lowest, y);
        }
    }
    EXPECT_GT(differing, 300);
    EXPECT_EQ(colours, std::set<Color>{0x303030});
    // The floor lies below the surface's peak: lines reach lower in the
    // picture than the surface's lowest pixel drawn over white.
    int surfaceLowest = 0;
    for (int y = 0; y < without.height; ++y)
        for (int x = 0; x < without.width; ++x)
            if (without.at(x, y) != kWhite) surfaceLowest = std::max(surfaceLowest, y);
    EXPECT_GE(lowest, surfaceLowest - 2);
}

}  // namespace

namespace {

// The DejaVu Sans face the figures letter in by default.
kov::figure::Typeface* outline_face() {
    static const std::unique_ptr<kov::figure::Typeface> face =
        kov::figure::Typeface::Open(kov::figure::Typeface::Find("DejaVu Sans"));
    return face.get();
}

// Rows of the ink of text drawn at size: from its highest inked row to its lowest.
int ink_rows(const std::string& text, int size) {
    Picture p(8 * size, 3 * size);
    outline_face()->Draw(p.image, text, size, size, size / 2, 0x000000);
    int top = p.height, bottom = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) != kWhite) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom - top + 1;
}

// Every label inside the picture, none overlapping another.
void expect_labels_apart_and_inside(const kov::figure::FigureDrawn& drawn, int width,
                                    int height) {
    for (std::size_t a = 0; a < drawn.labels.size(); ++a) {
        const auto& r = drawn.labels[a];
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right < width && r.bottom < height)
            << "label " << a << " at " << r.left << "," << r.top << " .. " << r.right << ","
            << r.bottom;
        for (std::size_t b = a + 1; b < drawn.labels.size(); ++b) {
            const auto& s = drawn.labels[b];
            EXPECT_FALSE(r.left <= s.right && s.left <= r.right && r.top <= s.bottom &&
                         s.top <= r.bottom)
                << a << " and " << b;
        }
    }
}

}  // namespace

// The type's size: a 28th of the height on low pictures (at least 9 pixels
// to the em), 17 from 476 rows, 2 % of the height from 850.
TEST(TextSize, ReadableAtEverySize) {
    const int cases[][2] = {{120, 9},  {240, 9},  {300, 10}, {360, 12}, {475, 16},
                            {476, 17}, {480, 17}, {850, 17}, {1080, 22}, {4800, 96}};
    for (const auto& c : cases) EXPECT_EQ(kov::figure::TextSize(c[0]), c[1]) << c[0];
}

// At 640 x 480 and 1920 x 1080 the figure's type is no smaller than gnuplot's
// pngcairo default (DejaVu Sans digits 12 pixels high) or matplotlib's (10):
// every label's box at least the line of a 17-pixel type, its digits at
// least 12 rows of ink; the labels inside the picture and apart.
TEST(DrawFigure, TypeAsLargeAsCommonPlottingPrograms) {
    ASSERT_NE(outline_face(), nullptr) << "tools/install-deps.sh installs fonts-dejavu-core";
    const Grid g = grid(41, -5, 5, -5, 5, wave);
    const int sizes[][2] = {{640, 480}, {1920, 1080}};
    const int lineOf17 = outline_face()->Height(17);
    EXPECT_GE(lineOf17, 19);
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        Picture p(size[0], size[1]);
        FigureStyle style;
        style.title = "z = sin(x)*cos(y)";
        const kov::figure::Lettering type{outline_face(), nullptr};
        const auto layout = kov::figure::LayoutFigure(g.data(), style, p.image, type);
        ASSERT_TRUE(layout);
        EXPECT_GE(layout->textSize, 17);
        EXPECT_GE(ink_rows("0123456789", layout->textSize), 12);
        const auto drawn = kov::figure::DrawFigure(p.image, type, g.data(), style, *layout);
        EXPECT_GE(drawn.labels.size(), 12u);  // ticks on three axes, the bar's, titles
        for (const auto& r : drawn.labels) EXPECT_GE(r.bottom - r.top + 1, lineOf17);
        expect_labels_apart_and_inside(drawn, size[0], size[1]);
    }
}

// Small pictures: at 320 x 240 the colour bar and its labels fit inside the
// picture beside the box; where the box would keep less than 2/5 of the width
// beside a bar (160 x 120, a narrow 200 x 300) the bar is left out.
TEST(LayoutFigure, ColourBarFitsOrIsLeftOut) {
    ASSERT_NE(outline_face(), nullptr);
    const Grid grids[] = {grid(21, -5, 5, -5, 5, wave),
                          grid(21, 0, 1, 0, 1, [](double x, double) { return -12345.5 * x; })};
    const struct {
        int width, height;
        bool bar;
    } cases[] = {{320, 240, true}, {400, 300, true}, {160, 120, false}, {200, 300, false}};
    for (const Grid& g : grids) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
            Picture p(c.width, c.height);
            FigureStyle style;
            style.title = "z";
            const kov::figure::Lettering type{outline_face(), nullptr};
            const auto layout = kov::figure::LayoutFigure(g.data(), style, p.image, type);
            ASSERT_TRUE(layout);
            const kov::plot::Rect bar = layout->colorbar;
            EXPECT_EQ(bar.right >= bar.left, c.bar);
            const auto drawn = kov::figure::DrawFigure(p.image, type, g.data(), style, *layout);
            expect_labels_apart_and_inside(drawn, c.width, c.height);
            if (!c.bar) continue;
            // Its labels right of it, the last of them within the margin.
            int barLabels = 0, rightmost = 0;
            for (const auto& r : drawn.labels) {
                if (r.left <= bar.right) continue;
                ++barLabels;
                rightmost = std::max(rightmost, r.right);
            }
            EXPECT_GE(barLabels, 3);
            EXPECT_LT(rightmost, c.width - 2);
        }
    }
}
