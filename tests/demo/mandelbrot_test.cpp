#include "demo/mandelbrot.h"

#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
