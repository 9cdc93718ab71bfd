#include "plot/lines.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "plot/canvas.h"
#include "plot/internal.h"

namespace {

// 16.16 fixed point: whole pixels in the high 16 bits, the fraction in the low
// 16. The arithmetic is 64-bit so that no coordinate or delta can overflow;
// within +-32767 every value equals its 32-bit counterpart.
constexpr std::int64_t kOne = 65536;

// The minor axis advances by step per pixel of the major axis; the division
// truncates toward zero, so the step is the same whichever endpoint comes first.
std::int64_t step_of(std::int64_t minorDelta, std::int64_t majorDelta) {
    return majorDelta == 0 ? 0 : minorDelta * kOne / majorDelta;
}

// The stepping rule shared by every path: pixel k of a line that starts at
// (major0, minor0) has major coordinate major0 + k and minor coordinate
// (minor0 x 65536 + k x step) >> 16, no half-pixel bias, the shift flooring.
// Visits k = first ... last.
template <class Visit>
void walk(std::int64_t major0, std::int64_t minor0, std::int64_t step, std::int64_t first,
          std::int64_t last, Visit visit) {
    std::int64_t accumulator = minor0 * kOne + first * step;
    for (std::int64_t k = first; k <= last; ++k, accumulator += step) {
        visit(major0 + k, accumulator >> 16);
    }
}

}  // namespace

namespace {

// The fast paths' step. Their deltas lie within the canvas, and for the usual
// canvas (under 32768 pixels a side) the 16.16 dividend fits 32 bits, where
// the division is cheaper; the quotient is the same either way.
std::int64_t fast_step(int minorDelta, int majorDelta) {
    if (majorDelta == 0) return 0;
    if (minorDelta > -32768 && minorDelta < 32768) return minorDelta * 65536 / majorDelta;
    return step_of(minorDelta, majorDelta);
}

// Bytes from one pixel to the next one to the right, and to the next one down.
int pixel_bytes() { return plot_internal::canvas().bytesPerPixel; }
int row_down_bytes() {
    const Canvas& c = plot_internal::canvas();
    return -(c.width * c.bytesPerPixel);  // the buffer is bottom-up
}

}  // namespace

void kov2D_HorizontalRun(int x, int y, int n) {
    plot_internal::plot_walk(kov2D_PixelOffset(x, y), n, pixel_bytes(), 0, 0);
}

void kov2D_VerticalRun(int x, int y, int n) {
    plot_internal::plot_walk(kov2D_PixelOffset(x, y), n, row_down_bytes(), 0, 0);
}

void kov2D_ShallowLine(int x, int y, int n, int dx, int dy) {
    plot_internal::plot_walk(kov2D_PixelOffset(x, y), n, pixel_bytes(), row_down_bytes(),
                             fast_step(dy, dx));
}

void kov2D_SteepLine(int x, int y, int n, int dx, int dy) {
    plot_internal::plot_walk(kov2D_PixelOffset(x, y), n, row_down_bytes(), pixel_bytes(),
                             fast_step(dx, dy));
}

void kov2D_ClippedLine(int x1, int y1, int x2, int y2) {
    const Canvas& c = plot_internal::canvas();
    const std::int64_t dx = std::int64_t{x2} - x1;
    const std::int64_t dy = std::int64_t{y2} - y1;
    const bool xMajor = std::abs(dx) > std::abs(dy);
    // Start at the endpoint with the smaller major coordinate.
    const bool swap = xMajor ? x1 > x2 : y1 > y2;
    const std::int64_t major0 = xMajor ? (swap ? x2 : x1) : (swap ? y2 : y1);
    const std::int64_t minor0 = xMajor ? (swap ? y2 : y1) : (swap ? x2 : x1);
    const std::int64_t n = xMajor ? std::abs(dx) : std::abs(dy);
    const std::int64_t step = xMajor ? step_of(dy, dx) : step_of(dx, dy);
    // Only the pixels whose major coordinate lies on the canvas can be drawn;
    // the accumulator is formed directly for the first of them, so the pixels
    // are those of walking the whole line.
    const std::int64_t majorEnd = xMajor ? c.width : c.height;
    const std::int64_t minorEnd = xMajor ? c.height : c.width;
    const std::int64_t first = std::max<std::int64_t>(0, -major0);
    const std::int64_t last = std::min<std::int64_t>(n, majorEnd - 1 - major0);
    walk(major0, minor0, step, first, last, [&](std::int64_t major, std::int64_t minor) {
        if (minor < 0 || minor >= minorEnd) return;
        const int x = static_cast<int>(xMajor ? major : minor);
        const int y = static_cast<int>(xMajor ? minor : major);
        kov2D_PlotPixel(x, y);
    });
}

void kov2D_DrawLine(int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y1 == y2) {
        kov2D_PlotPixel(x1, y1);
        return;
    }
    const Canvas& c = plot_internal::canvas();
    const bool inside1 = x1 >= 0 && x1 < c.width && y1 >= 0 && y1 < c.height;
    const bool inside2 = x2 >= 0 && x2 < c.width && y2 >= 0 && y2 < c.height;
    if (!(inside1 && inside2)) {
        const bool rejected = (y1 < 0 && y2 < 0) || (y1 >= c.height && y2 >= c.height) ||
                              (x1 < 0 && x2 < 0) || (x1 >= c.width && x2 >= c.width);
        if (!rejected) kov2D_ClippedLine(x1, y1, x2, y2);
        return;
    }
    // Both endpoints inside: the stepping never leaves their bounding box, so
    // every pixel is inside too and the fast paths apply. The start is the
    // left endpoint of an x-major line, the upper one otherwise; a diagonal is
    // y-major.
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int adx = std::abs(dx);
    const int ady = std::abs(dy);
    if (adx > ady) {
        const int startX = dx < 0 ? x2 : x1;
        const int startY = dx < 0 ? y2 : y1;
        if (dy == 0) {
            kov2D_HorizontalRun(startX, startY, adx);
        } else {
            kov2D_ShallowLine(startX, startY, adx, dx, dy);
        }
    } else {
        const int startX = dy < 0 ? x2 : x1;
        const int startY = dy < 0 ? y2 : y1;
        if (dx == 0) {
            kov2D_VerticalRun(startX, startY, ady);
        } else {
            kov2D_SteepLine(startX, startY, ady, dx, dy);
        }
    }
}
