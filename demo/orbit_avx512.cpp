// The height function's orbits on the 512-bit AVX-512 unit, eight points per
// vector. Built with -mavx512f; called only after a run-time check of the
// processor (demo/mandelbrot.cpp).

#include <immintrin.h>

#include "demo/orbit_lanes.h"

namespace {

struct Avx512Lanes {
    using V = __m512d;
    using M = __mmask8;  // one bit per lane
    static constexpr int kWidth = 8;
    static V set1(double a) { return _mm512_set1_pd(a); }
    static V load(const double* p) { return _mm512_loadu_pd(p); }
    static void store(double* p, V a) { _mm512_storeu_pd(p, a); }
    static V add(V a, V b) { return _mm512_add_pd(a, b); }
    static V sub(V a, V b) { return _mm512_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
    static M less(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static M both(M a, M b) { return static_cast<M>(a & b); }
    static M either(M a, M b) { return static_cast<M>(a | b); }
    static V select(M mask, V a, V b) { return _mm512_mask_blend_pd(mask, b, a); }
    static bool any(M mask) { return mask != 0; }
    static V count(V n, M mask) { return _mm512_mask_add_pd(n, mask, n, _mm512_set1_pd(1.0)); }
};

}  // namespace

// Four vectors at a time: the 32 registers hold all four orbits' state, so
// four dependency chains overlap where the narrower units run two.
void RunOrbitsAvx512(const double* xs, const double* ys, int count, double* steps,
                     double* squares) {
    RunOrbits<Avx512Lanes, 4>(xs, ys, count, steps, squares);
}
