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
    if (ymin > ymax) return;

    // Each edge's slope once per fill: the same double division of the same
    // two differences that every row of the edge would make. Horizontal edges
    // never cross a row and are left out. Edge j runs from vertex p = j - 1
    // (the last vertex for j = 0) to vertex j; differences are taken in 64 bits
    // so that no vertex can overflow them, and for canvas-sized coordinates
    // they equal the int differences.
    struct Edge {
        int yLow, yHigh;  // rows the edge touches, ends included
        int xStart, yStart;
        double slope;  // (x_j - x_p) / (y_j - y_p)
    };
    Edge edges[kPolygonMaxVertices];
    int edgeCount = 0;
    for (int j = 0, p = n - 1; j < n; p = j++) {
        const Vertex& a = v[p];
        const Vertex& b = v[j];
        if (a.y == b.y) continue;
        edges[edgeCount++] = {std::min(a.y, b.y), std::max(a.y, b.y), a.x, a.y,
                              static_cast<double>(std::int64_t{b.x} - a.x) /
                                  static_cast<double>(std::int64_t{b.y} - a.y)};
    }

    for (int r = ymin; r <= ymax; ++r) {
        std::int64_t left = 0;
        std::int64_t right = -1;
        bool crossed = false;
        for (int e = 0; e < edgeCount; ++e) {
            const Edge& edge = edges[e];
            if (r < edge.yLow || r > edge.yHigh) continue;
            // The row's offset from the start vertex times the slope, rounded
            // halves away from zero. The row lies between the edge's ends, so
            // the product is at most the edge's x difference: finite and far
            // inside the 64-bit range.
            const double offset = static_cast<double>(std::int64_t{r} - edge.yStart) * edge.slope;
            const std::int64_t crossing = edge.xStart + plot_internal::round_finite(offset);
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
