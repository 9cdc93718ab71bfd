#pragma once

// The height function's orbits, run several points at a time on a vector unit.
// Included by one source file per instruction set; everything here has
// internal linkage, so no copy built for a wider unit can stand in for
// another.
//
// Lanes supplies the vector type V, its mask type M, its width kWidth and the
// operations set1, load, store, add, sub, mul, less (the lanes where a < b),
// both (and of masks), either (or of masks), select (mask ? a : b), any (a
// lane set) and count (n + 1 in the mask's lanes). Each arithmetic operation
// is one IEEE operation per lane, never fused.

// The SSE2, AVX and AVX-512 builds of RunOrbits (demo/orbit_sse2.cpp,
// demo/orbit_avx.cpp, demo/orbit_avx512.cpp); call the wider two only when the
// processor has the unit.
void RunOrbitsSse2(const double* xs, const double* ys, int count, double* steps, double* squares);
void RunOrbitsAvx(const double* xs, const double* ys, int count, double* steps, double* squares);
void RunOrbitsAvx512(const double* xs, const double* ys, int count, double* steps, double* squares);

namespace {

// Runs the orbit of every point (xs[i], ys[i]) until it escapes or reaches the
// step limit, exactly as the scalar rule does, and stores the number of steps
// taken and the final zr2 + zi2. Points go kVectors vectors at a time so that
// their dependency chains overlap; a lane whose orbit has ended keeps its
// values while the others go on.
template <class Lanes, int kVectors = 2>
void RunOrbits(const double* xs, const double* ys, int count, double* steps, double* squares) {
    using V = typename Lanes::V;
    using M = typename Lanes::M;
    constexpr int kWidth = Lanes::kWidth;
    constexpr int kBlock = kVectors * kWidth;
    const V escape = Lanes::set1(10000.0);  // |z| = 100, squared
    const V stepLimit = Lanes::set1(1024.0);
    const V two = Lanes::set1(2.0);
    for (int first = 0; first < count; first += kBlock) {
        // A short last block repeats its last point; the copies are not stored.
        double bx[kBlock];
        double by[kBlock];
        for (int k = 0; k < kBlock; ++k) {
            const int i = first + k < count ? first + k : count - 1;
            bx[k] = xs[i];
            by[k] = ys[i];
        }
        V x[kVectors], y[kVectors], zr[kVectors], zi[kVectors], zr2[kVectors], zi2[kVectors],
            n[kVectors];
        for (int v = 0; v < kVectors; ++v) {
            x[v] = Lanes::load(bx + v * kWidth);
            y[v] = Lanes::load(by + v * kWidth);
            zr[v] = x[v];
            zi[v] = y[v];
            zr2[v] = Lanes::mul(zr[v], zr[v]);
            zi2[v] = Lanes::mul(zi[v], zi[v]);
            n[v] = Lanes::set1(0.0);
        }
        for (;;) {
            M live[kVectors];
            for (int v = 0; v < kVectors; ++v) {
                live[v] = Lanes::both(Lanes::less(Lanes::add(zr2[v], zi2[v]), escape),
                                      Lanes::less(n[v], stepLimit));
            }
            M anyLive = live[0];
            for (int v = 1; v < kVectors; ++v) anyLive = Lanes::either(anyLive, live[v]);
            if (!Lanes::any(anyLive)) break;
            for (int v = 0; v < kVectors; ++v) {
                const V nextZi = Lanes::add(Lanes::mul(Lanes::mul(zi[v], zr[v]), two), y[v]);
                const V nextZr = Lanes::sub(Lanes::add(zr2[v], x[v]), zi2[v]);
                zi[v] = Lanes::select(live[v], nextZi, zi[v]);
                zr[v] = Lanes::select(live[v], nextZr, zr[v]);
                n[v] = Lanes::count(n[v], live[v]);
                zi2[v] = Lanes::mul(zi[v], zi[v]);
                zr2[v] = Lanes::mul(zr[v], zr[v]);
            }
        }
        double bn[kBlock];
        double bs[kBlock];
        for (int v = 0; v < kVectors; ++v) {
            Lanes::store(bn + v * kWidth, n[v]);
            Lanes::store(bs + v * kWidth, Lanes::add(zr2[v], zi2[v]));
        }
        for (int k = 0; k < kBlock && first + k < count; ++k) {
            steps[first + k] = bn[k];
            squares[first + k] = bs[k];
        }
    }
}

}  // namespace
