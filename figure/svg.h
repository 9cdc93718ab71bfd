#pragma once

// A figure as SVG: the sheet (figure/sheet.h) that writes each of the
// figure's shapes as a vector element in the order it is drawn, so that the
// document paints what the raster picture paints, at the exact positions of
// the projection.
//
// The document is kept small: positions in hundredths of a pixel, written
// without trailing zeros, a path's later points relative to its first;
// colours as #rrggbb; the drawing attributes shared through a style sheet,
// so a patch carries only its colour and its points, and consecutive patches
// or lines of one colour share one path. Text is SVG text in the lettering's
// family at its size, placed where the raster picture places it, its
// characters escaped for XML. A picture is one image element holding the
// pixels as an embedded PNG, drawn pixelated; a later picture whose shown
// pixels equal that one's is a clipped use of it, so the PNG is held once.
// A polyline is a path of its own, clipped to its rectangle.

#include <string>
#include <string_view>
#include <vector>

#include "figure/sheet.h"

namespace kov::figure {

class SvgSheet final : public Sheet {
public:
    // An empty document of width x height pixels on white, its text in the
    // lettering's family (which also gives the baseline's place).
    SvgSheet(int width, int height, const Lettering& type);

    const kov::plot::Image& Frame() const override { return frame_; }
    Spot At(const kov::plot::View& view, const kov::plot::Vector3& p) const override;
    void Triangle(kov::plot::Color color, Spot a, Spot b, Spot c) override;
    void Fill(kov::plot::Color color, std::span<const Spot> corners) override;
    void Outline(kov::plot::Color color, std::span<const Spot> corners) override;
    void Line(kov::plot::Color color, Spot a, Spot b) override;
    void Polyline(kov::plot::Color color, std::span<const Spot> points,
                  const kov::plot::Rect& within) override;
    void Picture(const kov::plot::Rect& area, const kov::plot::Image& picture,
                 const kov::plot::Rect& shown) override;
    void Text(const kov::plot::Rect& box, std::string_view text, int size,
              kov::plot::Color color) override;
    void Bar(const kov::plot::Rect& bar, Colormap map) override;
    // The renderer smooths the edges it draws: nothing to do.
    void Soften(const kov::plot::Rect&) override {}

    // The whole document, closed. The sheet is spent.
    std::string Finish();

private:
    enum class Kind { none, fill, line, text };
    // Ends the open path or text group unless the next element continues it.
    void begin(Kind kind, kov::plot::Color color, int size = 0);
    void close();
    void polygon(std::span<const Spot> corners, bool closed);
    // The id of a clip path to the rectangle, written before it when it is
    // not the one written last.
    int clip(const kov::plot::Rect& r);
    // Whether the picture's pixels within r (inside area) equal those of
    // the last picture written whole.
    bool written(const kov::plot::Rect& area, const kov::plot::Image& picture,
                 const kov::plot::Rect& r) const;

    kov::plot::Image frame_;
    const Lettering& type_;
    std::string out_;
    Kind open_ = Kind::none;
    kov::plot::Color color_ = 0;
    int size_ = 0;
    int bars_ = 0;
    int clips_ = 0;
    kov::plot::Rect clipRect_;
    int pictures_ = 0;
    kov::plot::Rect pictureArea_;
    std::vector<unsigned char> picturePixels_;  // the last picture's rows, packed
};

// The text with &, <, > and " written as XML's entities, and with what XML
// cannot hold (bytes that are not UTF-8, control characters) left out.
std::string EscapeXml(std::string_view text);

}  // namespace kov::figure
