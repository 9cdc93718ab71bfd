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

// The one 3D view, read-only.
const ViewState& view();

// Divides v by its length sqrt((z*z + y*y) + x*x). A zero or NaN length leaves
// v as it is and prints "zero-length vector" (no newline) on standard output.
void normalize(Vector3& v);

}  // namespace plot_internal
