#include "demo/mandelbrot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "demo/frame.h"

namespace {

struct Point {
    double x;
    double y;
};

// Orbits that stay below radius 100 for all 1024 steps: the main cardioid's
// centre, its cusp, the tip of the real axis, a point on the period-2 cycle
// (0, 1) -> (-1, 1) -> (0, -1) -> (-1, 1) ..., and an interior point.
constexpr Point kInside[] = {{0.0, 0.0}, {0.25, 0.0}, {-2.0, 0.0}, {0.0, 1.0}, {0.3, 0.5}};

TEST(MandelbrotHeight, PointsOfTheSetHaveHeightOne) {
    for (const Point& p : kInside) {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y);
        EXPECT_EQ(MandelbrotHeight(p.x, p.y), 1.0);
    }
}

// Points that escape within two steps have log10(s)/2^n >= 4/4, clamped to 1.
constexpr Point kFlat[] = {{200.0, 0.0}, {100.0, 0.0}, {0.0, -150.0}, {3.0, 0.0}};

TEST(MandelbrotHeight, FastEscapesAreClampedToZero) {
    for (const Point& p : kFlat) {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y);
        EXPECT_EQ(MandelbrotHeight(p.x, p.y), 0.0);
    }
}

TEST(MandelbrotHeight, RealOrbitOfOneEscapesAtFourSteps) {
    // 1, 2, 5, 26, 677: s = 677^2 after four steps, every value exact.
    EXPECT_EQ(MandelbrotHeight(1.0, 0.0), 1.0 - std::log10(677.0 * 677.0) / 16.0);
}

TEST(MandelbrotHeight, GridCornerOnRealAxisEscapesAtThreeSteps) {
    // -2.5, 3.75, 11.5625, 131.19140625: all squares exact in binary.
    const double s = 131.19140625 * 131.19140625;
    EXPECT_EQ(MandelbrotHeight(-2.5, 0.0), 1.0 - std::log10(s) / 8.0);
}

TEST(MandelbrotHeight, FirstGridCornerEscapesAtThreeSteps) {
    // The three steps written out in the evaluation order of the height rule.
    const double x = -2.5;
    const double y = -1.8;
    double zr = x;
    double zi = y;
    for (int step = 0; step < 3; ++step) {
        const double zr2 = zr * zr;
        const double zi2 = zi * zi;
        ASSERT_LT(zr2 + zi2, 10000.0) << "escaped early at step " << step;
        zi = (zi * zr) * 2.0 + y;
        zr = (zr2 + x) - zi2;
    }
    const double s = zr * zr + zi * zi;
    ASSERT_GE(s, 10000.0);
    EXPECT_EQ(MandelbrotHeight(x, y), 1.0 - std::log10(s) / 8.0);
}

TEST(MandelbrotHeight, HeightsStayInTheUnitInterval) {
    // A coarse pass over the demo's rectangle of the plane.
    for (double x = -2.5; x < 1.15; x += 0.05) {
        for (double y = -1.8; y < 1.8; y += 0.05) {
            const double h = MandelbrotHeight(x, y);
            ASSERT_GE(h, 0.0) << x << " " << y;
            ASSERT_LE(h, 1.0) << x << " " << y;
        }
    }
}

// ---- Several orbits at a time ----

struct Points {
    std::vector<double> xs;
    std::vector<double> ys;
    void add(double x, double y) {
        xs.push_back(x);
        ys.push_back(y);
    }
};

std::uint64_t bits(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Every unit the processor has, kBest included.
std::vector<HeightUnit> units() {
    std::vector<HeightUnit> result;
    for (HeightUnit unit : {HeightUnit::kBest, HeightUnit::kScalar, HeightUnit::kSse2,
                            HeightUnit::kAvx, HeightUnit::kAvx512}) {
        double h = 0.0;
        const double zero = 0.0;
        if (MandelbrotHeights(&zero, &zero, 1, &h, unit) == 1) result.push_back(unit);
    }
    return result;
}

// Bit for bit, except that any NaN equals any NaN: which NaN an operation on
// two NaNs gives (its sign, its payload) depends on which operand the compiler
// puts first, so even the scalar rule's NaN differs between builds.
bool same_height(double a, double b) { return bits(a) == bits(b) || (a != a && b != b); }

// Checks the unit against MandelbrotHeight point by point, bit for bit.
void expect_same_as_scalar(const Points& p, HeightUnit unit) {
    const int count = static_cast<int>(p.xs.size());
    std::vector<double> h(p.xs.size(), -7.0);
    ASSERT_EQ(MandelbrotHeights(p.xs.data(), p.ys.data(), count, h.data(), unit), 1);
    int mismatches = 0;
    for (int i = 0; i < count; ++i) {
        const double expected = MandelbrotHeight(p.xs[i], p.ys[i]);
        if (!same_height(h[i], expected) && ++mismatches <= 5) {
            ADD_FAILURE() << "unit " << static_cast<int>(unit) << " at (" << p.xs[i] << ", "
                          << p.ys[i] << "): " << h[i] << " instead of " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Columns of the demo's grid, built by the same repeated addition, every
// eleventh column in full so that the set's interior, its boundary and the
// flat outskirts all take part.
Points grid_columns() {
    Points p;
    int column = 0;
    for (double x = -2.5; x < 1.15; x = x + 0.005, ++column) {
        if (column % 11 != 0) continue;
        for (double y = -1.8; y < 1.8; y = y + 0.005) p.add(x, y);
    }
    return p;
}

// Orbits of every length up to the step limit and beyond: just right of the
// cusp at 0.25 the escape takes about pi / sqrt(x - 0.25) steps, so these
// points, closer and closer to the cusp, run from a handful of steps to more
// than 1024, and lanes of one block end at very different steps.
Points toward_the_cusp() {
    Points p;
    for (int k = 0; k < 3000; ++k) p.add(0.25 + 0.75 * std::pow(4e-6 / 0.75, k / 2999.0), 0.0);
    return p;
}

// Escapes on the radius itself, before any step, and values no orbit of the
// grid reaches.
Points special_values() {
    Points p;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double big = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    for (double v : {100.0, -100.0, 99.99999999999999, 60.0, 80.0, 0.0, -0.0, 2.0, -2.0, 1.0, -1.0,
                     0.5, 1e-300, tiny, big, -big, inf, -inf, nan}) {
        p.add(v, 0.0);
        p.add(0.0, v);
        p.add(v, v);
        p.add(-v, 0.75 * v);
    }
    return p;
}

TEST(MandelbrotHeights, GridColumnsMatchTheScalarRuleBitForBit) {
    const Points p = grid_columns();
    for (HeightUnit unit : units()) expect_same_as_scalar(p, unit);
}

TEST(MandelbrotHeights, OrbitsOfEveryLengthMatchTheScalarRule) {
    const Points p = toward_the_cusp();
    // Both ends are there: clearly raised heights and points of the set.
    EXPECT_LT(MandelbrotHeight(p.xs.front(), 0.0), 0.9);
    EXPECT_EQ(MandelbrotHeight(p.xs.back(), 0.0), 1.0);
    for (HeightUnit unit : units()) expect_same_as_scalar(p, unit);
}

TEST(MandelbrotHeights, SpecialValuesMatchTheScalarRule) {
    const Points p = special_values();
    for (HeightUnit unit : units()) expect_same_as_scalar(p, unit);
}

TEST(MandelbrotHeights, EveryCountUpToTwoBlocksAndBeyond) {
    // Short lists and lists that end inside a block (up to 32 points: four
    // AVX-512 vectors), mixing fast escapes with points of the set, so that the
    // padding of a short block shows if it leaks.
    Points all;
    for (int k = 0; k < 72; ++k)
        all.add(k % 3 == 0 ? 0.1 : -2.5 + 0.1 * k, k % 2 == 0 ? 0.0 : -1.8);
    for (HeightUnit unit : units()) {
        for (int count = 0; count <= 72; ++count) {
            SCOPED_TRACE(testing::Message()
                         << "unit " << static_cast<int>(unit) << " count " << count);
            std::vector<double> h(73, -7.0);
            ASSERT_EQ(MandelbrotHeights(all.xs.data(), all.ys.data(), count, h.data(), unit), 1);
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(bits(h[i]), bits(MandelbrotHeight(all.xs[i], all.ys[i]))) << i;
            }
            EXPECT_EQ(h[count], -7.0) << "wrote past the end";
        }
    }
}

// Every point of the demo's full grid (every coarser grid is made of its
// points): the interior points that skip their orbits included.
Points whole_grid() {
    Points p;
    for (double x : GridValues(-2.5, 1.15)) {
        for (double y : GridValues(-1.8, 1.8)) p.add(x, y);
    }
    return p;
}

// Points just inside and just outside the edges of the main cardioid and of
// the disc of period 2, from 1e-12 to 1e-2 away along the radius of the
// cardioid's parametrisation and of the disc, where a shortcut for the set's
// interior would first go wrong.
Points around_the_edges() {
    Points p;
    const double pi = std::acos(-1.0);
    for (int k = 0; k < 400; ++k) {
        const double t = 2.0 * pi * (k + 0.5) / 400.0;
        for (int e = -12; e <= -2; ++e) {
            for (double scale : {1.0 - std::pow(10.0, e), 1.0 + std::pow(10.0, e)}) {
                // The cardioid: c = w / 2 - w^2 / 4 with w = scale e^(it).
                const double wr = scale * std::cos(t);
                const double wi = scale * std::sin(t);
                p.add(wr / 2.0 - (wr * wr - wi * wi) / 4.0, wi / 2.0 - wr * wi / 2.0);
                // The disc of radius 1/4 about -1.
                p.add(-1.0 + 0.25 * scale * std::cos(t), 0.25 * scale * std::sin(t));
            }
        }
    }
    return p;
}

TEST(MandelbrotHeights, EveryGridPointAndTheSetsEdgesMatchTheScalarRule) {
    Points p = whole_grid();
    ASSERT_EQ(p.xs.size(), 732U * 722U);
    const Points edges = around_the_edges();
    p.xs.insert(p.xs.end(), edges.xs.begin(), edges.xs.end());
    p.ys.insert(p.ys.end(), edges.ys.begin(), edges.ys.end());
    std::vector<double> expected(p.xs.size());
    for (std::size_t i = 0; i < p.xs.size(); ++i) expected[i] = MandelbrotHeight(p.xs[i], p.ys[i]);
    for (HeightUnit unit : units()) {
        SCOPED_TRACE(testing::Message() << "unit " << static_cast<int>(unit));
        std::vector<double> h(p.xs.size(), -7.0);
        ASSERT_EQ(MandelbrotHeights(p.xs.data(), p.ys.data(), static_cast<int>(p.xs.size()),
                                    h.data(), unit),
                  1);
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < p.xs.size(); ++i) {
            if (!same_height(h[i], expected[i]) && ++mismatches <= 5) {
                ADD_FAILURE() << "at (" << p.xs[i] << ", " << p.ys[i] << "): " << h[i]
                              << " instead of " << expected[i];
            }
        }
        EXPECT_EQ(mismatches, 0U);
    }
}

TEST(MandelbrotHeights, ScalarAndSse2AreAlwaysThereOnX8664) {
    const std::vector<HeightUnit> found = units();
    EXPECT_NE(std::find(found.begin(), found.end(), HeightUnit::kBest), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), HeightUnit::kScalar), found.end());
#if defined(__x86_64__)
    EXPECT_NE(std::find(found.begin(), found.end(), HeightUnit::kSse2), found.end());
#endif
}

}  // namespace
