#pragma once

// Height of the demo surface over the point c = x + iy of the complex plane:
// 1 for points whose orbit under z -> z^2 + c stays below radius 100 for 1024
// iterations, otherwise a normalised escape potential between 0 and 1. Pure.
double MandelbrotHeight(double x, double y);

// The unit that MandelbrotHeights runs its orbits on. kBest takes the widest
// one the processor offers (AVX-512, else AVX, else SSE2, else one point at a
// time).
enum class HeightUnit { kBest, kScalar, kSse2, kAvx, kAvx512 };

// heights[i] = MandelbrotHeight(xs[i], ys[i]) bit for bit, for i = 0 ...
// count - 1, several orbits at a time: each lane performs exactly the scalar
// rule's IEEE operations in the same order. Returns 1, or 0 with nothing
// written when the processor (or this build) lacks the unit asked for.
int MandelbrotHeights(const double* xs, const double* ys, int count, double* heights,
                      HeightUnit unit = HeightUnit::kBest);
