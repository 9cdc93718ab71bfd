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
    // stay scalar, once per escaped point, as in the scalar rule.
    constexpr int kChunk = 256;
    double steps[kChunk];
    double squares[kChunk];
    for (int first = 0; first < count; first += kChunk) {
        const int n = count - first < kChunk ? count - first : kChunk;
        run(xs + first, ys + first, n, steps, squares);
        for (int k = 0; k < n; ++k) heights[first + k] = height_of(steps[k], squares[k]);
    }
    return 1;
}
