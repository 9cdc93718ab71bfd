// The height function's orbits on the 128-bit SSE2 unit, two points per
// vector. SSE2 is part of every x86-64 processor, so this build needs no
// run-time check.

#include <immintrin.h>

#include "demo/orbit_lanes.h"

namespace {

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

}  // namespace

void RunOrbitsSse2(const double* xs, const double* ys, int count, double* steps, double* squares) {
    RunOrbits<Sse2Lanes>(xs, ys, count, steps, squares);
}
