#include "plot/draw.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "plot/numeric.h"
#include "plot/raster.h"

namespace kov::plot {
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

// The fast paths' step. Their deltas lie within the image, and for the usual
// image (under 32768 pixels a side) the 16.16 dividend fits 32 bits, where
// the division is cheaper; the quotient is the same either way.
std::int64_t fast_step(int minorDelta, int majorDelta) {
    if (majorDelta == 0) return 0;
    if (minorDelta > -32768 && minorDelta < 32768) return minorDelta * 65536 / majorDelta;
    return step_of(minorDelta, majorDelta);
}

bool inside(const Rect& c, Point p) {
    return p.x >= c.left && p.x <= c.right && p.y >= c.top && p.y <= c.bottom;
}

bool one_pixel(const Pen& pen) { return (pen.brush.halfWidth | pen.brush.halfHeight) == 0; }

// Bytes from one pixel to the next one to the right, and to the next one down.
constexpr int kPixelBytes = 3;
int row_down_bytes(const Image& image) { return static_cast<int>(image.rowStride); }

}  // namespace

void draw_horizontal_run(Image& image, const Pen& pen, Point start, int n) {
    plot_walk(image, pen, pixel_offset(image, start.x, start.y), n, kPixelBytes, 0, 0);
}

void draw_vertical_run(Image& image, const Pen& pen, Point start, int n) {
    plot_walk(image, pen, pixel_offset(image, start.x, start.y), n, row_down_bytes(image), 0, 0);
}

void draw_shallow_line(Image& image, const Pen& pen, Point start, int n, int dx, int dy) {
    plot_walk(image, pen, pixel_offset(image, start.x, start.y), n, kPixelBytes,
              row_down_bytes(image), fast_step(dy, dx));
}

void draw_steep_line(Image& image, const Pen& pen, Point start, int n, int dx, int dy) {
    plot_walk(image, pen, pixel_offset(image, start.x, start.y), n, row_down_bytes(image),
              kPixelBytes, fast_step(dx, dy));
}

void draw_clipped_line(Image& image, const Pen& pen, Point a, Point b) {
    const Rect c = centres_reaching(image, pen.brush);
    const std::int64_t dx = std::int64_t{b.x} - a.x;
    const std::int64_t dy = std::int64_t{b.y} - a.y;
    const bool xMajor = std::abs(dx) > std::abs(dy);
    // Start at the endpoint with the smaller major coordinate.
    const bool swap = xMajor ? a.x > b.x : a.y > b.y;
    const std::int64_t major0 = xMajor ? (swap ? b.x : a.x) : (swap ? b.y : a.y);
    const std::int64_t minor0 = xMajor ? (swap ? b.y : a.y) : (swap ? b.x : a.x);
    const std::int64_t n = xMajor ? std::abs(dx) : std::abs(dy);
    const std::int64_t step = xMajor ? step_of(dy, dx) : step_of(dx, dy);
    // Only the pixels whose brush reaches the clip can draw anything;
    // the accumulator is formed directly for the first of them, so the pixels
    // are those of walking the whole line.
    const std::int64_t majorLow = xMajor ? c.left : c.top;
    const std::int64_t majorHigh = xMajor ? c.right : c.bottom;
    const std::int64_t minorLow = xMajor ? c.top : c.left;
    const std::int64_t minorHigh = xMajor ? c.bottom : c.right;
    const std::int64_t first = std::max<std::int64_t>(0, majorLow - major0);
    const std::int64_t last = std::min<std::int64_t>(n, majorHigh - major0);
    std::int64_t accumulator = minor0 * kOne + first * step;
    for (std::int64_t k = first; k <= last; ++k, accumulator += step) {
        const std::int64_t minor = accumulator >> 16;
        if (minor < minorLow || minor > minorHigh) continue;
        const std::int64_t major = major0 + k;
        plot_pixel(image, pen, static_cast<int>(xMajor ? major : minor),
                   static_cast<int>(xMajor ? minor : major));
    }
}

void draw_line(Image& image, const Pen& pen, Point a, Point b) {
    if (a.x == b.x && a.y == b.y) {
        plot_pixel(image, pen, a.x, a.y);
        return;
    }
    // The byte walk plots a wide brush by the wrapRows rule; a clip brush
    // takes the pixel path.
    if (!(inside(image.clip, a) && inside(image.clip, b)) ||
        (!one_pixel(pen) && pen.brush.edge == BrushEdge::clip)) {
        const Rect c = centres_reaching(image, pen.brush);
        const bool rejected = (a.y < c.top && b.y < c.top) || (a.y > c.bottom && b.y > c.bottom) ||
                              (a.x < c.left && b.x < c.left) || (a.x > c.right && b.x > c.right);
        if (!rejected) draw_clipped_line(image, pen, a, b);
        return;
    }
    // Both endpoints inside: the stepping never leaves their bounding box, so
    // every pixel is inside too and the walk applies. The start is the left
    // endpoint of an x-major line, the upper one otherwise; a diagonal is
    // y-major.
    const int dx = b.x - a.x;
    const int dy = b.y - a.y;
    const int adx = std::abs(dx);
    const int ady = std::abs(dy);
    if (one_pixel(pen)) {
        // Every pixel inside the clip: written without a test each, along
        // the same offsets as the walks below.
        const bool xMajor = adx > ady;
        const Point start = xMajor ? (dx < 0 ? b : a) : (dy < 0 ? b : a);
        const int down = row_down_bytes(image);
        plot_walk_inside(image, pen.color, pixel_offset(image, start.x, start.y),
                         xMajor ? adx : ady, xMajor ? kPixelBytes : down,
                         xMajor ? down : kPixelBytes,
                         xMajor ? fast_step(dy, dx) : fast_step(dx, dy));
        return;
    }
    if (adx > ady) {
        const Point start = dx < 0 ? b : a;
        if (dy == 0) {
            draw_horizontal_run(image, pen, start, adx);
        } else {
            draw_shallow_line(image, pen, start, adx, dx, dy);
        }
    } else {
        const Point start = dy < 0 ? b : a;
        if (dx == 0) {
            draw_vertical_run(image, pen, start, ady);
        } else {
            draw_steep_line(image, pen, start, ady, dx, dy);
        }
    }
}

namespace {

// Differences in 64 bits, so that no vertex can overflow them; for
// image-sized coordinates they equal the int differences.
PolygonEdge edge_between(Point a, Point b) {
    return {std::min(a.y, b.y), std::max(a.y, b.y), a.x, a.y,
            static_cast<double>(std::int64_t{b.x} - a.x) /
                static_cast<double>(std::int64_t{b.y} - a.y)};
}

// Where the edge crosses row r: the row's offset from the start vertex times
// the slope, rounded halves away from zero, added to the start's x. The row
// lies between the edge's ends, so the product is at most the edge's x
// difference: finite and far inside the 64-bit range.
inline std::int64_t crossing(const PolygonEdge& e, int r) {
    const double offset = static_cast<double>(std::int64_t{r} - e.yStart) * e.slope;
    return e.xStart + numeric::round_finite(offset);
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

// The rows' spans, cut to the columns whose brush reaches the clip, handed on
// in batches.
struct SpanBatch {
    static constexpr int kCapacity = 64;  // spans
    Image* image = nullptr;
    const Pen* pen = nullptr;
    int left = 0;  // the columns whose brush reaches the clip
    int right = -1;
    RowSpan spans[kCapacity];
    int count = 0;

    void add(int r, const Crossings& row) {
        if (row.any) add(r, row.left, row.right);
    }
    void add(int r, std::int64_t from, std::int64_t to) {
        from = std::max<std::int64_t>(from, left);
        to = std::min<std::int64_t>(to, right);
        if (from > to) return;
        spans[count++] = {r, static_cast<int>(from), static_cast<int>(to)};
        if (count == kCapacity) flush();
    }
    void flush() {
        if (count > 0) plot_row_spans(*image, *pen, spans, count);
        count = 0;
    }
};

// The rows' spans of a one-pixel pen, every span inside the clip, written
// straight into the rows as they come: the pixels plot_row_spans writes for
// the same spans. All but a span's last pixel take one four-byte store whose
// fourth byte, the next pixel's red, is written again with that pixel.
struct DirectSpans {
    unsigned char* rows = nullptr;  // the pixels from the first row on
    std::ptrdiff_t stride = 0;
    std::uint32_t word = 0;  // red, green, blue, red

    DirectSpans(Image& image, Color color)
        : rows(image.pixels.data() + image.firstRow), stride(image.rowStride) {
        const std::uint32_t c = static_cast<std::uint32_t>(color);
        const std::uint32_t red = (c >> 16) & 0xFF;
        word = red | (c & 0xFF00) | (c & 0xFF) << 16 | red << 24;
    }
    void add(int r, const Crossings& row) {
        if (row.any) add(r, row.left, row.right);
    }
    void add(int r, std::int64_t from, std::int64_t to) {
        // The pen in locals: the stores into the rows could otherwise alias
        // the members, and the compiler would load them again for each pixel.
        const std::uint32_t pen = word;
        unsigned char* p = rows + r * stride + from * 3;
        for (std::int64_t x = from; x < to; ++x, p += 3) std::memcpy(p, &pen, 4);
        p[0] = static_cast<unsigned char>(pen);
        p[1] = static_cast<unsigned char>(pen >> 8);
        p[2] = static_cast<unsigned char>(pen >> 16);
    }
    void flush() {}
};

// Rows first ... last, each crossed by exactly the two edges a and b.
template <class Spans>
void two_edge_rows(const PolygonEdge& a, const PolygonEdge& b, std::int64_t first,
                   std::int64_t last, Spans& spans) {
    const PolygonEdge ea = a;  // copies: the batch's stores cannot change them
    const PolygonEdge eb = b;
    for (std::int64_t r = first; r <= last; ++r) {
        const std::int64_t ca = crossing(ea, static_cast<int>(r));
        const std::int64_t cb = crossing(eb, static_cast<int>(r));
        spans.add(static_cast<int>(r), std::min(ca, cb), std::max(ca, cb));
    }
}

template <class Spans>
void triangle_rows(const PolygonEdge* longEdge, const PolygonEdge* upper, const PolygonEdge* lower,
                   int rowFirst, int rowLast, std::int64_t ymid, Spans& spans) {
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

// The general rule with the vertex rows ymin <= ymid <= ymax known. The edge
// from the top vertex to the bottom one (long) touches every row; the edge
// ending at the middle vertex from above (upper) touches the rows down to
// ymid, the one leaving it downward (lower) the rows from ymid on. So each row
// takes exactly the edges whose row range holds it, without testing every
// edge in every row.
void fill_triangle(Image& image, const Pen& pen, Point v0, Point v1, Point v2) {
    const Rect c = one_pixel(pen) ? image.clip : centres_reaching(image, pen.brush);
    const int ymin = std::min(std::min(v0.y, v1.y), v2.y);
    const int ymax = std::max(std::max(v0.y, v1.y), v2.y);
    const int rowFirst = std::max(ymin, c.top);
    const int rowLast = std::min(ymax, c.bottom);
    if (rowFirst > rowLast || ymin == ymax) return;  // all on one row: no edge crosses
    const std::int64_t ymid = std::int64_t{v0.y} + v1.y + v2.y - ymin - ymax;

    // The edges in the general order (v2 -> v0, v0 -> v1, v1 -> v2), each
    // slope divided once; horizontal ones are left out.
    PolygonEdge edges[3];
    int edgeCount = 0;
    if (v2.y != v0.y) edges[edgeCount++] = edge_between(v2, v0);
    if (v0.y != v1.y) edges[edgeCount++] = edge_between(v0, v1);
    if (v1.y != v2.y) edges[edgeCount++] = edge_between(v1, v2);
    const PolygonEdge* longEdge = nullptr;
    const PolygonEdge* upper = nullptr;
    const PolygonEdge* lower = nullptr;
    for (int e = 0; e < edgeCount; ++e) {
        const PolygonEdge& edge = edges[e];
        if (longEdge == nullptr && edge.yLow == ymin && edge.yHigh == ymax) {
            longEdge = &edge;
        } else if (edge.yLow == ymin && edge.yHigh == ymid) {
            upper = &edge;
        } else {
            lower = &edge;
        }
    }

    // A crossing lies between its edge's end columns, so a triangle whose
    // corners lie within the clip's columns has every span inside the clip.
    const int xmin = std::min(std::min(v0.x, v1.x), v2.x);
    const int xmax = std::max(std::max(v0.x, v1.x), v2.x);
    if (one_pixel(pen) && !image.pixels.empty() && xmin >= c.left && xmax <= c.right) {
        DirectSpans spans(image, pen.color);
        triangle_rows(longEdge, upper, lower, rowFirst, rowLast, ymid, spans);
        return;
    }
    SpanBatch spans;
    spans.image = &image;
    spans.pen = &pen;
    spans.left = c.left;
    spans.right = c.right;
    triangle_rows(longEdge, upper, lower, rowFirst, rowLast, ymid, spans);
}

Status fill_polygon(Image& image, const Pen& pen, std::span<const Point> vertices,
                    std::span<PolygonEdge> edges) {
    const std::size_t n = vertices.size();
    if (n == 0) return Status::ok;
    const Point* v = vertices.data();
    if (n == 3) {
        fill_triangle(image, pen, v[0], v[1], v[2]);
        return Status::ok;
    }
    if (edges.size() < n) return Status::tooManyVertices;
    const Rect c = centres_reaching(image, pen.brush);
    int ymin = v[0].y;
    int ymax = v[0].y;
    for (std::size_t i = 1; i < n; ++i) {
        ymin = std::min(ymin, v[i].y);
        ymax = std::max(ymax, v[i].y);
    }
    const int rowFirst = std::max(ymin, c.top);
    const int rowLast = std::min(ymax, c.bottom);
    if (rowFirst > rowLast) return Status::ok;

    // Each edge's slope once per fill: the same double division of the same
    // two differences that every row of the edge would make. Horizontal edges
    // never cross a row and are left out. Edge j runs from vertex p = j - 1
    // (the last vertex for j = 0) to vertex j.
    std::size_t edgeCount = 0;
    for (std::size_t j = 0, p = n - 1; j < n; p = j++) {
        if (v[p].y != v[j].y) edges[edgeCount++] = edge_between(v[p], v[j]);
    }
    SpanBatch spans;
    spans.image = &image;
    spans.pen = &pen;
    spans.left = c.left;
    spans.right = c.right;
    for (int r = rowFirst; r <= rowLast; ++r) {
        Crossings row;
        for (std::size_t e = 0; e < edgeCount; ++e) {
            if (r >= edges[e].yLow && r <= edges[e].yHigh) row.add(crossing(edges[e], r));
        }
        spans.add(r, row);
    }
    spans.flush();
    return Status::ok;
}

}  // namespace kov::plot
