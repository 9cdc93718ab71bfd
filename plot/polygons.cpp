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

// A non-horizontal edge as the fill uses it. No member initialisers: a fill
// keeps a table of 499 of them on the stack, which is never cleared.
struct Edge {
    int yLow, yHigh;     // the rows it touches, ends included
    int xStart, yStart;  // its start vertex p
    double slope;        // (x_j - x_p) / (y_j - y_p)
};

// Differences in 64 bits, so that no vertex can overflow them; for
// canvas-sized coordinates they equal the int differences.
Edge edge_between(const Vertex& a, const Vertex& b) {
    return {std::min(a.y, b.y), std::max(a.y, b.y), a.x, a.y,
            static_cast<double>(std::int64_t{b.x} - a.x) /
                static_cast<double>(std::int64_t{b.y} - a.y)};
}

// Where the edge crosses row r: the row's offset from the start vertex times
// the slope, rounded halves away from zero, added to the start's x. The row
// lies between the edge's ends, so the product is at most the edge's x
// difference: finite and far inside the 64-bit range.
inline std::int64_t crossing(const Edge& e, int r) {
    const double offset = static_cast<double>(std::int64_t{r} - e.yStart) * e.slope;
    return e.xStart + plot_internal::round_finite(offset);
}

// The leftmost and rightmost crossing of one row.
struct Crossings {
    std::int64_t left = 0;
    std::int64_t right = -1;
    bool any = false;
    void add(std::int64_t x) {
        if (!any || x < left) left = x;
        if (!any || x > right) right = x;
        any = true;
    }
};

// The rows' spans, clipped to the canvas, handed to the canvas in batches.
struct SpanBatch {
    static constexpr int kCapacity = 64;  // spans
    int width = 0;                        // the canvas's
    plot_internal::RowSpan spans[kCapacity];
    int count = 0;

    void add(int r, const Crossings& row) {
        if (row.any) add(r, row.left, row.right);
    }
    void add(int r, std::int64_t left, std::int64_t right) {
        left = std::max<std::int64_t>(left, 0);
        right = std::min<std::int64_t>(right, width - 1);
        if (left > right) return;
        spans[count++] = {r, static_cast<int>(left), static_cast<int>(right)};
        if (count == kCapacity) flush();
    }
    void flush() {
        if (count > 0) plot_internal::plot_row_spans(spans, count);
        count = 0;
    }
};

// Rows first ... last, each crossed by exactly the two edges a and b.
void two_edge_rows(const Edge& a, const Edge& b, std::int64_t first, std::int64_t last,
                   SpanBatch& spans) {
    const Edge ea = a;  // copies: the batch's stores cannot change them
    const Edge eb = b;
    for (std::int64_t r = first; r <= last; ++r) {
        const std::int64_t ca = crossing(ea, static_cast<int>(r));
        const std::int64_t cb = crossing(eb, static_cast<int>(r));
        spans.add(static_cast<int>(r), std::min(ca, cb), std::max(ca, cb));
    }
}

// The fill of a triangle, the only polygon the component's 3D operations
// fill: the general rule, with the vertex rows ymin <= ymid <= ymax known. The
// edge from the top vertex to the bottom one (long) touches every row; the
// edge ending at the middle vertex from above (upper) touches the rows down to
// ymid, the one leaving it downward (lower) the rows from ymid on. So each row
// takes exactly the edges whose row range holds it, without testing every
// edge in every row.
void fill_triangle(const Vertex& v0, const Vertex& v1, const Vertex& v2) {
    const Canvas& c = plot_internal::canvas();
    const int ymin = std::min(std::min(v0.y, v1.y), v2.y);
    const int ymax = std::max(std::max(v0.y, v1.y), v2.y);
    const int rowFirst = std::max(ymin, 0);
    const int rowLast = std::min(ymax, c.height - 1);
    if (rowFirst > rowLast || ymin == ymax) return;  // all on one row: no edge crosses
    const std::int64_t ymid = std::int64_t{v0.y} + v1.y + v2.y - ymin - ymax;

    // The edges in the general order (v2 -> v0, v0 -> v1, v1 -> v2), each
    // slope divided once; horizontal ones are left out.
    Edge edges[3];
    int edgeCount = 0;
    if (v2.y != v0.y) edges[edgeCount++] = edge_between(v2, v0);
    if (v0.y != v1.y) edges[edgeCount++] = edge_between(v0, v1);
    if (v1.y != v2.y) edges[edgeCount++] = edge_between(v1, v2);
    const Edge* longEdge = nullptr;
    const Edge* upper = nullptr;
    const Edge* lower = nullptr;
    for (int e = 0; e < edgeCount; ++e) {
        const Edge& edge = edges[e];
        if (longEdge == nullptr && edge.yLow == ymin && edge.yHigh == ymax) {
            longEdge = &edge;
        } else if (edge.yLow == ymin && edge.yHigh == ymid) {
            upper = &edge;
        } else {
            lower = &edge;
        }
    }

    SpanBatch spans;
    spans.width = c.width;
    // Rows above the middle vertex have an upper edge, rows below it a lower one.
    if (upper != nullptr) {
        two_edge_rows(*longEdge, *upper, rowFirst, std::min<std::int64_t>(rowLast, ymid - 1),
                      spans);
    }
    if (ymid >= rowFirst && ymid <= rowLast) {
        const int r = static_cast<int>(ymid);
        Crossings row;
        row.add(crossing(*longEdge, r));
        if (upper != nullptr) row.add(crossing(*upper, r));
        if (lower != nullptr) row.add(crossing(*lower, r));
        spans.add(r, row);
    }
    if (lower != nullptr) {
        two_edge_rows(*longEdge, *lower, std::max<std::int64_t>(rowFirst, ymid + 1), rowLast,
                      spans);
    }
    spans.flush();
}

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
    const Vertex* v = polygon.vertices;
    if (n == 3) {
        fill_triangle(v[0], v[1], v[2]);
        return;
    }
    const Canvas& c = plot_internal::canvas();
    int ymin = v[0].y;
    int ymax = v[0].y;
    for (int i = 1; i < n; ++i) {
        ymin = std::min(ymin, v[i].y);
        ymax = std::max(ymax, v[i].y);
    }
    const int rowFirst = std::max(ymin, 0);
    const int rowLast = std::min(ymax, c.height - 1);
    if (rowFirst > rowLast) return;

    // Each edge's slope once per fill: the same double division of the same
    // two differences that every row of the edge would make. Horizontal edges
    // never cross a row and are left out. Edge j runs from vertex p = j - 1
    // (the last vertex for j = 0) to vertex j.
    Edge edges[kPolygonMaxVertices];
    int edgeCount = 0;
    for (int j = 0, p = n - 1; j < n; p = j++) {
        if (v[p].y != v[j].y) edges[edgeCount++] = edge_between(v[p], v[j]);
    }
    SpanBatch spans;
    spans.width = c.width;
    for (int r = rowFirst; r <= rowLast; ++r) {
        Crossings row;
        for (int e = 0; e < edgeCount; ++e) {
            if (r >= edges[e].yLow && r <= edges[e].yHigh) row.add(crossing(edges[e], r));
        }
        spans.add(r, row);
    }
    spans.flush();
}
