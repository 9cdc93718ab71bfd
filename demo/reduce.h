#pragma once

// Surfaces with more cells than their picture has pixels, reduced to about
// one cell per pixel before they are drawn: drawing more cells costs time and
// shows nothing more. The reduced grid keeps the first and last coordinates
// of each axis (the box and its ticks stay), the heights' whole range (the
// box's height and the colour scale stay) and lone peaks and pits (a one-point
// spike still stands out of the silhouette).

#include <vector>

#include "demo/function_surface.h"
#include "figure/figure.h"
#include "plot/image.h"

// The points each axis keeps: the grid indices, increasing, from the first
// (0) to the last (points - 1), chosen evenly: keep[k] is the index nearest
// to k (points - 1) / (kept - 1). kept >= 2 and <= points.
std::vector<int> KeptPoints(int points, int kept);

// Reduces the heights z (z[i * ys + j] at the full grid's point i, j; ys
// values per column) to the grid of the kept points. Each kept point stands
// for the block of points nearer to it than to the next kept point along
// both axes, and takes of the block's finite values:
//   - the kept point's own value (else their mean, when it is missing), as
//     long as they spread about their mean evenly (smooth ground);
//   - their greatest or least value where that one reaches out from the mean
//     more than kLoneExtremeShare times as far as the other side does (a
//     spike or a pit among smoother neighbours);
//   - NaN when none of them is finite (the block's cells are left out).
// The block holding the finite values' greatest value then takes that value,
// and the block holding their least value takes that one (where one block
// holds both, it keeps the greatest). The result does not depend on threads
// (threads >= 1 share the kept columns).
std::vector<double> ReduceHeights(const std::vector<double>& z, int xs, int ys,
                                  const std::vector<int>& keepX, const std::vector<int>& keepY,
                                  int threads);

inline constexpr double kLoneExtremeShare = 2.5;

// How many points along x and along y the figure's picture can show: one
// more than the pixels along the longest of the box's edges parallel to each
// axis, on this image and layout. data gives the box's ranges.
struct ShownPoints {
    int x = 0;
    int y = 0;
};
ShownPoints PointsShown(const kov::figure::FigureData& data, const kov::figure::FigureStyle& style,
                        const kov::plot::Image& image);

// Reduces the surface's grid and heights in place to at most the points shown
// along each axis (an axis with no more points than that keeps them all).
// The counts of the full grid (cells, cells left out, finite points), its z
// range and its drawing exponents stay as they are: they speak of the values
// given. Returns true when it reduces the grid.
bool ReduceToShown(FunctionSurface* surface, ShownPoints shown, int threads);
