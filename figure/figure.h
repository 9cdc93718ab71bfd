#pragma once

// A surface z = f(x, y) over a grid drawn as a figure: an axes box whose back
// panes and grid lie behind the surface and whose front edges lie over it,
// ticks at round values with their labels, axis titles and a title, the
// surface coloured by height through a colour map times a light, and a colour
// bar beside the box.
//
// The geometry is drawn in the box's normalised coordinates: each axis's
// range mapped onto the box's side (from -half to +half along that axis), so
// the light, the picture and everything but the labels are the same whatever
// the units, the size of the numbers or the width of the ranges.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "figure/colormap.h"
#include "figure/type.h"
#include "plot/font.h"
#include "plot/image.h"
#include "plot/projection.h"

namespace kov::figure {

// The values: z[i * ys.size() + j] at (xs[i], ys[j]); xs and ys increasing,
// at least two each. Non-finite values leave their cells out. The box spans
// xs, ys and zLow .. zHigh (zLow < zHigh, finite); the surface is cut at its
// top and bottom.
struct FigureData {
    std::span<const double> xs;
    std::span<const double> ys;
    std::span<const double> z;
    double zLow = 0.0;
    double zHigh = 1.0;
};

// The box's proportions: automatic (x and y sides alike, the height 0.7 of
// them), xy (one unit of x as long as one of y) or equal (x, y and z in true
// proportion).
enum class Aspect { automatic, xy, equal };

struct FigureStyle {
    Colormap colormap = Colormap::viridis;
    bool shading = true;   // colour times the light; otherwise the colour alone
    bool axes = true;      // the box, ticks, labels and axis titles
    bool colorbar = true;  // the colour bar with its ticks
    bool mesh = false;     // grid lines on the surface, at most kMostMeshLines per axis
    bool smooth = true;    // edges of strong contrast blended with their neighbours
    Aspect aspect = Aspect::automatic;
    double azimuth = 240.0;   // degrees
    double elevation = 30.0;  // degrees
    std::string title;        // above the box; empty for none
    std::string xLabel = "x";
    std::string yLabel = "y";
    std::string zLabel = "z";
};

inline constexpr int kMostMeshLines = 50;

// Where the figure's parts go on an image.
struct FigureLayout {
    kov::plot::View view;      // of the box in normalised coordinates
    kov::plot::Vector3 half;   // the box's half sides in normalised coordinates
    kov::plot::Rect colorbar;  // the bar's pixels (empty without one)
    int textSize = 9;          // the type's size, pixels to the em
};

// The layout for the image: type about 2 % of the picture's height (at
// least 9 pixels to the em), the title on top, the colour bar on the right and the
// box as large as fits between them with room for the labels. Nothing when
// the data are not drawable (fewer than two grid values on an axis, a z range
// that is not finite and increasing) or the picture cannot hold the box.
std::optional<FigureLayout> LayoutFigure(const FigureData& data, const FigureStyle& style,
                                         const kov::plot::Image& image);

// What a drawing placed, for callers and tests that check it.
struct FigureDrawn {
    std::vector<kov::plot::Rect> labels;  // every text box drawn (ticks, titles)
    long long cells = 0;                  // cells drawn (partly or wholly)
};

// Draws the figure into the image (which the caller has cleared), its text
// in the lettering; or in the bitmap font, scaled.
FigureDrawn DrawFigure(kov::plot::Image& image, const Lettering& type, const FigureData& data,
                       const FigureStyle& style, const FigureLayout& layout);
FigureDrawn DrawFigure(kov::plot::Image& image, const kov::plot::Font& font,
                       const FigureData& data, const FigureStyle& style,
                       const FigureLayout& layout);

// Blends each pixel of the image's clip whose colour stands out from its four
// neighbours (the sum of its channels' differences from their mean above
// threshold) with them, half its own colour and half theirs: a cheap
// anti-aliasing of silhouettes and lines that leaves smooth shading alone.
// Pixels are read as they were before the pass.
void SmoothEdges(kov::plot::Image& image, int threshold);

// The threshold DrawFigure smooths its edges with.
inline constexpr int kSmoothThreshold = 48;

// The cells along one axis in the order to paint them: the one farthest from
// eye first, so that a cell comes before every cell between it and the eye.
// values are the grid's coordinates along the axis, increasing.
std::vector<int> PaintOrder(std::span<const double> values, double eye);

// The position of v in low .. high as 0 .. 1, also where high - low exceeds
// the largest double.
double Normalised(double v, double low, double high);

}  // namespace kov::figure
