#include "figure/sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "figure/figure.h"
#include "plot/draw.h"
#include "plot/numeric.h"
#include "plot/patch.h"
#include "plot/raster.h"

namespace kov::figure {
namespace {

using kov::plot::Color;
using kov::plot::Pen;
using kov::plot::Point;

constexpr int kMostCorners = 8;

// The pixel of a position: the raster sheet's own positions are whole
// pixels; a position offset from one (a tick's end) goes to the nearest.
Point pixel(Spot s) {
    namespace numeric = kov::plot::numeric;
    return {numeric::clamp_to_int(numeric::round_wide(s.x)),
            numeric::clamp_to_int(numeric::round_wide(s.y))};
}

// The pixel of a position At gave, which is a whole pixel in the int range.
Point whole(Spot s) { return {static_cast<int>(s.x), static_cast<int>(s.y)}; }

bool empty(const kov::plot::Rect& r) { return r.right < r.left || r.bottom < r.top; }

// The segment's pixels: at each step along its longer side the pixel
// nearest the exact line, so that every pixel lies within half a pixel of
// it in each direction (the core's line steps truncate and start from whole
// pixels, up to a pixel and a half off).
void nearest_line(kov::plot::Image& image, const Pen& pen, Spot a, Spot b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    for (int k = 0; k <= steps; ++k) {
        const double t = steps > 0 ? static_cast<double>(k) / steps : 0.0;
        kov::plot::plot_pixel(image, pen, static_cast<int>(std::lround(a.x + t * dx)),
                              static_cast<int>(std::lround(a.y + t * dy)));
    }
}

}  // namespace

Spot RasterSheet::At(const kov::plot::View& view, const kov::plot::Vector3& p) const {
    const Point q = kov::plot::project(view, image_, p);
    return {static_cast<double>(q.x), static_cast<double>(q.y)};
}

void RasterSheet::Triangle(Color color, Spot a, Spot b, Spot c) {
    kov::plot::fill_projected_triangle(image_, Pen{color, {}}, whole(a), whole(b), whole(c));
}

void RasterSheet::Fill(Color color, std::span<const Spot> corners) {
    Point points[kMostCorners];
    kov::plot::PolygonEdge edges[kMostCorners];
    const std::size_t count = std::min<std::size_t>(corners.size(), kMostCorners);
    for (std::size_t k = 0; k < count; ++k) points[k] = pixel(corners[k]);
    kov::plot::fill_polygon(image_, Pen{color, {}}, std::span<const Point>(points, count),
                            std::span<kov::plot::PolygonEdge>(edges, count));
}

void RasterSheet::Outline(Color color, std::span<const Spot> corners) {
    Point points[kMostCorners];
    const std::size_t count = std::min<std::size_t>(corners.size(), kMostCorners);
    for (std::size_t k = 0; k < count; ++k) points[k] = pixel(corners[k]);
    kov::plot::draw_projected_outline(image_, Pen{color, {}}, points, static_cast<int>(count));
}

void RasterSheet::Line(Color color, Spot a, Spot b) {
    kov::plot::draw_line(image_, Pen{color, {}}, pixel(a), pixel(b));
}

void RasterSheet::Polyline(Color color, std::span<const Spot> points,
                           const kov::plot::Rect& within) {
    kov::plot::Image inside = image_;
    inside.clip = Common(image_.clip, within);
    if (empty(inside.clip)) return;
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
        nearest_line(inside, Pen{color, {}}, points[k], points[k + 1]);
}

void RasterSheet::Picture(const kov::plot::Rect& area, const kov::plot::Image& picture,
                          const kov::plot::Rect& shown) {
    const kov::plot::Rect r = Common(Common(area, shown), image_.clip);
    if (empty(r)) return;
    const std::size_t bytes = static_cast<std::size_t>(r.right - r.left + 1) * 3;
    for (int y = r.top; y <= r.bottom; ++y) {
        std::memcpy(image_.pixels.data() + kov::plot::pixel_offset(image_, r.left, y),
                    picture.pixels.data() +
                        kov::plot::pixel_offset(picture, r.left - area.left, y - area.top),
                    bytes);
    }
}

void RasterSheet::Text(const kov::plot::Rect& box, std::string_view text, int size, Color color) {
    type_.Draw(image_, text, size, box.left, box.top, color);
}

void RasterSheet::Bar(const kov::plot::Rect& bar, Colormap map) {
    const int rows = bar.bottom - bar.top;
    for (int y = bar.top; y <= bar.bottom; ++y) {
        const double t = static_cast<double>(bar.bottom - y) / rows;
        kov::plot::draw_line(image_, Pen{MapColor(map, t), {}}, {bar.left, y}, {bar.right, y});
    }
}

void RasterSheet::Soften(const kov::plot::Rect& within) {
    kov::plot::Image inside = image_;
    inside.clip = Common(image_.clip, within);
    if (empty(inside.clip)) return;
    SmoothEdges(inside, kEdgeContrast);
}

}  // namespace kov::figure
