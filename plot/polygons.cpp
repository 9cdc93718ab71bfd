#include "plot/polygons.h"

#include <algorithm>
#include <cstdint>

#include "plot/canvas.h"
#include "plot/internal.h"
#include "plot/testing.h"

namespace {

struct Vertex {
    int x = 0;
    int y = 0;
};

struct PolygonState {
    Vertex vertices[kPolygonMaxVertices + 1];  // one slot more than is ever used
    int count = 0;
};
PolygonState polygon;  // the one vertex list

}  // namespace

void plot_testing::reset_polygon() { polygon = {}; }
int plot_testing::polygon_vertex_count() { return polygon.count; }

void kov2D_BeginPolygon(int x, int y) {
    polygon.count = 0;
    kov2D_AddPolygonVertex(x, y);
}

void kov2D_AddPolygonVertex(int x, int y) {
    if (polygon.count >= kPolygonMaxVertices) return;
    polygon.vertices[polygon.count] = {x, y};
    ++polygon.count;
}

void kov2D_FillPolygon() {
    const int n = polygon.count;
    if (n == 0) return;
    const Canvas& c = plot_internal::canvas();
    const Vertex* v = polygon.vertices;
    int ymin = v[0].y;
    int ymax = v[0].y;
    for (int i = 1; i < n; ++i) {
        ymin = std::min(ymin, v[i].y);
        ymax = std::max(ymax, v[i].y);
    }
    ymin = std::max(ymin, 0);
    ymax = std::min(ymax, c.height - 1);
    for (int r = ymin; r <= ymax; ++r) {
        // Edge j runs from vertex p = j - 1 (the last vertex for j = 0) to vertex
        // j. Differences are taken in 64 bits so that no vertex can overflow them;
        // for canvas-sized coordinates they equal the int differences.
        std::int64_t left = 0;
        std::int64_t right = -1;
        bool crossed = false;
        for (int j = 0, p = n - 1; j < n; p = j++) {
            const Vertex& a = v[p];
            const Vertex& b = v[j];
            if ((a.y < r && b.y < r) || (a.y > r && b.y > r) || a.y == b.y) continue;
            // The slope first, as one double division, then times the row offset;
            // the rounding applies to the offset from the edge's start vertex.
            const double s = static_cast<double>(std::int64_t{b.x} - a.x) /
                             static_cast<double>(std::int64_t{b.y} - a.y);
            const double offset = static_cast<double>(std::int64_t{r} - a.y) * s;
            const std::int64_t crossing = a.x + plot_internal::round_wide(offset);
            if (!crossed || crossing < left) left = crossing;
            if (!crossed || crossing > right) right = crossing;
            crossed = true;
        }
        if (!crossed) continue;
        left = std::max<std::int64_t>(left, 0);
        right = std::min<std::int64_t>(right, c.width - 1);
        if (left > right) continue;
        plot_internal::plot_row_span(r, static_cast<int>(left), static_cast<int>(right));
    }
}
