#include "figure/figure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "figure/contour.h"
#include "figure/sheet.h"
#include "figure/ticks.h"

namespace kov::figure {
namespace {

using kov::plot::Color;
using kov::plot::Image;
using kov::plot::Point;
using kov::plot::Rect;
using kov::plot::Vector3;

constexpr double kHalfSize = 2000.0;   // the view's cube, as surfplot's scene has it
constexpr double kEyeDepth = -7500.0;  // cube units from the cube's centre to the eye
constexpr double kAutomaticHeight = 0.7;
constexpr double kAmbient = 0.35;  // light on a face seen edge-on to the light
constexpr double kDiffuse = 0.65;
constexpr double kTextShare = 0.02;  // of the picture's height
constexpr int kSmallestText = 9;     // pixels to the em
// Type as large as the common plotting programs' default at any picture
// size (DejaVu Sans digits 12 pixels high), on pictures at least kTextRows
// of it high; lower pictures take it in proportion, down to kSmallestText.
constexpr int kReadableText = 17;  // pixels to the em
constexpr int kTextRows = 28;
constexpr Color kPaneColor = 0xF2F2F2;
constexpr Color kGridColor = 0xD0D0D0;
constexpr Color kEdgeColor = 0x606060;
constexpr Color kTextColor = 0x000000;
constexpr Color kMeshColor = 0x202020;
constexpr Color kContourColor = 0x000000;       // the colour bar's marks of the levels
constexpr Color kFloorContourColor = 0x303030;  // the levels' lines on the box's floor

struct Axis {
    double low = 0.0;
    double high = 1.0;
    double half = 1.0;  // the box's half side
    double at(double v) const { return (2.0 * Normalised(v, low, high) - 1.0) * half; }
};

struct Box {
    Axis x, y, z;
};

Box make_box(const FigureData& data, const FigureStyle& style) {
    Box box;
    box.x = {data.xs.front(), data.xs.back(), 1.0};
    box.y = {data.ys.front(), data.ys.back(), 1.0};
    box.z = {data.zLow, data.zHigh, kAutomaticHeight};
    if (style.aspect != Aspect::automatic) {
        // Spans in long double: a range may be wider than the largest double.
        const long double rx = static_cast<long double>(box.x.high) - box.x.low;
        const long double ry = static_cast<long double>(box.y.high) - box.y.low;
        const long double rz = static_cast<long double>(box.z.high) - box.z.low;
        long double longest = std::max(rx, ry);
        if (style.aspect == Aspect::equal) longest = std::max(longest, rz);
        // A side shorter than a thousandth of the longest is kept at that.
        const auto side = [&](long double r) {
            return std::max(1e-3, static_cast<double>(r / longest));
        };
        box.x.half = side(rx);
        box.y.half = side(ry);
        if (style.aspect == Aspect::equal) box.z.half = side(rz);
    }
    return box;
}

// The text's box centred at (x, y), moved into the picture where it would
// leave it (a box wider than the picture stays at its left edge).
Rect centred_box(const Image& image, const Lettering& type, int size, const std::string& text,
                 double x, double y) {
    const int w = type.Width(text, size);
    const int h = type.Height(size);
    int left = static_cast<int>(std::lround(x - w / 2.0));
    int top = static_cast<int>(std::lround(y - h / 2.0));
    left = std::max(0, std::min(left, image.width - w));
    top = std::max(0, std::min(top, image.height - h));
    return {left, top, left + w - 1, top + h - 1};
}

void draw_label(Sheet& sheet, int size, const Rect& box, const std::string& text,
                FigureDrawn& drawn) {
    sheet.Text(box, text, size, kTextColor);
    drawn.labels.push_back(box);
}

class Painter {
public:
    Painter(Sheet& sheet, const Lettering& type, const FigureData& data, const FigureStyle& style,
            const FigureLayout& layout)
        : sheet_(sheet), image_(sheet.Frame()), type_(type), size_(layout.textSize), data_(data),
          style_(style), layout_(layout),
          box_(make_box(data, style)), eye_(kov::plot::eye_point(layout.view)) {
        // The light comes from above and to the right of the eye, fixed to it.
        Vector3 toEye = eye_;
        kov::plot::normalize(toEye, nullptr);
        const Vector3 right{-toEye.y, toEye.x, 0.0};
        light_ = {toEye.x + 0.6 * right.x, toEye.y + 0.6 * right.y, toEye.z + 0.8};
        kov::plot::normalize(light_, nullptr);
        near_ = {eye_.x > 0 ? box_.x.half : -box_.x.half, eye_.y > 0 ? box_.y.half : -box_.y.half,
                 eye_.z > 0 ? box_.z.half : -box_.z.half};
    }

    // The pixel of a point, where the layout places text and decides overlaps.
    Point at(const Vector3& p) const { return kov::plot::project(layout_.view, image_, p); }
    // The point's place on the sheet, where shapes are drawn.
    Spot spot(const Vector3& p) const { return sheet_.At(layout_.view, p); }

    int width(const std::string& text) const { return type_.Width(text, size_); }

    void label(const Rect& box, const std::string& text, FigureDrawn& drawn) {
        draw_label(sheet_, size_, box, text, drawn);
    }

    Rect centred(const std::string& text, double x, double y) const {
        return centred_box(image_, type_, size_, text, x, y);
    }

    void line(Color color, const Vector3& a, const Vector3& b) {
        sheet_.Line(color, spot(a), spot(b));
    }

    // The three panes away from the eye, their grid at the ticks and edges.
    void back_panes(const Ticks& xt, const Ticks& yt, const Ticks& zt) {
        const Vector3 h = layout_.half;
        const double fx = -near_.x, fy = -near_.y, fz = -near_.z;
        const Vector3 panes[3][4] = {
            {{fx, -h.y, -h.z}, {fx, h.y, -h.z}, {fx, h.y, h.z}, {fx, -h.y, h.z}},
            {{-h.x, fy, -h.z}, {h.x, fy, -h.z}, {h.x, fy, h.z}, {-h.x, fy, h.z}},
            {{-h.x, -h.y, fz}, {h.x, -h.y, fz}, {h.x, h.y, fz}, {-h.x, h.y, fz}}};
        for (const auto& pane : panes) {
            const Spot corners[4] = {spot(pane[0]), spot(pane[1]), spot(pane[2]), spot(pane[3])};
            sheet_.Fill(kPaneColor, corners);
        }
        for (double v : xt.values) {
            const double x = box_.x.at(v);
            line(kGridColor, {x, fy, -h.z}, {x, fy, h.z});
            line(kGridColor, {x, -h.y, fz}, {x, h.y, fz});
        }
        for (double v : yt.values) {
            const double y = box_.y.at(v);
            line(kGridColor, {fx, y, -h.z}, {fx, y, h.z});
            line(kGridColor, {-h.x, y, fz}, {h.x, y, fz});
        }
        for (double v : zt.values) {
            const double z = box_.z.at(v);
            line(kGridColor, {fx, -h.y, z}, {fx, h.y, z});
            line(kGridColor, {-h.x, fy, z}, {h.x, fy, z});
        }
        for (const auto& pane : panes) {
            for (int k = 0; k < 4; ++k) line(kEdgeColor, pane[k], pane[(k + 1) % 4]);
        }
    }

    // The pixels the box's outline spans, widened by margin: the bounds of
    // its eight corners' projections. Everything drawn in the box (panes,
    // grid, surface cut at the box's planes, mesh, edges) projects within the
    // corners' hull, and rounding keeps it within these bounds.
    Rect box_extent(int margin) const {
        const Vector3 h = layout_.half;
        Rect r{image_.width, image_.height, -1, -1};
        for (int corner = 0; corner < 8; ++corner) {
            const Point p = at({corner & 1 ? h.x : -h.x, corner & 2 ? h.y : -h.y,
                                corner & 4 ? h.z : -h.z});
            r = {std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x),
                 std::max(r.bottom, p.y)};
        }
        return {r.left - margin, r.top - margin, r.right + margin, r.bottom + margin};
    }

    // The three edges that meet at the corner nearest the eye.
    void front_edges() {
        const Vector3 n = near_;
        line(kEdgeColor, n, {-n.x, n.y, n.z});
        line(kEdgeColor, n, {n.x, -n.y, n.z});
        line(kEdgeColor, n, {n.x, n.y, -n.z});
    }

    long long surface() {
        const std::size_t nx = data_.xs.size(), ny = data_.ys.size();
        std::vector<Vector3> points(nx * ny);
        std::vector<Spot> pixels(nx * ny);
        std::vector<double> xs(nx), ys(ny);
        for (std::size_t i = 0; i < nx; ++i) xs[i] = box_.x.at(data_.xs[i]);
        for (std::size_t j = 0; j < ny; ++j) ys[j] = box_.y.at(data_.ys[j]);
        for (std::size_t i = 0; i < nx; ++i) {
            for (std::size_t j = 0; j < ny; ++j) {
                const double v = data_.z[i * ny + j];
                // Values far outside the z range stay finite in the box.
                const double z = std::isfinite(v) ? std::clamp(box_.z.at(v), -1e6, 1e6)
                                                  : std::numeric_limits<double>::quiet_NaN();
                points[i * ny + j] = {xs[i], ys[j], z};
                pixels[i * ny + j] = spot(points[i * ny + j]);
            }
        }
        long long cells = 0;
        const int meshEvery = std::max<int>(
            1, static_cast<int>((std::max(nx, ny) - 1 + kMostMeshLines - 1) / kMostMeshLines));
        for (int i : PaintOrder(xs, eye_.x)) {
            for (int j : PaintOrder(ys, eye_.y)) {
                const std::size_t k1 = i * ny + j, k2 = (i + 1) * ny + j, k3 = k2 + 1,
                                  k4 = k1 + 1;
                const Vector3* q[4] = {&points[k1], &points[k2], &points[k3], &points[k4]};
                if (!(std::isfinite(q[0]->z) && std::isfinite(q[1]->z) &&
                      std::isfinite(q[2]->z) && std::isfinite(q[3]->z)))
                    continue;
                const Spot p[4] = {pixels[k1], pixels[k2], pixels[k3], pixels[k4]};
                bool drew = triangle(*q[0], *q[1], *q[2], p[0], p[1], p[2]);
                drew = triangle(*q[2], *q[3], *q[0], p[2], p[3], p[0]) || drew;
                if (!drew) continue;
                ++cells;
                if (style_.mesh) {
                    if (i % meshEvery == 0 && inside(*q[0]) && inside(*q[3]))
                        sheet_.Line(kMeshColor, p[0], p[3]);
                    if ((i + 1) % meshEvery == 0 && inside(*q[1]) && inside(*q[2]))
                        sheet_.Line(kMeshColor, p[1], p[2]);
                    if (j % meshEvery == 0 && inside(*q[0]) && inside(*q[1]))
                        sheet_.Line(kMeshColor, p[0], p[1]);
                    if ((j + 1) % meshEvery == 0 && inside(*q[3]) && inside(*q[2]))
                        sheet_.Line(kMeshColor, p[3], p[2]);
                }
            }
        }
        return cells;
    }

    bool inside(const Vector3& p) const {
        return p.z >= -layout_.half.z && p.z <= layout_.half.z;
    }

    // The triangle's colour: the map at its mean height times the light of
    // its normal in the box's coordinates (either side lit alike).
    Color shade(const Vector3& a, const Vector3& b, const Vector3& c) const {
        const double hz = layout_.half.z;
        const double mean = (a.z + b.z + c.z) / 3.0;
        const Color color = MapColor(style_.colormap, (mean / hz + 1.0) / 2.0);
        if (!style_.shading) return color;
        const Vector3 u{b.x - a.x, b.y - a.y, b.z - a.z};
        const Vector3 v{c.x - a.x, c.y - a.y, c.z - a.z};
        const Vector3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        double light = kAmbient;
        if (length > 0.0 && std::isfinite(length)) {
            light += kDiffuse *
                     std::fabs(n.x * light_.x + n.y * light_.y + n.z * light_.z) / length;
        }
        return Lit(color, light);
    }

    // Fills the triangle, cut at the box's top and bottom; false when nothing of it is inside.
    bool triangle(const Vector3& a, const Vector3& b, const Vector3& c, Spot pa, Spot pb,
                  Spot pc) {
        const double hz = layout_.half.z;
        const double lo = std::min({a.z, b.z, c.z}), hi = std::max({a.z, b.z, c.z});
        if (hi < -hz || lo > hz) return false;
        const Color color = shade(a, b, c);
        if (lo >= -hz && hi <= hz) {
            sheet_.Triangle(color, pa, pb, pc);
            return true;
        }
        // Cut against z <= hz, then z >= -hz: at most five corners.
        Vector3 poly[8] = {a, b, c};
        int count = 3;
        count = cut(poly, count, hz, true);
        count = cut(poly, count, -hz, false);
        if (count < 3) return false;
        Spot corners[8];
        for (int k = 0; k < count; ++k) corners[k] = spot(poly[k]);
        const std::span<const Spot> cut(corners, count);
        sheet_.Outline(color, cut);
        sheet_.Fill(color, cut);
        return true;
    }

    static int cut(Vector3 (&poly)[8], int count, double plane, bool below) {
        Vector3 out[8];
        int n = 0;
        const auto keep = [&](const Vector3& p) { return below ? p.z <= plane : p.z >= plane; };
        for (int k = 0; k < count; ++k) {
            const Vector3& p = poly[k];
            const Vector3& q = poly[(k + 1) % count];
            if (keep(p)) out[n++] = p;
            if (keep(p) != keep(q)) {
                const double t = (plane - p.z) / (q.z - p.z);
                out[n++] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), plane};
            }
        }
        for (int k = 0; k < n; ++k) poly[k] = out[k];
        return n;
    }

    // Tick marks and labels along the box edge from a to b (world), the
    // labels pushed away from the box along outward; labels thinned to every
    // second, fourth, ... until none overlaps another or one placed before.
    void axis(const Ticks& ticks, const Axis& axis, Vector3 a, Vector3 b, Vector3 outward,
              const std::string& title, FigureDrawn& drawn) {
        const double glyph = size_;
        const double textHeight = type_.Height(size_);
        const Vector3 direction{b.x - a.x, b.y - a.y, b.z - a.z};
        const double length = (a.x != b.x) ? 2 * box_.x.half
                              : (a.y != b.y) ? 2 * box_.y.half
                                             : 2 * box_.z.half;
        const auto along = [&](double v) {
            const double t = (axis.at(v) + length / 2) / length;
            return Vector3{a.x + t * direction.x, a.y + t * direction.y, a.z + t * direction.z};
        };
        const Point pushed = at({a.x + outward.x, a.y + outward.y, a.z + outward.z});
        const Point base = at(a);
        double dx = pushed.x - base.x, dy = pushed.y - base.y;
        const double d = std::hypot(dx, dy);
        if (d > 0) {
            dx /= d;
            dy /= d;
        } else {
            dx = 0;
            dy = 1;
        }
        std::vector<Rect> boxes(ticks.values.size());
        const double gap = 0.6 * glyph;
        for (std::size_t k = 0; k < ticks.values.size(); ++k) {
            const Point p = at(along(ticks.values[k]));
            const int w = width(ticks.labels[k]);
            // From the tick, out by the gap and half the label's extent along the push.
            const double reach = gap + 0.5 * (std::fabs(dx) * w + std::fabs(dy) * textHeight);
            boxes[k] = centred(ticks.labels[k], p.x + dx * reach, p.y + dy * reach);
            const Spot s = spot(along(ticks.values[k]));
            sheet_.Line(kEdgeColor, s, {s.x + dx * gap * 0.6, s.y + dy * gap * 0.6});
        }
        // Thinned until none of the axis's own overlap; then a label that
        // meets one drawn before is left out.
        const std::size_t before = drawn.labels.size();
        for (std::size_t k : ThinnedLabels(boxes, size_)) {
            bool free = true;
            for (std::size_t other = 0; other < before; ++other)
                free = free && !Overlaps(boxes[k], drawn.labels[other]);
            if (free) label(boxes[k], ticks.labels[k], drawn);
        }
        // The title beyond the labels, at the edge's middle.
        double widest = 0;
        for (const std::string& label : ticks.labels)
            widest = std::max<double>(widest, width(label));
        const Point middle = at({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
        const double reach = 2 * gap + std::fabs(dx) * (widest + 0.5 * width(title)) +
                             std::fabs(dy) * 1.5 * textHeight;
        const Rect titleBox = centred(title, middle.x + dx * reach, middle.y + dy * reach);
        bool free = true;
        for (const Rect& other : drawn.labels) free = free && !Overlaps(titleBox, other);
        if (free) label(titleBox, title, drawn);
    }

    void axes(const Ticks& xt, const Ticks& yt, const Ticks& zt, FigureDrawn& drawn) {
        const Vector3 h = layout_.half;
        const Vector3 n = near_;
        const double floor = -n.z;
        // The labels' push away from the box: a share of the largest side.
        const double push = 0.08 * std::max({h.x, h.y, h.z});
        const double sx = n.x > 0 ? push : -push, sy = n.y > 0 ? push : -push;
        // z up the side edge that lies farther left in the picture, first:
        // where labels meet at a corner, the floor's give way.
        const Vector3 left1{-n.x, n.y, floor}, left2{n.x, -n.y, floor};
        const Vector3 edge = at(left1).x < at(left2).x ? left1 : left2;
        const Vector3 out = edge.x == -n.x ? Vector3{0, sy, 0} : Vector3{sx, 0, 0};
        axis(zt, box_.z, {edge.x, edge.y, -h.z}, {edge.x, edge.y, h.z}, out, style_.zLabel, drawn);
        // x along the floor's edge nearer the eye in y; y along the one nearer in x.
        axis(xt, box_.x, {-h.x, n.y, floor}, {h.x, n.y, floor}, {0, sy, 0}, style_.xLabel, drawn);
        axis(yt, box_.y, {n.x, -h.y, floor}, {n.x, h.y, floor}, {sx, 0, 0}, style_.yLabel, drawn);
    }

    // The floor's contour lines: under the surface, at the box's bottom.
    void floor_contours() {
        const double floor = -layout_.half.z;
        const auto world = [&](const ContourPoint& p) {
            return Vector3{box_.x.at(p.x), box_.y.at(p.y), floor};
        };
        for (const Contour& level :
             ContourSet(data_.xs, data_.ys, data_.z, style_.contours.values)) {
            for (const ContourLine& l : level.lines) {
                const std::vector<ContourPoint>& p = l.points;
                for (std::size_t k = 0; k + 1 < p.size(); ++k)
                    line(kFloorContourColor, world(p[k]), world(p[k + 1]));
                if (l.closed) line(kFloorContourColor, world(p.back()), world(p.front()));
            }
        }
    }

    void colorbar(const Ticks& zt, FigureDrawn& drawn) {
        DrawColorbar(sheet_, type_, size_, layout_.colorbar, style_, data_.zLow, data_.zHigh, zt,
                     drawn);
    }

    void title(FigureDrawn& drawn) { DrawTitle(sheet_, type_, size_, style_.title, drawn); }

private:
    Sheet& sheet_;
    const Image& image_;
    const Lettering& type_;
    int size_;
    const FigureData& data_;
    const FigureStyle& style_;
    const FigureLayout& layout_;
    Box box_;
    Vector3 eye_;
    Vector3 light_;
    Vector3 near_;  // the box's corner nearest the eye
};

bool drawable(const FigureData& data) {
    return data.xs.size() >= 2 && data.ys.size() >= 2 &&
           data.z.size() >= data.xs.size() * data.ys.size() && std::isfinite(data.zLow) &&
           std::isfinite(data.zHigh) && data.zLow < data.zHigh &&
           data.xs.front() < data.xs.back() && data.ys.front() < data.ys.back();
}

}  // namespace

namespace {

constexpr int kEdgeSearch = 16;        // pixels searched along an edge each way
constexpr double kSubpixelShare = 0.5;  // of the blend a lone pixel's contrast may add

// Luma 0..255 of an RGB pixel, weighted as the eye weighs the channels.
unsigned char luma(const unsigned char* p) {
    return static_cast<unsigned char>((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8);
}

// The lumas of a row of count RGB pixels, one at a time.
void luma_row_bytes(unsigned char* lumas, const unsigned char* pixels, int count) {
    for (int x = 0; x < count; ++x) lumas[x] = luma(pixels + 3 * x);
}

#if defined(__x86_64__) || defined(__i386__)
// The byte shuffle that gathers channel c of 16 pixels (48 bytes in three
// 16-byte words) from word w into lanes 0..15, zeroing the lanes whose
// byte lies in another word.
__attribute__((target("ssse3"))) __m128i channel_gather(int c, int w) {
    alignas(16) signed char order[16];
    for (int i = 0; i < 16; ++i) {
        const int at = 3 * i + c;
        order[i] = static_cast<signed char>(at / 16 == w ? at % 16 : -1);
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(order));
}

// luma_row_bytes 16 pixels at a time: the channels are gathered by byte
// shuffles and weighed in 16-bit lanes. The weighed sum plus the rounding
// term is at most 256 * 255 + 128, so it fits an unsigned 16-bit lane and
// the logical shift gives the same byte as luma.
__attribute__((target("ssse3"))) void luma_row_ssse3(unsigned char* lumas,
                                                     const unsigned char* pixels, int count) {
    static const __m128i gather[3][3] = {
        {channel_gather(0, 0), channel_gather(0, 1), channel_gather(0, 2)},
        {channel_gather(1, 0), channel_gather(1, 1), channel_gather(1, 2)},
        {channel_gather(2, 0), channel_gather(2, 1), channel_gather(2, 2)}};
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight[3] = {_mm_set1_epi16(77), _mm_set1_epi16(150), _mm_set1_epi16(29)};
    const __m128i half = _mm_set1_epi16(128);
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const unsigned char* p = pixels + 3 * x;
        const __m128i words[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))};
        __m128i low = half, high = half;
        for (int c = 0; c < 3; ++c) {
            const __m128i channel =
                _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(words[0], gather[c][0]),
                                          _mm_shuffle_epi8(words[1], gather[c][1])),
                             _mm_shuffle_epi8(words[2], gather[c][2]));
            low = _mm_add_epi16(low, _mm_mullo_epi16(_mm_unpacklo_epi8(channel, zero), weight[c]));
            high = _mm_add_epi16(high, _mm_mullo_epi16(_mm_unpackhi_epi8(channel, zero), weight[c]));
        }
        const __m128i bytes = _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lumas + x), bytes);
    }
    luma_row_bytes(lumas + x, pixels + 3 * x, count - x);
}
#endif

// luma_row_bytes, with the processor's byte shuffle where it has one
// (checked once at run time).
void luma_row(unsigned char* lumas, const unsigned char* pixels, int count) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) {
        luma_row_ssse3(lumas, pixels, count);
        return;
    }
#endif
    luma_row_bytes(lumas, pixels, count);
}

// v (0 <= v < 256) to the nearest byte, halves up as std::lround rounds
// them: v - whole is exact in this range, so the tie is seen exactly.
unsigned char round_byte(double v) {
    const int whole = static_cast<int>(v);
    return static_cast<unsigned char>(whole + (v - whole >= 0.5 ? 1 : 0));
}

// The first x in from .. end - 1 whose range exceeds threshold, or end.
// Most pixels lie in smooth shading or the background, so runs of 16
// ranges are passed over at once where the processor compares 16 bytes.
int next_edge(const unsigned char* ranges, int from, int end, int threshold) {
    int x = from;
#if defined(__SSE2__)
    if (threshold >= 0) {
        if (threshold >= 255) return end;
        const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
        for (; x + 16 <= end; x += 16) {
            const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ranges + x));
            // A lane within threshold equals the lanes' minimum with it.
            const int within = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(r, limit), r));
            if (within != 0xFFFF) return x + __builtin_ctz(~within & 0xFFFF);
        }
    }
#endif
    while (x < end && ranges[x] <= threshold) ++x;
    return x;
}

}  // namespace

void SmoothEdges(kov::plot::Image& image, int threshold) {
    const Rect clip = image.clip;
    if (clip.right - clip.left < 2 || clip.bottom - clip.top < 2) return;
    const int width = clip.right - clip.left + 1;
    const int height = clip.bottom - clip.top + 1;
    // The clip's luma as it was; colours are read from three rows kept as
    // they were (above, this one, below), so each pixel blends originals.
    // Every luma is written below before it is read, so the buffer starts
    // unfilled.
    const std::unique_ptr<unsigned char[]> lumas =
        std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row =
            image.pixels.data() + kov::plot::pixel_offset(image, clip.left, clip.top + y);
        luma_row(lumas.get() + static_cast<std::size_t>(y) * width, row, width);
    }
    std::vector<unsigned char> rows(static_cast<std::size_t>(width) * 3 * 3);
    unsigned char* above = rows.data();
    unsigned char* here = above + width * 3;
    unsigned char* below = here + width * 3;
    const auto load = [&](unsigned char* row, int y) {
        const unsigned char* from =
            image.pixels.data() + kov::plot::pixel_offset(image, clip.left, clip.top + y);
        std::copy(from, from + width * 3, row);
    };
    load(here, 0);
    load(below, 1);
    std::vector<unsigned char> ranges(static_cast<std::size_t>(width));
    for (int y = 1; y < height - 1; ++y) {
        std::swap(above, here);
        std::swap(here, below);
        load(below, y + 1);
        unsigned char* out =
            image.pixels.data() + kov::plot::pixel_offset(image, clip.left, clip.top + y);
        const unsigned char* up = lumas.get() + static_cast<std::size_t>(y - 1) * width;
        const unsigned char* mid = up + width;
        const unsigned char* down = mid + width;
        // The row's luma range among each pixel and its four neighbours, in
        // one pass the compiler can run several pixels at a time: most
        // pixels lie in smooth shading or the background and stop here.
        for (int x = 1; x < width - 1; ++x) {
            const unsigned char high = std::max(std::max(std::max(mid[x], up[x]),
                                                         std::max(down[x], mid[x - 1])),
                                                mid[x + 1]);
            const unsigned char low = std::min(std::min(std::min(mid[x], up[x]),
                                                        std::min(down[x], mid[x - 1])),
                                               mid[x + 1]);
            ranges[x] = static_cast<unsigned char>(high - low);
        }
        for (int x = next_edge(ranges.data(), 1, width - 1, threshold); x < width - 1;
             x = next_edge(ranges.data(), x + 1, width - 1, threshold)) {
            const int range = ranges[x];
            const int m = mid[x], n = up[x], so = down[x], w = mid[x - 1], e = mid[x + 1];
            const int nw = up[x - 1], ne = up[x + 1], sw = down[x - 1], se = down[x + 1];
            // Along rows (a horizontal edge) when the luma changes more
            // across the rows than across the columns.
            const int acrossRows =
                std::abs(nw - 2 * w + sw) + 2 * std::abs(n - 2 * m + so) + std::abs(ne - 2 * e + se);
            const int acrossColumns =
                std::abs(nw - 2 * n + ne) + 2 * std::abs(w - 2 * m + e) + std::abs(sw - 2 * so + se);
            const bool horizontal = acrossRows >= acrossColumns;
            // The pixel blends toward its steeper neighbour across the edge.
            const int before = horizontal ? n : w, after = horizontal ? so : e;
            const bool toBefore = std::abs(before - m) >= std::abs(after - m);
            const int other = toBefore ? before : after;
            const int step = toBefore ? -1 : 1;
            // The edge's run each way: until the pair of pixels across it
            // averages unlike this pair by a quarter of its contrast, tested
            // on the pairs' sums (twice their averages) in exact integers.
            const int sum = m + other;
            const int contrast = std::abs(other - m);
            const int span = horizontal ? width : height;
            const int at = horizontal ? x : y;
            // The other coordinate of the pair must stay inside the clip.
            const int across = horizontal ? y + step : x + step;
            const int acrossSpan = horizontal ? height : width;
            if (across < 0 || across >= acrossSpan) continue;
            // The pair at this pixel and the step along the edge between pairs.
            const unsigned char* first = mid + x;
            const unsigned char* second = horizontal ? first + step * width : first + step;
            const std::ptrdiff_t along = horizontal ? 1 : width;
            const auto pair = [&](int k) { return first[k * along] + second[k * along]; };
            int back = 1, ahead = 1;
            int endBack = 0, endAhead = 0;
            while (back < kEdgeSearch && at - back >= 0) {
                endBack = pair(-back) - sum;
                if (2 * std::abs(endBack) >= contrast) break;
                ++back;
            }
            while (ahead < kEdgeSearch && at + ahead < span) {
                endAhead = pair(ahead) - sum;
                if (2 * std::abs(endAhead) >= contrast) break;
                ++ahead;
            }
            // The coverage of the pixel by the surface beyond the edge: a
            // straight edge from one end of the run to the other crosses
            // the pixel's column at this share of a pixel.
            const bool backCloser = back < ahead;
            const double closest = backCloser ? back : ahead;
            const int endLuma = backCloser ? endBack : endAhead;
            double blend = 0.5 - closest / (back + ahead);
            if ((endLuma < 0) == (m < other)) blend = 0.0;
            // A pixel unlike all its neighbours (a lone step, a thin line)
            // takes part of their mean.
            const double mean = (2.0 * (n + so + w + e) + nw + ne + sw + se) / 12.0;
            const double lone = std::clamp(std::fabs(mean - m) / range, 0.0, 1.0);
            const double smooth = (-2.0 * lone + 3.0) * lone * lone;
            blend = std::max(blend, smooth * smooth * kSubpixelShare);
            if (blend <= 0.0) continue;
            const unsigned char* from = here + 3 * x;
            const unsigned char* to = horizontal ? (toBefore ? above : below) + 3 * x
                                                 : here + 3 * (x + step);
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = round_byte(from[c] + blend * (to[c] - from[c]));
        }
    }
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

Rect Common(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

Rect Widened(const Rect& r, int size) {
    const int pad = std::max(1, size / 4);
    return {r.left - pad, r.top - pad, r.right + pad, r.bottom + pad};
}

std::vector<std::size_t> ThinnedLabels(const std::vector<Rect>& boxes, int size) {
    std::size_t every = 1;
    const auto crowded = [&](std::size_t step) {
        for (std::size_t k = step; k < boxes.size(); k += step)
            if (Overlaps(boxes[k], Widened(boxes[k - step], size))) return true;
        return false;
    };
    while (every < boxes.size() && crowded(every)) every *= 2;
    std::vector<std::size_t> kept;
    for (std::size_t k = 0; k < boxes.size(); k += every) kept.push_back(k);
    return kept;
}

void DrawColorbar(Sheet& sheet, const Lettering& type, int size, const Rect& bar,
                  const FigureStyle& style, double zLow, double zHigh, const Ticks& ticks,
                  FigureDrawn& drawn) {
    if (bar.right < bar.left || bar.bottom <= bar.top) return;
    const int rows = bar.bottom - bar.top;
    sheet.Bar(bar, style.colormap);
    const auto row = [&](double value) {
        return static_cast<double>(
            bar.bottom - static_cast<int>(std::lround(Normalised(value, zLow, zHigh) * rows)));
    };
    const double x0 = bar.left, x1 = bar.right, y0 = bar.top, y1 = bar.bottom;
    for (double level : style.contours.values) {
        if (!(level >= zLow && level <= zHigh)) continue;
        sheet.Line(kContourColor, {x0, row(level)}, {x1, row(level)});
    }
    const Spot c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    sheet.Outline(kEdgeColor, c);
    Rect previous{0, -1000000, 0, -1000000};
    for (std::size_t k = 0; k < ticks.values.size(); ++k) {
        const double y = row(ticks.values[k]);
        sheet.Line(kEdgeColor, {x1, y}, {static_cast<double>(bar.right + size / 2), y});
        const int left = bar.right + size;
        const int h = type.Height(size);
        const int top = static_cast<int>(y) - h / 2;
        const Rect box{left, top, left + type.Width(ticks.labels[k], size) - 1, top + h - 1};
        if (Overlaps(box, Widened(previous, size))) continue;
        draw_label(sheet, size, box, ticks.labels[k], drawn);
        previous = box;
    }
}

void DrawTitle(Sheet& sheet, const Lettering& type, int size, const std::string& title,
               FigureDrawn& drawn) {
    if (title.empty()) return;
    const Image& image = sheet.Frame();
    std::string text = title;
    // Cut with "..." to the picture's width less a margin each side.
    const int room = image.width - 2 * size;
    if (type.Width(text, size) > room) {
        while (!text.empty() && type.Width(text + "...", size) > room) text.pop_back();
        text += "...";
    }
    draw_label(sheet, size, centred_box(image, type, size, text, image.width / 2.0, size), text,
               drawn);
}

double Normalised(double v, double low, double high) {
    const double span = high - low;
    if (std::isfinite(span)) return (v - low) / span;
    return (0.5 * v - 0.5 * low) / (0.5 * high - 0.5 * low);
}

std::vector<int> PaintOrder(std::span<const double> values, double eye) {
    std::vector<int> order;
    if (values.size() < 2) return order;
    int first = 0;
    int last = static_cast<int>(values.size()) - 2;
    const auto distance = [&](int cell) {
        return std::fabs(0.5 * values[cell] + 0.5 * values[cell + 1] - eye);
    };
    // The distance falls from each end toward the eye: the farther end goes first.
    while (first <= last) {
        if (distance(first) >= distance(last)) {
            order.push_back(first++);
        } else {
            order.push_back(last--);
        }
    }
    return order;
}

int TextSize(int height) {
    const int share = static_cast<int>(std::lround(kTextShare * height));
    const int readable = std::min(kReadableText, height / kTextRows);
    return std::max({kSmallestText, share, readable});
}

std::optional<FigureLayout> LayoutFigure(const FigureData& data, const FigureStyle& style,
                                         const kov::plot::Image& image, const Lettering& type) {
    if (!drawable(data)) return std::nullopt;
    const Box box = make_box(data, style);
    FigureLayout layout;
    layout.half = {box.x.half, box.y.half, box.z.half};
    layout.textSize = TextSize(image.height);
    const int glyph = layout.textSize;
    const int margin = std::max(2, glyph / 2);
    const int labelRoom = style.axes ? 5 * glyph : margin;
    int right = image.width - 1 - margin;
    if (style.colorbar) {
        const int barWidth = std::max(4, glyph);
        // Room for the bar's ticks and its widest label in the lettering.
        int widest = 0;
        for (const std::string& label : NiceTicks(data.zLow, data.zHigh).labels)
            widest = std::max(widest, type.Width(WithMinusSigns(label), glyph));
        const int labels = glyph + widest;
        const int left = right - labels - barWidth;
        const int top = margin + 3 * glyph;
        const int bottom = image.height - 1 - margin - 2 * glyph;
        // The bar only where the box keeps two fifths of the picture's width
        // beside it.
        const int boxWidth = (left - 2 * glyph - labelRoom / 2) - (margin + labelRoom);
        if (5 * boxWidth >= 2 * image.width && bottom > top) {
            layout.colorbar = {left, top, left + barWidth - 1, bottom};
            right = left - 2 * glyph;
        }
    }
    const int top = margin + (style.title.empty() ? 0 : 2 * glyph) + (style.axes ? glyph : 0);
    const Rect area{margin + labelRoom, top, right - labelRoom / 2,
                    image.height - 1 - margin - labelRoom};
    if (area.right <= area.left || area.bottom <= area.top) return std::nullopt;
    const double m = std::max({box.x.half, box.y.half, box.z.half});
    const kov::plot::ViewBox cube{{-m, -m, -m}, {m, m, m}, kHalfSize,
                                  style.azimuth, style.elevation, kEyeDepth};
    const std::optional<kov::plot::View> view =
        kov::plot::fit_view(cube, image, {-box.x.half, -box.y.half, -box.z.half},
                            {box.x.half, box.y.half, box.z.half}, area);
    if (!view) return std::nullopt;
    layout.view = *view;
    // The colour bar moves in beside the box's right-most corner.
    if (layout.colorbar.right >= layout.colorbar.left) {
        int boxRight = 0;
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 p{corner & 1 ? box.x.half : -box.x.half,
                            corner & 2 ? box.y.half : -box.y.half,
                            corner & 4 ? box.z.half : -box.z.half};
            boxRight = std::max(boxRight, kov::plot::project(layout.view, image, p).x);
        }
        const int shift = layout.colorbar.left - (boxRight + 4 * glyph);
        if (shift > 0) {
            layout.colorbar.left -= shift;
            layout.colorbar.right -= shift;
        }
    }
    return layout;
}

FigureDrawn DrawFigure(kov::plot::Image& image, const kov::plot::Font& font,
                       const FigureData& data, const FigureStyle& style,
                       const FigureLayout& layout) {
    return DrawFigure(image, Lettering{nullptr, &font}, data, style, layout);
}

FigureDrawn DrawFigure(kov::plot::Image& image, const Lettering& type, const FigureData& data,
                       const FigureStyle& style, const FigureLayout& layout) {
    RasterSheet sheet(image, type);
    return DrawFigure(sheet, type, data, style, layout);
}

FigureDrawn DrawFigure(Sheet& sheet, const Lettering& type, const FigureData& data,
                       const FigureStyle& style, const FigureLayout& layout) {
    FigureDrawn drawn;
    if (!drawable(data)) return drawn;
    Painter painter(sheet, type, data, style, layout);
    // Labels set negative values with the minus sign.
    const auto typeset = [](Ticks ticks) {
        for (std::string& label : ticks.labels) label = WithMinusSigns(label);
        return ticks;
    };
    const Ticks xt = typeset(NiceTicks(data.xs.front(), data.xs.back()));
    const Ticks yt = typeset(NiceTicks(data.ys.front(), data.ys.back()));
    const Ticks zt = typeset(NiceTicks(data.zLow, data.zHigh));
    if (style.axes) painter.back_panes(xt, yt, zt);
    if (!style.contours.values.empty()) painter.floor_contours();
    drawn.cells = painter.surface();
    if (style.axes) painter.front_edges();
    if (style.smooth) {
        // Before the type and the colour bar everything drawn lies within the
        // box's extent, white all around it: only pixels there and their
        // neighbours can stand out, and an edge's run is followed at most
        // kEdgeSearch pixels beyond them, so the pass over that rectangle
        // widened by the search leaves the picture as the pass over all of it.
        sheet.Soften(painter.box_extent(3 + kEdgeSearch + 1));
    }
    painter.title(drawn);
    if (style.axes) painter.axes(xt, yt, zt, drawn);
    if (style.colorbar) painter.colorbar(zt, drawn);
    return drawn;
}

}  // namespace kov::figure
