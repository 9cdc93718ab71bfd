// The 2D primitives on a small guarded canvas with arbitrary arguments: brush
// plots at any pixel or offset, lines between any int points, polygons of up
// to 600 vertices anywhere, clears and red-blue swaps. After every call the
// guard bytes around the buffer must be intact.

#include <cstddef>
#include <cstdint>

#include "tests/support/guarded_canvas.h"
#include "fuzz/input.h"
#include "fuzz/targets.h"
#include "plot/canvas.h"
#include "plot/lines.h"
#include "plot/polygons.h"

namespace {

constexpr int kMaxCalls = 64;          // per input
constexpr int kMaxPolygonCalls = 600;  // vertices per polygon, the first included

}  // namespace

const char* check_plot_2d(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    test_support::GuardedCanvas canvas;
    test_support::open_guarded_canvas(canvas, fuzz_small(in, 0, 33), fuzz_small(in, 0, 33));
    for (int call = 0; call < kMaxCalls && !fuzz_empty(in); ++call) {
        switch (fuzz_byte(in) % 8) {
            case 0: kov2D_SetPenSize(fuzz_pen_size(in)); break;
            case 1: kov2D_SetColor(fuzz_int32(in)); break;
            case 2: {
                const int x = fuzz_coordinate(in);
                kov2D_PlotPixel(x, fuzz_coordinate(in));
                break;
            }
            case 3: {
                // Offsets near the buffer and anywhere in the int range.
                const bool near = fuzz_byte(in) < 192;
                kov2D_PlotAtOffset(near ? fuzz_small(in, -16, 256) * 13 - 64 : fuzz_int32(in));
                break;
            }
            case 4:
            case 5: {
                const int x1 = fuzz_coordinate(in);
                const int y1 = fuzz_coordinate(in);
                const int x2 = fuzz_coordinate(in);
                kov2D_DrawLine(x1, y1, x2, fuzz_coordinate(in));
                break;
            }
            case 6: {
                const int x = fuzz_coordinate(in);
                kov2D_BeginPolygon(x, fuzz_coordinate(in));
                // Up to 600 more vertices; past the input's end they repeat (0, 0).
                int count = fuzz_small(in, 0, 12);
                if (fuzz_byte(in) >= 224)
                    count = (fuzz_byte(in) * 256 + fuzz_byte(in)) % kMaxPolygonCalls;
                for (int v = 0; v < count; ++v) {
                    const int vx = fuzz_coordinate(in);
                    kov2D_AddPolygonVertex(vx, fuzz_coordinate(in));
                }
                kov2D_FillPolygon();
                if (plot_testing::polygon_vertex_count() > kPolygonMaxVertices) {
                    return "the polygon list holds more than 499 vertices";
                }
                break;
            }
            default:
                if (fuzz_byte(in) & 1) {
                    kov2D_SetBackgroundColor(fuzz_int32(in));
                    kov2D_ClearCanvas();
                } else {
                    kov2D_SwapRedBlue(canvas.pixels());
                }
                break;
        }
        if (!canvas.guards_intact()) return "a 2D primitive wrote outside the canvas buffer";
    }
    return nullptr;
}
