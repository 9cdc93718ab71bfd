#include "demo/reduce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "demo/run.h"
#include "demo/scene.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Heights over an n x n grid, column by column, from f(i, j).
template <class F>
std::vector<double> grid(int n, F f) {
    std::vector<double> z(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) z[static_cast<std::size_t>(i) * n + j] = f(i, j);
    }
    return z;
}

double smooth(int i, int j) { return std::sin(i * 0.0015) * std::cos(j * 0.002); }

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

std::pair<double, double> finite_range(const std::vector<double>& z) {
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (double v : z) {
        if (!std::isfinite(v)) continue;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    return {low, high};
}

TEST(KeptPoints, RunFromTheFirstToTheLastPointEvenly) {
    const struct {
        int points, kept;
    } cases[] = {{2, 2}, {5, 5}, {4096, 1000}, {1024, 760}, {1001, 2}, {7, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " -> " << c.kept);
        const std::vector<int> keep = KeptPoints(c.points, c.kept);
        ASSERT_EQ(keep.size(), static_cast<std::size_t>(c.kept));
        EXPECT_EQ(keep.front(), 0);
        EXPECT_EQ(keep.back(), c.points - 1);
        const double step = static_cast<double>(c.points - 1) / (c.kept - 1);
        for (std::size_t k = 0; k < keep.size(); ++k) {
            if (k > 0) {
                EXPECT_LT(keep[k - 1], keep[k]);
            }
            EXPECT_LE(std::fabs(keep[k] - k * step), 0.5);
        }
    }
    EXPECT_EQ(KeptPoints(7, 3), (std::vector<int>{0, 3, 6}));
}

// One-point spikes and pits on smooth ground in a 4096 x 4096 grid reduced
// to about a thousand points each way: each stands out of the reduced surface
// at its full height (also those that are not the grid's extremes), and its
// range is the whole one.
TEST(ReduceHeights, LoneSpikeAndPitSurviveAtFullHeight) {
    constexpr int n = 4096;
    std::vector<double> z = grid(n, smooth);
    const std::size_t spike = std::size_t{1234} * n + 2345;
    const std::size_t pit = std::size_t{3001} * n + 77;
    z[spike] = 5.0;
    z[pit] = -4.0;
    z[std::size_t{400} * n + 3900] = 3.0;
    z[std::size_t{2600} * n + 1800] = -2.5;
    const std::vector<int> keep = KeptPoints(n, 1000);
    const std::vector<double> reduced = ReduceHeights(z, n, n, keep, keep, 2);
    ASSERT_EQ(reduced.size(), 1000u * 1000u);
    EXPECT_EQ(finite_range(reduced), std::make_pair(-4.0, 5.0));
    // The spike's block is the kept point nearest to it, and its neighbours
    // stay on the ground.
    // The kept point nearest to a full-grid index (the lower one of two as near).
    const auto nearest = [&](int index) {
        std::size_t best = 0;
        for (std::size_t k = 1; k < keep.size(); ++k) {
            if (std::abs(keep[k] - index) < std::abs(keep[best] - index)) best = k;
        }
        return best;
    };
    EXPECT_EQ(reduced[nearest(1234) * 1000 + nearest(2345)], 5.0);
    EXPECT_LE(std::fabs(reduced[nearest(1234) * 1000 + nearest(2345) + 1]), 1.0);
    EXPECT_EQ(reduced[nearest(3001) * 1000 + nearest(77)], -4.0);
    EXPECT_EQ(reduced[nearest(400) * 1000 + nearest(3900)], 3.0);
    EXPECT_EQ(reduced[nearest(2600) * 1000 + nearest(1800)], -2.5);
}

// Smooth ground keeps each kept point's own height (no mean over blocks of
// unequal sizes), and a broad peak's top, not a lone extreme, still gives the
// reduced surface the whole range.
TEST(ReduceHeights, SmoothGroundKeepsItsPointsAndTheWholeRange) {
    constexpr int n = 1024;
    const auto dome = [](int i, int j) {
        const double x = (i - 500.3) / 300.0, y = (j - 611.7) / 300.0;
        return 2.0 - x * x - y * y;
    };
    const std::vector<double> z = grid(n, dome);
    const std::vector<int> keepX = KeptPoints(n, 760);
    const std::vector<int> keepY = KeptPoints(n, 700);
    const std::vector<double> reduced = ReduceHeights(z, n, n, keepX, keepY, 1);
    EXPECT_EQ(finite_range(reduced), finite_range(z));
    const std::pair<double, double> range = finite_range(z);
    int own = 0;
    for (std::size_t a = 0; a < keepX.size(); ++a) {
        for (std::size_t b = 0; b < keepY.size(); ++b) {
            const double v = reduced[a * keepY.size() + b];
            if (v == dome(keepX[a], keepY[b])) {
                ++own;
            } else {
                EXPECT_TRUE(v == range.first || v == range.second) << a << "," << b << " " << v;
            }
        }
    }
    EXPECT_GE(own, 760 * 700 - 2);
}

// A block with some missing points takes its finite ones; a block with
// none is missing.
TEST(ReduceHeights, BlocksKeepTheirFiniteValuesAndLoseOnlyWhenAllAreMissing) {
    // 7 points each way kept as 0, 3, 6: blocks {0,1}, {2,3,4}, {5,6}.
    std::vector<double> z = grid(7, [](int i, int j) { return 10.0 * i + j; });
    const auto at = [&](int i, int j) -> double& { return z[static_cast<std::size_t>(i) * 7 + j]; };
    at(3, 3) = kNaN;  // the middle block's own point: the block's mean stands in
    for (int i = 5; i < 7; ++i) {
        for (int j = 0; j < 2; ++j) at(i, j) = kNaN;  // one whole corner block
    }
    at(0, 6) = std::numeric_limits<double>::infinity();  // not finite: left out too
    const std::vector<int> keep = KeptPoints(7, 3);
    const std::vector<double> r = ReduceHeights(z, 7, 7, keep, keep, 1);
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[1 * 3 + 1], 33.0);     // the mean of 22..44 less the missing middle
    EXPECT_TRUE(std::isnan(r[2 * 3 + 0]));
    // (0, 5), (1, 5) and (1, 6) left, spread evenly, the block's own point
    // infinite: their mean.
    EXPECT_EQ(r[0 * 3 + 2], 12.0);
    EXPECT_EQ(r[0 * 3 + 0], 0.0);      // the whole grid's least pins its block
    EXPECT_EQ(r[2 * 3 + 2], 66.0);     // and its greatest
}

// Values near the ends of the double range, whose sums leave it: every
// block's value is finite, and smooth ground near the largest double keeps
// its kept points' own heights.
TEST(ReduceHeights, HeightsNearTheLargestDoubleStayFinite) {
    constexpr double big = std::numeric_limits<double>::max();
    const std::vector<double> z = grid(9, [&](int i, int j) {
        return (i + j) % 3 == 0 ? big : (i + j) % 3 == 1 ? -big : big / 3;
    });
    const std::vector<int> keep = KeptPoints(9, 3);
    for (double v : ReduceHeights(z, 9, 9, keep, keep, 1)) {
        EXPECT_TRUE(std::isfinite(v)) << v;
        EXPECT_LE(std::fabs(v), big);
    }
    const auto ramp = [&](int i, int j) { return big * (0.5 + 0.05 * i + 0.01 * j); };
    const std::vector<double> r = ReduceHeights(grid(9, ramp), 9, 9, keep, keep, 1);
    for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t b = 0; b < 3; ++b) EXPECT_EQ(r[a * 3 + b], ramp(keep[a], keep[b]));
    }
}

TEST(ReduceHeights, TheSameForAnyNumberOfThreads) {
    constexpr int n = 1500;
    std::vector<double> z = grid(n, smooth);
    for (std::size_t k = 0; k < z.size(); k += 997) z[k] = kNaN;
    z[700 * n + 3] = 9.0;
    const std::vector<int> keepX = KeptPoints(n, 333);
    const std::vector<int> keepY = KeptPoints(n, 401);
    const std::vector<double> one = ReduceHeights(z, n, n, keepX, keepY, 1);
    for (int threads : {2, 3, 7, 400}) {
        SCOPED_TRACE(threads);
        EXPECT_TRUE(same_bits(ReduceHeights(z, n, n, keepX, keepY, threads), one));
    }
}

// The scene of a function on a grid finer than its picture holds about one
// point per pixel of the box's edges, with the full grid's corners, range
// and counts.
TEST(ReduceToShown, AFineGridIsDrawnOnThePointsThePictureShows) {
    SurfplotRequest request;
    request.function = "x*y";
    request.xPoints = 1200;
    request.yPoints = 900;
    request.width = 320;
    request.height = 240;
    SurfplotScene scene;
    std::string why;
    ASSERT_TRUE(BuildScene(request, scene, &why)) << why;
    const FunctionSurface& s = scene.surface;
    EXPECT_LT(s.xs.size(), 320u);
    EXPECT_LT(s.ys.size(), 320u);
    EXPECT_GT(s.xs.size(), 50u);
    EXPECT_EQ(s.xs.front(), -5.0);
    EXPECT_EQ(s.xs.back(), 5.0);
    EXPECT_EQ(s.ys.front(), -5.0);
    EXPECT_EQ(s.ys.back(), 5.0);
    EXPECT_EQ(finite_range(s.z), std::make_pair(-25.0, 25.0));
    EXPECT_EQ(s.cells, 1199 * 899);
    EXPECT_EQ(s.finite, 1200 * 900);
    // The same scene on one thread and on three.
    for (int threads : {1, 3}) {
        SurfplotRequest on = request;
        on.threads = threads;
        SurfplotScene other;
        ASSERT_TRUE(BuildScene(on, other, &why)) << why;
        EXPECT_EQ(other.surface.xs, s.xs);
        EXPECT_EQ(other.surface.ys, s.ys);
        EXPECT_TRUE(same_bits(other.surface.z, s.z)) << threads;
    }
    // The same request on a large picture keeps the whole grid.
    request.width = 6000;
    request.height = 4800;
    ASSERT_TRUE(BuildScene(request, scene, &why)) << why;
    EXPECT_EQ(scene.surface.xs.size(), 1200u);
    EXPECT_EQ(scene.surface.ys.size(), 900u);
}

}  // namespace
