#pragma once

// Reads across the plotting component's units. Not for callers outside plot/.

#include <cstdint>

#include "plot/canvas.h"
#include "plot/view.h"

namespace plot_internal {

// The one canvas, read-only.
const Canvas& canvas();

// Converts a double to an integer, truncating toward zero, with no undefined
// conversion: a NaN gives 0, and results saturate at +-2^62 (wide) or at
// INT_MIN / INT_MAX (int). Within the int range both equal a plain conversion.
std::int64_t truncate_wide(double x);
int truncate_saturated(double x);

// kov_Round's rule (halves away from zero) in 64 bits, saturating as truncate_wide.
std::int64_t round_wide(double x);

// Clamps a 64-bit value into the int range.
int clamp_to_int(std::int64_t v);

// Plots the brush at every pixel x = left ... right of row y, which must all lie
// inside the canvas: the same pixels as kov2D_PlotPixel for each x in turn.
void plot_row_span(int y, int left, int right);

// kov2D_PlotAtOffset at each of count byte offsets in turn, the one-pixel
// brush written directly.
void plot_at_offsets(const int* offsets, int count);

// kov2D_PlotAtOffset at count offsets first, first + stride, first + 2 stride, ...
void plot_offset_run(int first, int count, int stride);

// kov_Round's rule for a value that is not a NaN and lies well inside the
// 64-bit range (|x| < 2^62): the same result as round_wide, without its tests.
inline std::int64_t round_finite(double x) {
    return x > 0 ? static_cast<std::int64_t>(x + 0.5) : static_cast<std::int64_t>(x - 0.5);
}

// The one 3D view, read-only.
const ViewState& view();

// Divides v by its length sqrt((z*z + y*y) + x*x). A zero or NaN length leaves
// v as it is and prints "zero-length vector" (no newline) on standard output.
void normalize(Vector3& v);

}  // namespace plot_internal
