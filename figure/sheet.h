#pragma once

// What a figure is drawn on: the one set of drawing calls through which every
// part of a figure goes, so that its raster picture and its vector picture
// are drawn from the same shapes, colours and places and cannot drift apart.
// The figure decides where everything goes; a sheet only draws it.
//
// Positions are pixels of the picture (x to the right, y down). A sheet says
// where a point of the view's world lies on it (at): the raster sheet at the
// pixel the plotting core projects it to, a vector sheet at the exact
// position. Text boxes are whole pixels on every sheet, as the figure lays
// them out.

#include <span>
#include <string_view>

#include "figure/colormap.h"
#include "figure/type.h"
#include "plot/image.h"
#include "plot/projection.h"

namespace kov::figure {

using Spot = kov::plot::ImagePosition;

class Sheet {
public:
    virtual ~Sheet() = default;

    // The picture's size (its pixels, if any, are the sheet's own business).
    virtual const kov::plot::Image& Frame() const = 0;

    // Where the world point p of the view lies on the sheet.
    virtual Spot At(const kov::plot::View& view, const kov::plot::Vector3& p) const = 0;

    // A patch of the surface: the triangle filled in the colour. Its corners
    // are positions At gave.
    virtual void Triangle(kov::plot::Color color, Spot a, Spot b, Spot c) = 0;
    // A convex polygon of 3 to 8 corners filled in the colour.
    virtual void Fill(kov::plot::Color color, std::span<const Spot> corners) = 0;
    // The closed outline through the corners, one pixel wide.
    virtual void Outline(kov::plot::Color color, std::span<const Spot> corners) = 0;
    // A line one pixel wide from a to b.
    virtual void Line(kov::plot::Color color, Spot a, Spot b) = 0;
    // A line one pixel wide through the points in turn, drawn within the
    // rectangle only; on a raster each of its pixels is the one nearest the
    // exact line, so that it strays less than half a pixel from it.
    virtual void Polyline(kov::plot::Color color, std::span<const Spot> points,
                          const kov::plot::Rect& within) = 0;
    // The picture's pixels laid on the area (its pixel (x, y) on the area's
    // (left + x, top + y); it is the area's size), painted where they lie
    // within shown only.
    virtual void Picture(const kov::plot::Rect& area, const kov::plot::Image& picture,
                         const kov::plot::Rect& shown) = 0;
    // The text in the lettering's type at size pixels to the em, its line's
    // top-left corner at the box's.
    virtual void Text(const kov::plot::Rect& box, std::string_view text, int size,
                      kov::plot::Color color) = 0;
    // The colour map from 0 at the bar's bottom row to 1 at its top row.
    virtual void Bar(const kov::plot::Rect& bar, Colormap map) = 0;
    // Edges of strong contrast drawn so far within the rectangle blended with
    // their neighbours, where the sheet's own drawing does not smooth them.
    virtual void Soften(const kov::plot::Rect& within) = 0;
};

// A sheet over an image: the plotting core's projection, fills and lines,
// the lettering's type, and SmoothEdges to soften.
class RasterSheet final : public Sheet {
public:
    RasterSheet(kov::plot::Image& image, const Lettering& type) : image_(image), type_(type) {}

    const kov::plot::Image& Frame() const override { return image_; }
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
    void Soften(const kov::plot::Rect& within) override;

private:
    kov::plot::Image& image_;
    const Lettering& type_;
};

}  // namespace kov::figure
