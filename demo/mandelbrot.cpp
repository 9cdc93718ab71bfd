#include "demo/mandelbrot.h"

#include <array>
#include <cmath>

#if defined(KOV_VECTOR_UNITS)
#    include "demo/orbit_lanes.h"
#endif

namespace {

constexpr double kEscapeRadiusSquared = 10000.0;  // |z| = 100
constexpr int kIterationLimit = 1024;

#if defined(KOV_VECTOR_UNITS)

bool has_avx() {
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}

bool has_avx512() {
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    return avx512;
}

HeightUnit best_unit() {
    if (has_avx512()) return HeightUnit::kAvx512;
    return has_avx() ? HeightUnit::kAvx : HeightUnit::kSse2;
}

#endif

// Runs the orbits of count points, storing the steps taken and the final
// zr2 + zi2 of each (see demo/orbit_lanes.h).
using OrbitRunner = void (*)(const double* xs, const double* ys, int count, double* steps,
                             double* squares);

// The one choice of vector code: the runner for a unit, or nullptr when the
// processor or this build lacks it (kBest and kScalar have none).
OrbitRunner orbit_runner(HeightUnit unit) {
#if defined(KOV_VECTOR_UNITS)
    switch (unit) {
        case HeightUnit::kSse2:
            return RunOrbitsSse2;  // part of every x86-64 processor
        case HeightUnit::kAvx:
            return has_avx() ? RunOrbitsAvx : nullptr;
        case HeightUnit::kAvx512:
            return has_avx512() ? RunOrbitsAvx512 : nullptr;
        case HeightUnit::kBest:
        case HeightUnit::kScalar:
            break;
    }
#else
    (void)unit;
#endif
    return nullptr;
}

// 2^n for every escape count, from the same pow call the scalar rule makes.
const std::array<double, kIterationLimit>& powers_of_two() {
    static const std::array<double, kIterationLimit> table = [] {
        std::array<double, kIterationLimit> t{};
        for (int n = 0; n < kIterationLimit; ++n) t[n] = std::pow(2.0, n);
        return t;
    }();
    return table;
}

// The end of the scalar rule for an orbit that ran `steps` steps and ended with
// zr2 + zi2 = s.
double height_of(double steps, double s) {
    const int n = static_cast<int>(steps);
    if (n == kIterationLimit) return 1.0;
    double v = std::log10(s) / powers_of_two()[n];
    if (v > 1.0) v = 1.0;
    return 1.0 - v;
}

// Points of the main cardioid and of the disc of period 2, each kept at a
// margin inside its edge: there the orbit is drawn to an attracting fixed
// point or 2-cycle and stays far below radius 100, so the scalar rule runs
// into its step limit and gives 1. Rounding moves the orbit by far less than
// the margin's worth of attraction; every point of the demo's grid is
// checked against the scalar rule in the tests. NaN and infinite
// coordinates are never inside.
constexpr double kInsideMargin = 1e-6;
bool surely_inside(double x, double y) {
    const double a = x - 0.25;
    const double y2 = y * y;
    const double q = a * a + y2;
    if (q * (q + a) < 0.25 * y2 - kInsideMargin) return true;
    const double b = x + 1.0;
    return b * b + y2 < 0.0625 - kInsideMargin;
}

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

int MandelbrotHeights(const double* xs, const double* ys, int count, double* heights,
                      HeightUnit unit) {
    if (unit == HeightUnit::kBest) {
#if defined(KOV_VECTOR_UNITS)
        unit = best_unit();
#else
        unit = HeightUnit::kScalar;
#endif
    }
    if (unit == HeightUnit::kScalar) {
        for (int i = 0; i < count; ++i) heights[i] = MandelbrotHeight(xs[i], ys[i]);
        return 1;
    }
    const OrbitRunner run = orbit_runner(unit);
    if (run == nullptr) return 0;
    // The orbits in blocks that fit on the stack; the logarithm and the power
    // stay scalar, once per escaped point, as in the scalar rule. Points well
    // inside the set's two largest parts take height 1 without their 1024
    // steps; the others run in the order they come.
    constexpr int kChunk = 256;
    double steps[kChunk];
    double squares[kChunk];
    double runXs[kChunk];
    double runYs[kChunk];
    int runIndex[kChunk];
    for (int first = 0; first < count; first += kChunk) {
        const int n = count - first < kChunk ? count - first : kChunk;
        int running = 0;
        for (int k = first; k < first + n; ++k) {
            if (surely_inside(xs[k], ys[k])) {
                heights[k] = 1.0;
            } else {
                runXs[running] = xs[k];
                runYs[running] = ys[k];
                runIndex[running++] = k;
            }
        }
        if (running > 0) run(runXs, runYs, running, steps, squares);
        for (int k = 0; k < running; ++k) heights[runIndex[k]] = height_of(steps[k], squares[k]);
    }
    return 1;
}
