#include "figure/map.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "figure/contour.h"
#include "figure/sheet.h"
#include "figure/ticks.h"

namespace kov::figure {
namespace {

using kov::plot::Color;
using kov::plot::Image;
using kov::plot::Rect;

constexpr Color kFrameColor = 0x606060;
constexpr Color kLineColor = 0x000000;
constexpr Color kDarkText = 0x000000;
constexpr Color kLightText = 0xFFFFFF;
constexpr int kColorSteps = 1024;     // entries of the colour table
// A value this share of the range outside it still counts as inside: the
// interpolation of a value at an end may round past it.
constexpr double kEndSlack = 1e-9;
// Labels along a line: at most this many, one per this share of the plot's
// mean side, on lines at least this many label widths long.
constexpr int kMostLineLabels = 3;
constexpr double kLabelSpacing = 0.45;
constexpr int kShortestLabelledLine = 4;

bool drawable(const FigureData& data) {
    return data.xs.size() >= 2 && data.ys.size() >= 2 &&
           data.z.size() >= data.xs.size() * data.ys.size() && std::isfinite(data.zLow) &&
           std::isfinite(data.zHigh) && data.zLow < data.zHigh &&
           data.xs.front() < data.xs.back() && data.ys.front() < data.ys.back();
}

// One axis's values onto count pixels from first: pixel p stands for the
// value at its centre.
struct Scale {
    double low = 0.0, high = 1.0;
    int first = 0, count = 1;
    bool reversed = false;  // the first pixel at the high end (y runs up)

    double pixel(double v) const {
        double t = Normalised(v, low, high);
        if (reversed) t = 1.0 - t;
        return first + t * count - 0.5;
    }
    double value(int p) const {
        double t = (p - first + 0.5) / count;
        if (reversed) t = 1.0 - t;
        return (1.0 - t) * low + t * high;
    }
};

// For each pixel along a scale: the grid's cell it lies in and its share of
// the way across the cell.
void locate(const Scale& scale, std::span<const double> grid, std::vector<int>& cell,
            std::vector<double>& share) {
    cell.resize(scale.count);
    share.resize(scale.count);
    const int last = static_cast<int>(grid.size()) - 2;
    for (int k = 0; k < scale.count; ++k) {
        const double v = scale.value(scale.first + k);
        int i = static_cast<int>(std::upper_bound(grid.begin(), grid.end(), v) - grid.begin()) - 1;
        i = std::clamp(i, 0, last);
        cell[k] = i;
        share[k] = std::clamp(Normalised(v, grid[i], grid[i + 1]), 0.0, 1.0);
    }
}

// The values as colours over the plot's pixels.
class Heat {
public:
    Heat(const FigureData& data, const FigureStyle& style, const Rect& plot)
        : data_(data), plot_(plot), table_(kColorSteps) {
        x_ = {data.xs.front(), data.xs.back(), plot.left, plot.right - plot.left + 1, false};
        y_ = {data.ys.front(), data.ys.back(), plot.top, plot.bottom - plot.top + 1, true};
        locate(x_, data.xs, cellX_, shareX_);
        locate(y_, data.ys, cellY_, shareY_);
        const double span = data.zHigh - data.zLow;
        wide_ = !std::isfinite(span);
        inverseSpan_ = 1.0 / span;
        for (int k = 0; k < kColorSteps; ++k)
            table_[k] = MapColor(style.colormap, static_cast<double>(k) / (kColorSteps - 1));
    }

    const Scale& x() const { return x_; }
    const Scale& y() const { return y_; }

    // The plot's pixels, white where no value is shown: pixel (x, y) of the
    // picture is the plot's (left + x, top + y).
    kov::plot::Image picture(std::vector<unsigned char>& buffer) const {
        const int w = plot_.right - plot_.left + 1, h = plot_.bottom - plot_.top + 1;
        buffer.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0xFF);
        Image image;
        kov::plot::make_image(buffer, w, h, kov::plot::RowOrder::topDown, image);
        const std::size_t ny = data_.ys.size();
        const int firstCell = cellX_.front();
        const int lastCell = cellX_.back() + 1;
        // The values interpolated along y at the row's height, per grid column.
        std::vector<double> column(data_.xs.size());
        for (int py = 0; py < h; ++py) {
            const int j = cellY_[py];
            const double fy = shareY_[py];
            for (int i = firstCell; i <= lastCell; ++i) {
                const double* z = data_.z.data() + static_cast<std::size_t>(i) * ny + j;
                column[i] = z[0] * (1.0 - fy) + z[1] * fy;
            }
            unsigned char* out = image.pixels.data() + kov::plot::pixel_offset(image, 0, py);
            for (int px = 0; px < w; ++px, out += 3) {
                const int i = cellX_[px];
                const double fx = shareX_[px];
                // A non-finite corner makes the value NaN or infinite.
                const double v = column[i] * (1.0 - fx) + column[i + 1] * fx;
                const double t = wide_ ? Normalised(v, data_.zLow, data_.zHigh)
                                       : (v - data_.zLow) * inverseSpan_;
                if (!(t >= -kEndSlack && t <= 1.0 + kEndSlack)) continue;
                // Rounded to the nearest entry: t is not negative after the clamp.
                const int k = static_cast<int>(std::clamp(t, 0.0, 1.0) * (kColorSteps - 1) + 0.5);
                const Color c = table_[k];
                out[0] = static_cast<unsigned char>(c >> 16);
                out[1] = static_cast<unsigned char>(c >> 8);
                out[2] = static_cast<unsigned char>(c);
            }
        }
        return image;
    }

private:
    const FigureData& data_;
    Rect plot_;
    Scale x_, y_;
    std::vector<int> cellX_, cellY_;
    std::vector<double> shareX_, shareY_;
    std::vector<Color> table_;
    bool wide_ = false;         // the z range wider than the largest double
    double inverseSpan_ = 1.0;  // 1 / (zHigh - zLow) when it is not
};

// The ticks of a range with their labels typeset (minus signs).
Ticks typeset(Ticks ticks) {
    for (std::string& label : ticks.labels) label = WithMinusSigns(label);
    return ticks;
}

int widest(const Lettering& type, int size, const std::vector<std::string>& texts) {
    int w = 0;
    for (const std::string& text : texts) w = std::max(w, type.Width(text, size));
    return w;
}

// The measures the layout and the drawing share.
struct Measures {
    int size = 9;
    int height = 9;  // of a line of type
    int gap = 2;     // between a tick mark's end and its label, or labels and a title
    int tick = 4;    // a tick mark's length
    int margin = 2;
    Ticks xt, yt, zt;
    int yLabels = 0;      // the widest y label
    int yTitle = 0;       // the y title's width
    bool yTitleBeside = true;  // left of the labels; otherwise above the frame

    Measures(const FigureData& data, const FigureStyle& style, const Lettering& type,
             const Image& image)
        : size(TextSize(image.height)), height(type.Height(size)),
          gap(std::max(2, static_cast<int>(std::lround(0.6 * size)))), tick(size / 2),
          margin(std::max(2, size / 2)), xt(typeset(NiceTicks(data.xs.front(), data.xs.back()))),
          yt(typeset(NiceTicks(data.ys.front(), data.ys.back()))),
          zt(typeset(NiceTicks(data.zLow, data.zHigh))), yLabels(widest(type, size, yt.labels)),
          yTitle(type.Width(style.yLabel, size)), yTitleBeside(yTitle <= image.width / 6) {}
};

void frame(Sheet& sheet, const Rect& plot) {
    const Spot c[4] = {{plot.left - 1.0, plot.top - 1.0},
                       {plot.right + 1.0, plot.top - 1.0},
                       {plot.right + 1.0, plot.bottom + 1.0},
                       {plot.left - 1.0, plot.bottom + 1.0}};
    for (int k = 0; k < 4; ++k) sheet.Line(kFrameColor, c[k], c[(k + 1) % 4]);
}

// A box of w x h pixels moved into the picture.
Rect inside_picture(const Image& image, int left, int top, int w, int h) {
    left = std::max(0, std::min(left, image.width - w));
    top = std::max(0, std::min(top, image.height - h));
    return {left, top, left + w - 1, top + h - 1};
}

void write(Sheet& sheet, int size, const Rect& box, const std::string& text, Color color,
           FigureDrawn& drawn) {
    sheet.Text(box, text, size, color);
    drawn.labels.push_back(box);
}

void axes(Sheet& sheet, const Lettering& type, const FigureStyle& style, const Measures& m,
          const Heat& heat, const Rect& plot, FigureDrawn& drawn) {
    const Image& image = sheet.Frame();
    std::vector<Rect> boxes;
    for (std::size_t k = 0; k < m.xt.values.size(); ++k) {
        const int px = static_cast<int>(std::lround(heat.x().pixel(m.xt.values[k])));
        sheet.Line(kFrameColor, {static_cast<double>(px), plot.bottom + 1.0},
                   {static_cast<double>(px), static_cast<double>(plot.bottom + 1 + m.tick)});
        const int w = type.Width(m.xt.labels[k], m.size);
        boxes.push_back(inside_picture(image, px - w / 2, plot.bottom + 1 + m.tick + m.gap, w,
                                       m.height));
    }
    for (std::size_t k : ThinnedLabels(boxes, m.size))
        write(sheet, m.size, boxes[k], m.xt.labels[k], kDarkText, drawn);
    boxes.clear();
    for (std::size_t k = 0; k < m.yt.values.size(); ++k) {
        const int py = static_cast<int>(std::lround(heat.y().pixel(m.yt.values[k])));
        sheet.Line(kFrameColor, {plot.left - 1.0, static_cast<double>(py)},
                   {static_cast<double>(plot.left - 1 - m.tick), static_cast<double>(py)});
        const int w = type.Width(m.yt.labels[k], m.size);
        boxes.push_back(inside_picture(image, plot.left - 1 - m.tick - m.gap - w,
                                       py - m.height / 2, w, m.height));
    }
    std::reverse(boxes.begin(), boxes.end());  // thinned from the top down, as read
    for (std::size_t k : ThinnedLabels(boxes, m.size)) {
        write(sheet, m.size, boxes[k], m.yt.labels[boxes.size() - 1 - k], kDarkText, drawn);
    }
    const int xTitle = type.Width(style.xLabel, m.size);
    write(sheet, m.size,
          inside_picture(image, (plot.left + plot.right) / 2 - xTitle / 2,
                         plot.bottom + 1 + m.tick + 2 * m.gap + m.height, xTitle, m.height),
          style.xLabel, kDarkText, drawn);
    const Rect yBox =
        m.yTitleBeside
            ? inside_picture(image, plot.left - 1 - m.tick - 2 * m.gap - m.yLabels - m.yTitle,
                             (plot.top + plot.bottom) / 2 - m.height / 2, m.yTitle, m.height)
            : inside_picture(image, plot.left - 1 - m.tick - m.gap - m.yLabels,
                             plot.top - 1 - m.gap - m.height, m.yTitle, m.height);
    write(sheet, m.size, yBox, style.yLabel, kDarkText, drawn);
}

// The lines in positions on the plot.
std::vector<std::vector<Spot>> plot_lines(const Contour& level, const Heat& heat) {
    std::vector<std::vector<Spot>> out;
    for (const ContourLine& line : level.lines) {
        std::vector<Spot> points;
        for (const ContourPoint& p : line.points)
            points.push_back({heat.x().pixel(p.x), heat.y().pixel(p.y)});
        if (line.closed) points.push_back(points.front());
        out.push_back(std::move(points));
    }
    return out;
}

struct LineLabel {
    Rect box;
    std::string text;
};

// Where a line's labels go: evenly along it, in the plot, clear of the
// labels placed before.
void place_labels(const std::vector<Spot>& line, const std::string& text,
                  const Lettering& type, int size, const Rect& plot, std::vector<LineLabel>& out) {
    std::vector<double> along(line.size(), 0.0);
    for (std::size_t k = 1; k < line.size(); ++k)
        along[k] = along[k - 1] + std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
    const double length = along.back();
    const int w = type.Width(text, size);
    const int h = type.Height(size);
    if (length < kShortestLabelledLine * w) return;
    const double spacing =
        kLabelSpacing * 0.5 * ((plot.right - plot.left + 1) + (plot.bottom - plot.top + 1));
    const int count = std::clamp(static_cast<int>(length / spacing), 1, kMostLineLabels);
    for (int n = 0; n < count; ++n) {
        const double at = (n + 0.5) * length / count;
        const std::size_t k = std::upper_bound(along.begin(), along.end(), at) - along.begin();
        const std::size_t b = std::min(k, line.size() - 1), a = b - 1;
        const double f = along[b] > along[a] ? (at - along[a]) / (along[b] - along[a]) : 0.0;
        const double x = line[a].x + f * (line[b].x - line[a].x);
        const double y = line[a].y + f * (line[b].y - line[a].y);
        const int left = static_cast<int>(std::lround(x - w / 2.0));
        const int top = static_cast<int>(std::lround(y - h / 2.0));
        const Rect box{left, top, left + w - 1, top + h - 1};
        const Rect room = Widened(box, size);
        if (room.left < plot.left || room.right > plot.right || room.top < plot.top ||
            room.bottom > plot.bottom)
            continue;
        bool free = true;
        for (const LineLabel& other : out) free = free && !Overlaps(room, Widened(other.box, size));
        if (free) out.push_back({box, text});
    }
}

// The contour lines over the colours, then their labels in gaps where the
// colours are laid again.
void contours(Sheet& sheet, const Lettering& type, const FigureData& data,
              const FigureStyle& style, const Heat& heat, const Rect& plot,
              const Image& colours, int size, FigureDrawn& drawn) {
    const Rect seen = Common(sheet.Frame().clip, plot);
    if (seen.right < seen.left || seen.bottom < seen.top) return;
    const std::vector<Contour> set = ContourSet(data.xs, data.ys, data.z, style.contours.values);
    std::vector<LineLabel> labels;
    for (std::size_t n = 0; n < set.size(); ++n) {
        const std::string text = WithMinusSigns(style.contours.labels[n]);
        for (const auto& line : plot_lines(set[n], heat)) {
            sheet.Polyline(kLineColor, line, plot);
            if (style.contourLabels) place_labels(line, text, type, size, plot, labels);
        }
    }
    if (style.smooth) sheet.Soften(plot);
    for (const LineLabel& label : labels) {
        sheet.Picture(plot, colours, Widened(label.box, size));
        // Light type on the dark end of a map, dark type elsewhere.
        const Color under =
            kov::plot::color_at(colours, (label.box.left + label.box.right) / 2 - plot.left,
                                (label.box.top + label.box.bottom) / 2 - plot.top);
        const int luma = 299 * (under >> 16 & 0xFF) + 587 * (under >> 8 & 0xFF) + 114 * (under & 0xFF);
        write(sheet, size, label.box, label.text, luma < 100000 ? kLightText : kDarkText, drawn);
    }
}

}  // namespace

std::optional<MapLayout> LayoutMap(const FigureData& data, const FigureStyle& style,
                                   const Lettering& type, const Image& image) {
    if (!drawable(data)) return std::nullopt;
    const Measures m(data, style, type, image);
    MapLayout layout;
    layout.textSize = m.size;
    int top = m.margin + (style.title.empty() ? 0 : 2 * m.size) + m.height / 2;
    int left = m.margin;
    int bottom = image.height - 1 - m.margin;
    int right = image.width - 1 - m.margin;
    int barWidth = 0;
    if (style.colorbar) {
        barWidth = std::max(4, m.size);
        right -= widest(type, m.size, m.zt.labels) + m.size + barWidth + 2 * m.size;
    } else {
        right -= widest(type, m.size, m.xt.labels) / 2;
    }
    if (style.axes) {
        left += m.yLabels + m.gap + m.tick + 1;
        if (m.yTitleBeside) left += m.yTitle + m.gap;
        if (!m.yTitleBeside) top += m.height + m.gap;
        bottom -= 1 + m.tick + m.gap + m.height + m.gap + m.height;
    }
    Rect plot{left, top, right, bottom};
    if (plot.right - plot.left < 1 || plot.bottom - plot.top < 1) return std::nullopt;
    if (style.aspect != Aspect::automatic) {
        // One unit of x as long as one of y: the longer side shrinks, centred.
        const long double dx = static_cast<long double>(data.xs.back()) - data.xs.front();
        const long double dy = static_cast<long double>(data.ys.back()) - data.ys.front();
        const int w = plot.right - plot.left + 1, h = plot.bottom - plot.top + 1;
        if (dx * h > dy * w) {
            const int shown = std::max(2, static_cast<int>(std::lround(w * dy / dx)));
            plot.top += (h - shown) / 2;
            plot.bottom = plot.top + shown - 1;
        } else {
            const int shown = std::max(2, static_cast<int>(std::lround(h * dx / dy)));
            plot.left += (w - shown) / 2;
            plot.right = plot.left + shown - 1;
        }
    }
    layout.plot = plot;
    if (style.colorbar) {
        const int barLeft = plot.right + 1 + 2 * m.size;
        layout.colorbar = {barLeft, plot.top, barLeft + barWidth - 1, plot.bottom};
    }
    return layout;
}

FigureDrawn DrawMap(Image& image, const Lettering& type, const FigureData& data,
                    const FigureStyle& style, const MapLayout& layout) {
    RasterSheet sheet(image, type);
    return DrawMap(sheet, type, data, style, layout);
}

FigureDrawn DrawMap(Sheet& sheet, const Lettering& type, const FigureData& data,
                    const FigureStyle& style, const MapLayout& layout) {
    FigureDrawn drawn;
    if (!drawable(data)) return drawn;
    const Image& image = sheet.Frame();
    const Measures m(data, style, type, image);
    const Rect& plot = layout.plot;
    const Heat heat(data, style, plot);
    std::vector<unsigned char> buffer;
    const Image colours = heat.picture(buffer);
    sheet.Picture(plot, colours, plot);
    const std::size_t ny = data.ys.size();
    for (std::size_t i = 0; i + 1 < data.xs.size(); ++i) {
        for (std::size_t j = 0; j + 1 < ny; ++j) {
            const double* z = data.z.data() + i * ny + j;
            drawn.cells += std::isfinite(z[0]) && std::isfinite(z[1]) && std::isfinite(z[ny]) &&
                           std::isfinite(z[ny + 1]);
        }
    }
    if (!style.contours.values.empty())
        contours(sheet, type, data, style, heat, plot, colours, layout.textSize, drawn);
    DrawTitle(sheet, type, layout.textSize, style.title, drawn);
    if (style.axes) {
        frame(sheet, plot);
        axes(sheet, type, style, m, heat, plot, drawn);
    }
    if (style.colorbar) {
        DrawColorbar(sheet, type, layout.textSize, layout.colorbar, style, data.zLow, data.zHigh,
                     m.zt, drawn);
        // The z title over the bar, unless it would meet the title.
        const Rect& bar = layout.colorbar;
        const int w = type.Width(style.zLabel, m.size);
        const Rect box = inside_picture(image, (bar.left + bar.right) / 2 - w / 2,
                                        bar.top - m.gap - m.height, w, m.height);
        bool free = true;
        for (const Rect& other : drawn.labels) free = free && !Overlaps(box, other);
        if (free) write(sheet, m.size, box, style.zLabel, kDarkText, drawn);
    }
    return drawn;
}

}  // namespace kov::figure
