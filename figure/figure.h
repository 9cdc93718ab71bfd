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
#include "figure/ticks.h"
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
    // Contour lines at these levels, labelled as ticks are: on the floor of
    // the box (and on a map, figure/map.h), each level marked across the
    // colour bar.
    Ticks contours;
    bool contourLabels = false;  // the levels written along a map's lines
    bool map = false;            // seen from straight above (figure/map.h)
};

inline constexpr int kMostMeshLines = 50;

// Where the figure's parts go on an image.
struct FigureLayout {
    kov::plot::View view;      // of the box in normalised coordinates
    kov::plot::Vector3 half;   // the box's half sides in normalised coordinates
    kov::plot::Rect colorbar;  // the bar's pixels (empty without one)
    int textSize = 9;          // the type's size, pixels to the em
};

// The type's size for a picture of that height, pixels to the em: 17 on
// pictures 476 to 850 pixels high, 2 % of the height on higher ones, and on
// lower ones a 28th of the height, at least 9.
int TextSize(int height);

// The layout for the image: type of TextSize, the title on top, the colour
// bar on the right with room for its labels (left out where the box would
// keep less than two fifths of the picture's width beside it) and the box as large as
// fits between them with room for the labels, measured in the lettering
// (by default the bitmap font's, the wider of the two). Nothing when
// the data are not drawable (fewer than two grid values on an axis, a z range
// that is not finite and increasing) or the picture cannot hold the box.
std::optional<FigureLayout> LayoutFigure(const FigureData& data, const FigureStyle& style,
                                         const kov::plot::Image& image,
                                         const Lettering& type = {});

// What a drawing placed, for callers and tests that check it.
struct FigureDrawn {
    std::vector<kov::plot::Rect> labels;  // every text box drawn (ticks, titles)
    long long cells = 0;                  // cells drawn (partly or wholly)
};

// Draws the figure into the image (which the caller has cleared), its text
// in the lettering; or in the bitmap font, scaled.
FigureDrawn DrawFigure(kov::plot::Image& image, const Lettering& type, const FigureData& data,
                       const FigureStyle& style, const FigureLayout& layout);
// The same on any sheet (figure/sheet.h): the sheet's frame is the picture
// the layout was made for.
class Sheet;
FigureDrawn DrawFigure(Sheet& sheet, const Lettering& type, const FigureData& data,
                       const FigureStyle& style, const FigureLayout& layout);
FigureDrawn DrawFigure(kov::plot::Image& image, const kov::plot::Font& font,
                       const FigureData& data, const FigureStyle& style,
                       const FigureLayout& layout);

// The colour bar in bar's pixels: the map from zLow at the bottom to zHigh at
// the top, framed, tick marks and labels at ticks on its right (a label that
// would meet the one before is left out), and a line across it at each of
// the style's contour levels. Each label's box goes into drawn.
void DrawColorbar(Sheet& sheet, const Lettering& type, int size,
                  const kov::plot::Rect& bar, const FigureStyle& style, double zLow,
                  double zHigh, const Ticks& ticks, FigureDrawn& drawn);

// The title centred at the top of the picture, cut with "..." to its width
// less a margin each side; nothing for an empty title.
void DrawTitle(Sheet& sheet, const Lettering& type, int size, const std::string& title,
               FigureDrawn& drawn);

// The label boxes of ticks along one axis, thinned to every second, fourth,
// ... until none meets the next with a quarter of the type's size between
// them: the indices of those kept.
std::vector<std::size_t> ThinnedLabels(const std::vector<kov::plot::Rect>& boxes, int size);

// Whether two pixel boxes share a pixel.
bool Overlaps(const kov::plot::Rect& a, const kov::plot::Rect& b);

// The pixels two boxes share (a box with right < left or bottom < top when
// they share none).
kov::plot::Rect Common(const kov::plot::Rect& a, const kov::plot::Rect& b);

// The box with a quarter of the type's size (at least a pixel) free around it.
kov::plot::Rect Widened(const kov::plot::Rect& box, int size);

// Anti-aliases the staircases of silhouettes and lines in the image's clip
// from their coverage: at each pixel whose luma differs from one of its four
// neighbours' by more than threshold (0..255), the edge's direction is taken
// from the 3 x 3 pixels around it and its run followed up to 16 pixels each
// way; the pixel is blended with its neighbour across the edge by the share
// of it a straight edge from one end of the run to the other would cover
// (and a pixel unlike all its neighbours by part of their mean). Smooth
// shading, within threshold, is left alone. Pixels are read as they were
// before the pass.
void SmoothEdges(kov::plot::Image& image, int threshold);

// The contrast (luma, 0..255) above which the figures smooth an edge.
inline constexpr int kEdgeContrast = 32;

// The cells along one axis in the order to paint them: the one farthest from
// eye first, so that a cell comes before every cell between it and the eye.
// values are the grid's coordinates along the axis, increasing.
std::vector<int> PaintOrder(std::span<const double> values, double eye);

// The position of v in low .. high as 0 .. 1, also where high - low exceeds
// the largest double.
double Normalised(double v, double low, double high);

}  // namespace kov::figure
