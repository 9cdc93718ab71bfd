#include "demo/mandelbrot.h"

#include <cmath>

namespace {
constexpr double kEscapeRadiusSquared = 10000.0;  // |z| = 100
constexpr int kIterationLimit = 1024;
}  // namespace

double MandelbrotHeight(double x, double y) {
    // The orbit starts at c itself, so n is one less than the usual escape
    // count. The squares are carried over from one step to the next.
    double zr = x;
    double zi = y;
    int n = 0;
    double zr2 = zr * zr;
    double zi2 = zi * zi;
    while (zr2 + zi2 < kEscapeRadiusSquared) {
        zi = (zi * zr) * 2.0 + y;  // uses the old zr
        zr = (zr2 + x) - zi2;      // uses the old squares
        ++n;
        zi2 = zi * zi;
        zr2 = zr * zr;
        if (n == kIterationLimit) return 1.0;  // inside, even if this iterate escaped
    }
    // Escaped after n steps with s >= 10000, so log10(s) >= 4 and v > 0.
    double v = std::log10(zr2 + zi2) / std::pow(2.0, n);
    if (v > 1.0) v = 1.0;
    return 1.0 - v;
}
