#include "figure/svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "figure/figure.h"
#include "plot/encode.h"

namespace kov::figure {
namespace {

using kov::plot::Color;

constexpr double kFarthest = 1e7;  // pixels from the origin: farther positions are held there
constexpr int kBarStops = 64;      // the colour bar's gradient: the map at 65 even steps
constexpr Color kBackground = 0xFFFFFF;

// A position in hundredths of a pixel. A sheet position names a pixel's
// centre; in the document the pixel (x, y) is the square from (x, y) to
// (x + 1, y + 1), so its centre lies half a pixel further.
std::int64_t hundredths(double v) {
    if (!(v == v)) return 0;
    return std::llround(std::clamp(v + 0.5, -kFarthest, kFarthest) * 100.0);
}

void append_number(std::string& out, std::int64_t h) {
    if (h < 0) {
        out += '-';
        h = -h;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, h / 100).ptr;
    out.append(digits, end);
    const int fraction = static_cast<int>(h % 100);
    if (fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
    }
}

// A number after another: a blank between them unless its minus sign parts them.
void append_next(std::string& out, std::int64_t h) {
    if (h >= 0) out += ' ';
    append_number(out, h);
}

void append_int(std::string& out, long long v) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

void append_color(std::string& out, Color color) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '#';
    for (int shift = 20; shift >= 0; shift -= 4) out += kHex[(color >> shift) & 0xF];
}

// The type's family as the style sheet names it: the outline face's name,
// quoted, of letters, digits, blanks, hyphens, underscores and points (other
// characters left out), then sans-serif for a renderer without it; the
// bitmap font's cells are monospace.
std::string css_family(const Lettering& type) {
    if (type.face == nullptr) return "monospace";
    const std::string family = type.Family();
    std::string name;
    for (char c : family) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_' ||
                           c == '.';
        if (plain) name += c;
    }
    return name.empty() ? std::string("sans-serif") : "'" + name + "',sans-serif";
}

// The length of the UTF-8 sequence at text[i] that XML can hold (a
// character from U+0020, or a tab), 0 for anything else.
std::size_t xml_character(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return lead >= 0x20 || lead == '\t' ? 1 : 0;
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates, the non-characters FFFE and FFFF, beyond U+10FFFF.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
        code == 0xFFFF || code > 0x10FFFF)
        return 0;
    return length;
}

// The bytes in base64 (RFC 4648's alphabet, padded with '=').
void append_base64(std::string& out, const std::vector<unsigned char>& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
    std::size_t k = 0;
    for (; k + 3 <= bytes.size(); k += 3) {
        const unsigned v = bytes[k] << 16 | bytes[k + 1] << 8 | bytes[k + 2];
        const char four[4] = {kDigits[v >> 18], kDigits[v >> 12 & 63], kDigits[v >> 6 & 63],
                              kDigits[v & 63]};
        out.append(four, 4);
    }
    if (k < bytes.size()) {
        const bool two = k + 1 < bytes.size();
        const unsigned v = bytes[k] << 16 | (two ? bytes[k + 1] << 8 : 0u);
        out += kDigits[v >> 18];
        out += kDigits[v >> 12 & 63];
        out += two ? kDigits[v >> 6 & 63] : '=';
        out += '=';
    }
}

bool same(const kov::plot::Rect& a, const kov::plot::Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// x, y, width and height of the pixels' squares as attributes.
void append_box(std::string& out, const kov::plot::Rect& r) {
    out += "x=\"";
    append_int(out, r.left);
    out += "\" y=\"";
    append_int(out, r.top);
    out += "\" width=\"";
    append_int(out, r.right - r.left + 1);
    out += "\" height=\"";
    append_int(out, r.bottom - r.top + 1);
    out += '"';
}

}  // namespace

std::string EscapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = xml_character(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        switch (text[i]) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

SvgSheet::SvgSheet(int width, int height, const Lettering& type) : type_(type) {
    frame_.width = width;
    frame_.height = height;
    frame_.clip = {0, 0, width - 1, height - 1};
    std::string size;
    append_int(size, width);
    size += "\" height=\"";
    append_int(size, height);
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" viewBox=\"0 0 ";
    append_int(out_, width);
    out_ += ' ';
    append_int(out_, height);
    // Patches are filled with crisp edges: smoothed edges of neighbouring
    // patches would let the background show through as hairlines between them
    // (a stroke of the patch's colour closes them but darkens the shading).
    // Lines and text are smoothed.
    out_ += "\">\n<style>path{fill:currentColor;shape-rendering:crispEdges}"
            ".l{fill:none;stroke:currentColor;stroke-linecap:square;shape-rendering:auto}"
            "text{font-family:" + css_family(type_) + "}</style>\n<rect width=\"" +
            size + "\" fill=\"";
    append_color(out_, kBackground);
    out_ += "\"/>\n";
}

Spot SvgSheet::At(const kov::plot::View& view, const kov::plot::Vector3& p) const {
    const Spot exact = kov::plot::project_position(view, frame_, p);
    return {exact.x - 0.5, exact.y - 0.5};
}

void SvgSheet::close() {
    switch (open_) {
        case Kind::fill:
        case Kind::line: out_ += "\"/>\n"; break;
        case Kind::text: out_ += "</g>\n"; break;
        case Kind::none: break;
    }
    open_ = Kind::none;
}

void SvgSheet::begin(Kind kind, Color color, int size) {
    if (open_ == kind && color_ == color && size_ == size) return;
    close();
    open_ = kind;
    color_ = color;
    size_ = size;
    switch (kind) {
        case Kind::fill: out_ += "<path color=\""; break;
        case Kind::line: out_ += "<path class=\"l\" color=\""; break;
        case Kind::text: out_ += "<g xml:space=\"preserve\" fill=\""; break;
        case Kind::none: return;
    }
    append_color(out_, color);
    if (kind == Kind::text) {
        out_ += "\" font-size=\"";
        append_int(out_, size);
        out_ += "\">\n";
    } else {
        out_ += "\" d=\"";
    }
}

void SvgSheet::polygon(std::span<const Spot> corners, bool closed) {
    std::int64_t x = hundredths(corners[0].x), y = hundredths(corners[0].y);
    out_ += 'M';
    append_number(out_, x);
    append_next(out_, y);
    out_ += 'l';
    for (std::size_t k = 1; k < corners.size(); ++k) {
        const std::int64_t nx = hundredths(corners[k].x), ny = hundredths(corners[k].y);
        if (k > 1 && nx - x >= 0) out_ += ' ';
        append_number(out_, nx - x);
        append_next(out_, ny - y);
        x = nx;
        y = ny;
    }
    if (closed) out_ += 'z';
}

void SvgSheet::Triangle(Color color, Spot a, Spot b, Spot c) {
    const Spot corners[3] = {a, b, c};
    Fill(color, corners);
}

void SvgSheet::Fill(Color color, std::span<const Spot> corners) {
    if (corners.size() < 3) return;
    begin(Kind::fill, color);
    polygon(corners, true);
}

void SvgSheet::Outline(Color color, std::span<const Spot> corners) {
    if (corners.size() < 2) return;
    begin(Kind::line, color);
    polygon(corners, true);
}

void SvgSheet::Line(Color color, Spot a, Spot b) {
    const Spot ends[2] = {a, b};
    begin(Kind::line, color);
    polygon(ends, false);
}

void SvgSheet::Polyline(Color color, std::span<const Spot> points,
                        const kov::plot::Rect& within) {
    if (points.size() < 2 || within.right < within.left || within.bottom < within.top) return;
    close();
    const int id = clip(within);
    out_ += "<path class=\"l\" clip-path=\"url(#c";
    append_int(out_, id);
    out_ += ")\" color=\"";
    append_color(out_, color);
    out_ += "\" d=\"";
    polygon(points, false);
    out_ += "\"/>\n";
}

int SvgSheet::clip(const kov::plot::Rect& r) {
    if (clips_ > 0 && same(r, clipRect_)) return clips_;
    clipRect_ = r;
    out_ += "<clipPath id=\"c";
    append_int(out_, ++clips_);
    out_ += "\"><rect ";
    append_box(out_, r);
    out_ += "/></clipPath>\n";
    return clips_;
}

bool SvgSheet::written(const kov::plot::Rect& area, const kov::plot::Image& picture,
                       const kov::plot::Rect& r) const {
    if (pictures_ == 0 || !same(area, pictureArea_)) return false;
    const std::size_t width = static_cast<std::size_t>(area.right - area.left + 1);
    const std::size_t bytes = static_cast<std::size_t>(r.right - r.left + 1) * 3;
    for (int y = r.top; y <= r.bottom; ++y) {
        const unsigned char* mine = picturePixels_.data() +
                                    (static_cast<std::size_t>(y - area.top) * width +
                                     static_cast<std::size_t>(r.left - area.left)) * 3;
        const unsigned char* theirs =
            picture.pixels.data() +
            kov::plot::pixel_offset(picture, r.left - area.left, y - area.top);
        if (std::memcmp(mine, theirs, bytes) != 0) return false;
    }
    return true;
}

void SvgSheet::Picture(const kov::plot::Rect& area, const kov::plot::Image& picture,
                       const kov::plot::Rect& shown) {
    const kov::plot::Rect r = Common(area, shown);
    if (r.right < r.left || r.bottom < r.top) return;
    close();
    const bool whole = same(r, area);
    if (!whole && written(area, picture, r)) {
        const int id = clip(r);
        out_ += "<use href=\"#p";
        append_int(out_, pictures_);
        out_ += "\" clip-path=\"url(#c";
        append_int(out_, id);
        out_ += ")\"/>\n";
        return;
    }
    std::vector<unsigned char> png;
    if (kov::plot::encode_png(picture, picture.width, picture.height,
                              kov::plot::memory_sink(png)) != kov::plot::Status::ok)
        throw std::bad_alloc();  // the picture is the area's size: only memory can run out
    const int id = whole ? 0 : clip(r);
    out_ += "<image id=\"p";
    append_int(out_, ++pictures_);
    out_ += "\" ";
    append_box(out_, area);
    if (!whole) {
        out_ += " clip-path=\"url(#c";
        append_int(out_, id);
        out_ += ")\"";
    }
    out_ += " preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" "
            "style=\"image-rendering:pixelated\" href=\"data:image/png;base64,";
    append_base64(out_, png);
    out_ += "\"/>\n";
    // The rows packed, to know a later picture of the same pixels.
    pictureArea_ = area;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    picturePixels_.resize(rowBytes * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(picturePixels_.data() + rowBytes * static_cast<std::size_t>(y),
                    picture.pixels.data() + kov::plot::pixel_offset(picture, 0, y), rowBytes);
}

void SvgSheet::Text(const kov::plot::Rect& box, std::string_view text, int size, Color color) {
    // The bitmap font's em is its whole cell; an outline face's is its size.
    const int em = type_.face != nullptr ? size : type_.Height(size);
    begin(Kind::text, color, em);
    out_ += "<text x=\"";
    append_int(out_, box.left);
    out_ += "\" y=\"";
    append_int(out_, box.top + type_.Ascent(size));
    out_ += "\">";
    out_ += EscapeXml(text);
    out_ += "</text>\n";
}

void SvgSheet::Bar(const kov::plot::Rect& bar, Colormap map) {
    close();
    // The rows' centres carry the map's ends, as the raster bar's rows do.
    const std::string id = "bar" + std::to_string(++bars_);
    out_ += "<linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"";
    append_number(out_, hundredths(bar.bottom));
    out_ += "\" x2=\"0\" y2=\"";
    append_number(out_, hundredths(bar.top));
    out_ += "\">\n";
    for (int k = 0; k <= kBarStops; ++k) {
        const double t = static_cast<double>(k) / kBarStops;
        out_ += "<stop offset=\"";
        append_number(out_, std::llround(t * 10000.0));  // hundredths of a percent
        out_ += "%\" stop-color=\"";
        append_color(out_, MapColor(map, t));
        out_ += "\"/>\n";
    }
    out_ += "</linearGradient>\n<rect ";
    append_box(out_, bar);
    out_ += " fill=\"url(#" + id + ")\"/>\n";
}

std::string SvgSheet::Finish() {
    close();
    out_ += "</svg>\n";
    return std::move(out_);
}

}  // namespace kov::figure
