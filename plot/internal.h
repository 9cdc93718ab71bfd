#pragma once

// Shared across the plotting component's units: reads of the component-wide
// state, small numeric helpers, and the canvas's writers for runs of pixels.
// Not for callers outside plot/.

#include <climits>
#include <cmath>
#include <cstdint>

#include "plot/canvas.h"
#include "plot/view.h"

namespace plot_internal {

// What a message of the component is about decides where it goes, in one
// place (plot/messages.cpp):
//   notice  a drawing request that is refused or kept as it was (a flat view
//           box, a zero-length vector): the console, standard output, among
//           the program's own output;
//   fatal   the last words before the process ends (memory): standard output;
//   failure a set-up or file step that failed (a refused canvas, a report
//           file that cannot be opened): standard error.
// A program may route every kind to one stream under its own name instead
// (kovMessages_SetRoute, plot/messages.h), and a test or fuzz harness to one
// stream of its own (plot_testing::redirect_messages); messages.cpp keeps
// both routes.
enum class MessageKind { notice, fatal, failure };

// Writes text where its kind goes: as it is (no newline added) by kind or to
// a harness, as prefixed lines on a program's route. printf-style formatting
// for say_format (at most 511 characters).
void say(MessageKind kind, const char* text);
[[gnu::format(printf, 2, 3)]] void say_format(MessageKind kind, const char* format, ...);

// The exit status the fatal path ends the process with: -1 unless a program's
// route names another.
int fatal_status();

// The one canvas, read-only.
const Canvas& canvas();

// Converts a double to an integer, truncating toward zero, with no undefined
// conversion: a NaN gives 0, and results saturate at +-2^62 (wide) or at
// INT_MIN / INT_MAX (int). Within the int range both equal a plain conversion.
// Inline: every projected point makes two of these.
inline std::int64_t truncate_wide(double x) {
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    if (x != x) return 0;                             // NaN
    if (x >= kLimit) return std::int64_t{1} << 62;
    if (x <= -kLimit) return -(std::int64_t{1} << 62);
    return static_cast<std::int64_t>(x);
}

// Clamps a 64-bit value into the int range.
inline int clamp_to_int(std::int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

inline int truncate_saturated(double x) { return clamp_to_int(truncate_wide(x)); }

// kov_Round's rule (halves away from zero) in 64 bits, saturating as truncate_wide.
inline std::int64_t round_wide(double x) {
    if (x > 0) return truncate_wide(x + 0.5);
    return truncate_wide(x - 0.5);
}

// One row's run of pixels, x = left ... right of row y, all inside the canvas.
// No member initialisers: writers keep batches of them that are never cleared.
struct RowSpan {
    int y, left, right;
};

// Plots the brush at every pixel of each span in turn: the same pixels as
// kov2D_PlotPixel for each x from left to right, the one-pixel brush written
// straight into the row.
void plot_row_spans(const RowSpan* spans, int count);

// The fast line paths' pixels: kov2D_PlotAtOffset at the byte offsets
// first + k x majorStride + ((k x step) >> 16) x minorStride for k = 0 ... n,
// the 16.16 stepping rule walked from the start pixel at first, the one-pixel
// brush written directly. For a line from a start pixel to the right the major
// stride is one pixel (bytesPerPixel) and the minor one a row down (minus a
// row's bytes, the buffer being bottom-up); downward the other way round.
void plot_walk(int first, int n, int majorStride, int minorStride, std::int64_t step);

// kov_Round's rule for a value that is not a NaN and lies well inside the
// 64-bit range (|x| < 2^62): the same result as round_wide, without its tests.
// x + copysign(0.5, x) is x + 0.5 for x > 0 and x - 0.5 for x < 0; for a zero
// it is +-0.5, which truncates to 0 as x - 0.5 does.
inline std::int64_t round_finite(double x) {
    return static_cast<std::int64_t>(x + std::copysign(0.5, x));
}

// The one 3D view, read-only.
const ViewState& view();

// A projected point in canvas pixels.
struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// kov3D_ProjectPoint of p.
ScreenPoint project(const Vector3& p);

// kov3D_DrawTriangle and kov3D_FillTriangle for corners already projected:
// the lines a->b, b->c, c->a and, for the fill, the polygon a, b, c. A caller
// that draws several triangles over the same corners projects each corner
// once; the projection is a pure function of the point and the view.
void draw_projected_triangle(ScreenPoint a, ScreenPoint b, ScreenPoint c);
void fill_projected_triangle(ScreenPoint a, ScreenPoint b, ScreenPoint c);

// Divides v by its length sqrt((z*z + y*y) + x*x). A zero or NaN length leaves
// v as it is and prints "zero-length vector" (no newline) on standard output.
void normalize(Vector3& v);

}  // namespace plot_internal
