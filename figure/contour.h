#pragma once

// Contour lines: the iso-lines of a surface's values on a grid at chosen
// levels, found cell by cell by marching squares and joined into polylines in
// the data's own coordinates; and the choice of the levels, round values as
// the axes' ticks have them or the values a user lists.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figure/ticks.h"

namespace kov::figure {

struct ContourPoint {
    double x = 0.0;
    double y = 0.0;
};

// One line of a level: its points in order; closed when the last point joins
// the first (the first point is not repeated at the end).
struct ContourLine {
    std::vector<ContourPoint> points;
    bool closed = false;
};

struct Contour {
    double level = 0.0;
    std::vector<ContourLine> lines;
};

// The lines at level of the values z[i * ys.size() + j] at (xs[i], ys[j])
// (xs and ys increasing, at least two each). A point counts as above the
// level when its value is >= level. Each cell whose four corners are finite
// contributes the segments between the crossings on its edges, each crossing
// placed by linear interpolation along its edge; a cell with a non-finite
// corner contributes nothing, and lines end at its edges. A saddle cell
// (above and below at opposite corners) takes its centre as the mean of its
// four corners: when the centre is above, the two above corners are joined
// through the cell; otherwise the two below corners are. The rule is the same
// for every level, so lines of different levels never cross. Segments are
// joined at their shared edges into polylines, open where they reach the
// grid's border or a left-out cell, closed otherwise.
std::vector<ContourLine> ContourLines(std::span<const double> xs, std::span<const double> ys,
                                      std::span<const double> z, double level);

// The lines of each level, in the order of levels.
std::vector<Contour> ContourSet(std::span<const double> xs, std::span<const double> ys,
                                std::span<const double> z, std::span<const double> levels);

inline constexpr int kMostContourLevels = 100;  // by count, or listed

// About count round levels strictly inside low < high (finite): every
// multiple of a step m x 10^k (m one of 1, 2, 2.5, 5) between them, the step
// whose number of multiples is nearest count (the larger step on a tie),
// labelled as NiceTicks labels its ticks. Empty for a range that is not
// finite or not increasing, or a count below 1.
Ticks ContourLevels(double low, double high, int count);

// The levels a --contours text asks for: digits alone (such as "10") are a
// count of round levels, from 1 to kMostContourLevels; otherwise the text is
// a list of finite numbers separated by commas (such as "0.5" or
// "-1,0,2.5e3"), each written whole, without blanks or empty fields, at most
// kMostContourLevels of them, kept in increasing order with repeats merged.
struct ContourRequest {
    int count = 0;               // round levels; 0 for a list
    std::vector<double> levels;  // the listed levels
};

// Reads text into request. Returns an empty string when it is taken,
// otherwise why not (the text or the faulty field named in it).
std::string ParseContourRequest(std::string_view text, ContourRequest* request);

// The levels of a request for values in low .. high: ContourLevels for a
// count, the listed levels (labelled as ticks are) for a list.
Ticks RequestedLevels(const ContourRequest& request, double low, double high);

}  // namespace kov::figure
