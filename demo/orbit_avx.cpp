// The height function's orbits on the 256-bit AVX unit, four points per
// vector. Built with -mavx; called only after a run-time check of the
// processor (demo/mandelbrot.cpp).

#include <immintrin.h>

#include "demo/orbit_lanes.h"

namespace {

struct AvxLanes {
    using V = __m256d;
    using M = __m256d;  // all ones in the lanes that are set
    static constexpr int kWidth = 4;
    static V set1(double a) { return _mm256_set1_pd(a); }
    static V load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, V a) { _mm256_storeu_pd(p, a); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V less(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static V both(V a, V b) { return _mm256_and_pd(a, b); }
    static V either(V a, V b) { return _mm256_or_pd(a, b); }
    static V select(V mask, V a, V b) { return _mm256_blendv_pd(b, a, mask); }
    static bool any(V mask) { return _mm256_movemask_pd(mask) != 0; }
    static V count(V n, M mask) {
        return _mm256_add_pd(n, _mm256_and_pd(mask, _mm256_set1_pd(1.0)));
    }
};

}  // namespace

void RunOrbitsAvx(const double* xs, const double* ys, int count, double* steps, double* squares) {
    RunOrbits<AvxLanes>(xs, ys, count, steps, squares);
}
