// Drawing speed of the plotting component on the demo's 6000 x 4800 canvas:
// lines (fast and clipped paths), polygon fill, and shaded patches.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "plot/canvas.h"
#include "plot/lines.h"
#include "plot/polygons.h"
#include "plot/surface.h"
#include "plot/view.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4800;

std::vector<unsigned char>& demo_canvas() {
    static std::vector<unsigned char> buffer = [] {
        std::vector<unsigned char> b(kWidth * kHeight * 3 + 1);
        kov2D_InitializeCanvas(kWidth, kHeight, b.data());
        return b;
    }();
    kov2D_SetPenSize(0);
    kov2D_SetColor(0xFF0000);
    return buffer;
}

struct Segment {
    int x1, y1, x2, y2;
};

std::vector<Segment> random_segments(int count, int lo, int hiX, int hiY, int span) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> xs(lo, hiX);
    std::uniform_int_distribution<int> ys(lo, hiY);
    std::uniform_int_distribution<int> ds(-span, span);
    std::vector<Segment> s(count);
    for (Segment& seg : s) {
        seg = {xs(random), ys(random), 0, 0};
        seg.x2 = seg.x1 + ds(random);
        seg.y2 = seg.y1 + ds(random);
    }
    return s;
}

// Short lines wholly inside, as the outlines of the demo's triangles are.
void BM_ShortLinesInside(benchmark::State& state) {
    demo_canvas();
    const auto segments = random_segments(4096, 20, kWidth - 21, kHeight - 21, 20);
    for (auto _ : state) {
        for (const Segment& s : segments) kov2D_DrawLine(s.x1, s.y1, s.x2, s.y2);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(segments.size()));
}
BENCHMARK(BM_ShortLinesInside);

// Long lines that cross the border, through the clipped path.
void BM_LongLinesClipped(benchmark::State& state) {
    demo_canvas();
    const auto segments = random_segments(256, -3000, kWidth + 3000, kHeight + 3000, 9000);
    for (auto _ : state) {
        for (const Segment& s : segments) kov2D_DrawLine(s.x1, s.y1, s.x2, s.y2);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(segments.size()));
}
BENCHMARK(BM_LongLinesClipped);

// Small triangles of a few dozen pixels, the demo's typical fill.
void BM_FillSmallTriangles(benchmark::State& state) {
    demo_canvas();
    const auto segments = random_segments(4096, 20, kWidth - 21, kHeight - 21, 8);
    for (auto _ : state) {
        for (const Segment& s : segments) {
            kov2D_BeginPolygon(s.x1, s.y1);
            kov2D_AddPolygonVertex(s.x2, s.y1);
            kov2D_AddPolygonVertex(s.x1, s.y2);
            kov2D_FillPolygon();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(segments.size()));
}
BENCHMARK(BM_FillSmallTriangles);

// One column of the demo's surface cells on its view, gently sloping as most of
// the surface is.
void BM_SurfacePatches(benchmark::State& state) {
    demo_canvas();
    kov3D_InitializePrism(-2.5, -1.8, 0.0, 1.15, 1.8, 1.0, 1, 2000.0, 240.0, 30.0, -7500.0,
                          10000.0);
    for (auto _ : state) {
        for (double y = -1.8; y < 1.8; y += 0.005) {
            kov3D_DrawSurfacePatch(0.0, y, 0.25, 0.005, y, 0.251, 0.005, y + 0.005, 0.252, 0.0,
                                   y + 0.005, 0.251, 0, 0, 0, 0, 255, 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * 721);
}
BENCHMARK(BM_SurfacePatches);

void BM_ClearCanvas(benchmark::State& state) {
    demo_canvas();
    kov2D_SetBackgroundColor(0xFFFFFF);
    for (auto _ : state) kov2D_ClearCanvas();
}
BENCHMARK(BM_ClearCanvas);

}  // namespace

BENCHMARK_MAIN();
