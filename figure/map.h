#pragma once

// A surface seen from straight above as a map: the values as colours of the
// colour map filling a rectangular frame (x to the right, y up), ticks and
// their labels on the frame's bottom and left, axis titles, the title and the
// colour bar of the figure with the z title over it, and contour lines with
// their levels written along them.

#include <optional>

#include "figure/figure.h"
#include "figure/type.h"
#include "plot/image.h"

namespace kov::figure {

struct MapLayout {
    kov::plot::Rect plot;      // the pixels the values fill, inside the frame
    kov::plot::Rect colorbar;  // the bar's pixels (empty without one)
    int textSize = 9;          // the type's size, pixels to the em
};

// The layout on the image: type as the figure has it (about 2 % of the
// picture's height), the title on top, the colour bar on the right, tick
// labels and axis titles below and left of the frame, the frame as large as
// fits between them. With the aspect xy or equal one unit of x is as long as
// one of y (the frame centred in its room). Nothing when the data are not
// drawable or the picture cannot hold the frame.
std::optional<MapLayout> LayoutMap(const FigureData& data, const FigureStyle& style,
                                   const Lettering& type, const kov::plot::Image& image);

// Draws the map into the image (which the caller has cleared). Pixel (px, py)
// of the plot stands for the point at its centre: x = x0 + (px - left + 0.5)
// / width (x1 - x0), y from the bottom up alike, and takes the colour of the
// value interpolated bilinearly from its cell's corners; a pixel whose cell
// has a non-finite corner, or whose value lies outside zLow .. zHigh, is
// left as it is. The contour lines at the style's levels go over the colours
// in black; with contourLabels each line long enough carries its level a few
// times, in a gap cut into it, no label meeting another. drawn.cells counts
// the cells with four finite corners.
FigureDrawn DrawMap(kov::plot::Image& image, const Lettering& type, const FigureData& data,
                    const FigureStyle& style, const MapLayout& layout);
// The same map on a sheet (figure/sheet.h): the colours as one picture of
// the plot's pixels, the contour lines at their exact positions, the gaps
// under their labels laid from that picture again.
class Sheet;
FigureDrawn DrawMap(Sheet& sheet, const Lettering& type, const FigureData& data,
                    const FigureStyle& style, const MapLayout& layout);

}  // namespace kov::figure
