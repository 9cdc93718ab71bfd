// The 3D view and the shaded surface patches with arbitrary doubles (NaNs and
// infinities included) on a small guarded canvas: views of any box and angle,
// projections of any point, triangles, quadrilaterals and patches with any
// options and shades. After every call the guard bytes must be intact.

#include <cstddef>
#include <cstdint>

#include "tests/support/guarded_canvas.h"
#include "fuzz/input.h"
#include "fuzz/targets.h"
#include "plot/canvas.h"
#include "plot/surface.h"
#include "plot/view.h"

namespace {

constexpr int kMaxCalls = 32;  // per input

struct Point {
    double x, y, z;
};

Point any_point(FuzzInput& in) {
    const double x = fuzz_any_double(in);
    const double y = fuzz_any_double(in);
    return {x, y, fuzz_any_double(in)};
}

// The demo's view, scaled to the canvas, or one made of arbitrary doubles.
void set_view(FuzzInput& in, const test_support::GuardedCanvas& canvas) {
    if (fuzz_byte(in) < 128) {
        const double half = canvas.width > 0 ? canvas.width / 3.0 : 1.0;
        kov3D_InitializePrism(-2.5, -1.8, 0.0, 1.15, 1.8, 1.0, 1, half, 240.0, 30.0,
                              -7500.0 * half / 2000.0, 10000.0 * half / 2000.0);
        return;
    }
    const Point a = any_point(in);
    const Point b = any_point(in);
    const int keepBox = fuzz_byte(in) & 1;
    const double halfSize = fuzz_any_double(in);
    const double azimuth = fuzz_any_double(in);
    const double elevation = fuzz_any_double(in);
    const double eyeDepth = fuzz_any_double(in);
    kov3D_InitializePrism(a.x, a.y, a.z, b.x, b.y, b.z, keepBox, halfSize, azimuth, elevation,
                          eyeDepth, fuzz_any_double(in));
}

}  // namespace

const char* check_plot_3d(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    test_support::GuardedCanvas canvas;
    test_support::open_guarded_canvas(canvas, fuzz_small(in, 0, 33), fuzz_small(in, 0, 33));
    for (int call = 0; call < kMaxCalls && !fuzz_empty(in); ++call) {
        switch (fuzz_byte(in) % 6) {
            case 0: set_view(in, canvas); break;
            case 1: {
                const Point p = any_point(in);
                int px = 0;
                int py = 0;
                kov3D_ProjectPoint(p.x, p.y, p.z, &px, &py);
                break;
            }
            case 2: {
                const Point p1 = any_point(in);
                const Point p2 = any_point(in);
                const Point p3 = any_point(in);
                if (fuzz_byte(in) & 1) {
                    kov3D_FillTriangle(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z);
                } else {
                    kov3D_DrawTriangle(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z);
                }
                break;
            }
            case 3: {
                const Point p1 = any_point(in);
                const Point p2 = any_point(in);
                const Point p3 = any_point(in);
                const Point p4 = any_point(in);
                kov3D_DrawQuad(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z, p4.x, p4.y,
                               p4.z);
                break;
            }
            case 4: kov2D_SetPenSize(fuzz_pen_size(in)); break;
            default: {
                const Point p1 = any_point(in);
                const Point p2 = any_point(in);
                const Point p3 = any_point(in);
                const Point p4 = any_point(in);
                const std::uint8_t options = fuzz_byte(in);
                const int shadeMin = fuzz_byte(in) < 200 ? fuzz_small(in, 0, 256) : fuzz_int32(in);
                const int shadeMax = fuzz_byte(in) < 200 ? fuzz_small(in, 0, 256) : fuzz_int32(in);
                kov3D_DrawSurfacePatch(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z, p4.x,
                                       p4.y, p4.z, options & 1, (options >> 1) & 1,
                                       (options >> 2) & 1, shadeMin, shadeMax, (options >> 3) & 1);
                break;
            }
        }
        if (!canvas.guards_intact()) return "a 3D operation wrote outside the canvas buffer";
    }
    return nullptr;
}
