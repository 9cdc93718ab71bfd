#include "demo/mandelbrot.h"

#include <array>
#include <cmath>

#if defined(KOV_VECTOR_UNITS)
#    include <immintrin.h>

#    include "demo/orbit_lanes.h"
#endif

namespace {

constexpr double kEscapeRadiusSquared = 10000.0;  // |z| = 100
constexpr int kIterationLimit = 1024;

#if defined(KOV_VECTOR_UNITS)

struct Sse2Lanes {
    using V = __m128d;
    using M = __m128d;  // all ones in the lanes that are set
    static constexpr int kWidth = 2;
    static V set1(double a) { return _mm_set1_pd(a); }
    static V load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, V a) { _mm_storeu_pd(p, a); }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V less(V a, V b) { return _mm_cmplt_pd(a, b); }
    static V both(V a, V b) { return _mm_and_pd(a, b); }
    static V either(V a, V b) { return _mm_or_pd(a, b); }
    static V select(V mask, V a, V b) {
        return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
    }
    static bool any(V mask) { return _mm_movemask_pd(mask) != 0; }
    static V count(V n, M mask) { return _mm_add_pd(n, _mm_and_pd(mask, _mm_set1_pd(1.0))); }
};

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
#if defined(KOV_VECTOR_UNITS)
    if (unit == HeightUnit::kBest) unit = best_unit();
    if (unit == HeightUnit::kAvx && !has_avx()) return 0;
    if (unit == HeightUnit::kAvx512 && !has_avx512()) return 0;
#else
    if (unit == HeightUnit::kBest) unit = HeightUnit::kScalar;
    if (unit != HeightUnit::kScalar) return 0;
#endif
    if (unit == HeightUnit::kScalar) {
        for (int i = 0; i < count; ++i) heights[i] = MandelbrotHeight(xs[i], ys[i]);
        return 1;
    }
#if defined(KOV_VECTOR_UNITS)
    // The orbits in blocks that fit on the stack; the logarithm and the power
    // stay scalar, once per escaped point, as in the scalar rule.
    constexpr int kChunk = 256;
    double steps[kChunk];
    double squares[kChunk];
    for (int first = 0; first < count; first += kChunk) {
        const int n = count - first < kChunk ? count - first : kChunk;
        if (unit == HeightUnit::kAvx512) {
            RunOrbitsAvx512(xs + first, ys + first, n, steps, squares);
        } else if (unit == HeightUnit::kAvx) {
            RunOrbitsAvx(xs + first, ys + first, n, steps, squares);
        } else {
            RunOrbits<Sse2Lanes>(xs + first, ys + first, n, steps, squares);
        }
        for (int k = 0; k < n; ++k) heights[first + k] = height_of(steps[k], squares[k]);
    }
#endif
    return 1;
}
