#include "demo/function_surface.h"

#include "figure/figure.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "demo/frame.h"
#include "plot/patch.h"

namespace {

constexpr int kBlockPoints = 1 << 16;       // points per bulk evaluation, at least one column
// Grids of at most this many points are evaluated one point at a time: the
// bulk mode starts the expression library's worker threads, which for a few
// thousand values cost more than the values (and spin on after them).
constexpr std::size_t kPointByPointLimit = 8192;
constexpr double kConstantShare = 1e-12;    // of the values' size: narrower ranges are constant
constexpr int kFarExponent = 400;           // 2^400: beyond it an axis is drawn in other units

// Differences and sums of two doubles, and a double times a grid index, are
// taken in long double where they would leave the double range: its exponent
// must reach past 2^1024 by the index's 12 bits and more.
static_assert(std::numeric_limits<long double>::max_exponent >=
                  std::numeric_limits<double>::max_exponent + 16,
              "long double must hold sums and products of doubles beyond the double range");

// The power of two an axis is drawn in (FunctionSurface): 0 while its largest
// number lies between 2^-kFarExponent and 2^kFarExponent in size, otherwise
// that number's exponent, which brings every number below 2 in size. A range
// spans at least a unit in the last place of its largest number (distinct
// grid points; a z range wider than a constant's), so in these units the
// drawing's differences, squares and cross products stay finite and above the
// normal doubles' floor.
int drawing_exponent(long double low, long double high) {
    const long double largest = std::max(std::fabs(low), std::fabs(high));
    if (largest >= std::ldexp(1.0L, -kFarExponent) && largest <= std::ldexp(1.0L, kFarExponent)) {
        return 0;
    }
    return std::ilogb(largest);
}

// v in the units of 2^exponent: exact, as only the exponent changes.
double in_units(double v, int exponent) { return exponent == 0 ? v : std::ldexp(v, -exponent); }

bool all_finite(double a, double b, double c, double d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// The position of the first assignment operator, or -1: '=' alone assigns,
// ==, <=, >= and != compare (muparser itself refuses +=, -=, *= and /= on
// anything but a variable of its own).
int assignment_at(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') continue;
        if (i + 1 < text.size() && text[i + 1] == '=') {
            ++i;  // ==
            continue;
        }
        const char before = i > 0 ? text[i - 1] : ' ';
        if (before == '<' || before == '>' || before == '!') continue;
        return static_cast<int>(i);
    }
    return -1;
}

// The position of the first comma outside any parentheses, or -1: commas
// inside them separate a function's arguments.
int list_comma_at(const std::string& text) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')') --depth;
        if (text[i] == ',' && depth <= 0) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

bool CheckFunction(const std::string& expression, ExpressionFault* fault) {
    double x = 0.0;
    double y = 0.0;
    mu::Parser parser;
    try {
        parser.EnableOptimizer(false);  // the expression is evaluated as written
        parser.DefineVar("x", &x);
        parser.DefineVar("y", &y);
        parser.SetExpr(expression);
        parser.Eval();  // parses the whole expression
    } catch (const mu::Parser::exception_type& e) {
        fault->message = e.GetMsg();
        fault->position = e.GetPos();
        return false;
    }
    if (const int at = assignment_at(expression); at >= 0) {
        fault->message = "An assignment found at position " + std::to_string(at) +
                         ": x and y are read only";
        fault->position = at;
        return false;
    }
    if (const int at = list_comma_at(expression); at >= 0 || parser.GetNumResults() != 1) {
        fault->message = "A list of values found at position " + std::to_string(std::max(at, 0)) +
                         ": a point has one height";
        fault->position = std::max(at, 0);
        return false;
    }
    return true;
}

std::string DescribeFault(const std::string& expression, const ExpressionFault& fault) {
    std::string text = fault.message;
    if (fault.position >= 0 && text.find("position") == std::string::npos) {
        text += " at position " + std::to_string(fault.position);
    }
    if (text.empty() || text.back() != '.') text += '.';
    if (fault.position >= 0) {
        const std::size_t caret = std::min(static_cast<std::size_t>(fault.position), expression.size());
        text += "\n  " + expression + "\n  " + std::string(caret, ' ') + "^";
    }
    return text;
}

std::vector<double> FunctionGridValues(double low, double high, int count) {
    std::vector<double> values(static_cast<std::size_t>(count));
    const double span = high - low;
    const int cells = count - 1;
    if (std::isfinite(span * cells)) {
        for (int i = 0; i < cells; ++i) values[i] = low + span * i / cells;
    } else {
        // A range near the double range's width: the same rule, its products
        // beyond the double range held in long double.
        const long double wide = static_cast<long double>(high) - low;
        for (int i = 0; i < cells; ++i) values[i] = static_cast<double>(low + wide * i / cells);
    }
    values[cells] = high;
    return values;
}

int DefaultGridPoints(int width, int height) {
    const int cells = std::clamp(std::min(width, height) / kPixelsPerDefaultCell,
                                 kSmallestDefaultCells, kLargestDefaultCells);
    return cells + 1;
}

int StepGridPoints(double low, double high, double step) {
    const long double wide = static_cast<long double>(high) - low;  // finite, however wide
    const double cells = std::max(1.0, static_cast<double>(std::round(wide / step)));
    if (!(cells + 1.0 <= kLargestGridPoints)) return 0;
    return static_cast<int>(cells) + 1;
}

namespace {

bool evaluate(const std::string& expression, double xLow, double xHigh, double yLow, double yHigh,
              int xPoints, int yPoints, FunctionSurface* surface, std::string* why) {
    surface->xs = FunctionGridValues(xLow, xHigh, xPoints);
    surface->ys = FunctionGridValues(yLow, yHigh, yPoints);
    const std::size_t rows = surface->ys.size();
    const std::size_t points = surface->xs.size() * rows;
    surface->z.assign(points, 0.0);

    // A block of whole columns: x repeats down a column, y runs through ys;
    // no larger than the grid.
    const std::size_t columnsPerBlock = std::min<std::size_t>(
        surface->xs.size(), std::max<std::size_t>(1, kBlockPoints / rows));
    const bool pointByPoint = points <= kPointByPointLimit;
    std::vector<double> bx(pointByPoint ? 1 : columnsPerBlock * rows);
    std::vector<double> by(pointByPoint ? 1 : columnsPerBlock * rows);
    for (std::size_t k = 0; k < columnsPerBlock && !pointByPoint; ++k) {
        std::copy(surface->ys.begin(), surface->ys.end(), by.begin() + k * rows);
    }
    mu::Parser parser;
    try {
        // As written: the optimizer would fold x*1e200*1e200 into x*inf.
        parser.EnableOptimizer(false);
        parser.DefineVar("x", bx.data());
        parser.DefineVar("y", by.data());
        parser.SetExpr(expression);
        if (pointByPoint) {
            for (std::size_t i = 0; i < surface->xs.size(); ++i) {
                bx[0] = surface->xs[i];
                for (std::size_t j = 0; j < rows; ++j) {
                    by[0] = surface->ys[j];
                    surface->z[i * rows + j] = parser.Eval();
                }
            }
        }
        for (std::size_t first = 0; first < surface->xs.size() && !pointByPoint;
             first += columnsPerBlock) {
            const std::size_t columns = std::min(columnsPerBlock, surface->xs.size() - first);
            for (std::size_t k = 0; k < columns; ++k) {
                std::fill_n(bx.begin() + k * rows, rows, surface->xs[first + k]);
            }
            parser.Eval(surface->z.data() + first * rows, static_cast<int>(columns * rows));
        }
    } catch (const mu::Parser::exception_type& e) {
        *why = e.GetMsg();
        return false;
    }

    switch (SettleSurface(surface)) {
        case SurfaceGaps::kNoFinitePoint:
            *why = "the function is not finite at any point of the grid";
            return false;
        case SurfaceGaps::kNoWholeCell:
            *why = "the function is not finite at a corner of every cell";
            return false;
        case SurfaceGaps::kDrawable:
            break;
    }
    return true;
}

}  // namespace

bool EvaluateFunctionSurface(const std::string& expression, double xLow, double xHigh, double yLow,
                             double yHigh, int xPoints, int yPoints, FunctionSurface* surface,
                             std::string* why) {
    try {
        return evaluate(expression, xLow, xHigh, yLow, yHigh, xPoints, yPoints, surface, why);
    } catch (const std::bad_alloc&) {
        *surface = FunctionSurface{};
        *why = "out of memory for the values of " + std::to_string(xPoints) + " x " +
               std::to_string(yPoints) + " grid points";
        return false;
    }
}

SurfaceGaps SettleSurface(FunctionSurface* surface) {
    const std::size_t rows = surface->ys.size();
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    std::int64_t finite = 0;
    for (double v : surface->z) {
        if (!std::isfinite(v)) continue;
        ++finite;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    surface->finite = finite;
    surface->cells = static_cast<std::int64_t>(surface->xs.size() - 1) * (rows - 1);
    std::int64_t leftOut = 0;
    // With every point finite no cell is left out: the cells need no look.
    const bool allFinite = finite == static_cast<std::int64_t>(surface->z.size());
    for (std::size_t i = 0; i + 1 < surface->xs.size() && !allFinite; ++i) {
        const double* left = surface->z.data() + i * rows;
        const double* right = left + rows;
        for (std::size_t j = 0; j + 1 < rows; ++j) {
            if (!all_finite(left[j], right[j], right[j + 1], left[j + 1])) ++leftOut;
        }
    }
    surface->leftOut = leftOut;
    if (finite == 0) return SurfaceGaps::kNoFinitePoint;
    if (leftOut == surface->cells) return SurfaceGaps::kNoWholeCell;
    // The box's z range in long double, where neither the width of values
    // near both ends of the double range nor a constant's margin overflows.
    long double boxLow = low;
    long double boxHigh = high;
    const long double width = boxHigh - boxLow;
    if (!(width > kConstantShare * std::max(std::fabs(boxLow), std::fabs(boxHigh)))) {
        const long double middle = 0.5L * boxLow + 0.5L * boxHigh;
        const long double half = 0.5L * std::max(1.0L, std::fabs(middle));
        boxLow = middle - half;
        boxHigh = middle + half;
    }
    surface->xExponent = drawing_exponent(surface->xs.front(), surface->xs.back());
    surface->yExponent = drawing_exponent(surface->ys.front(), surface->ys.back());
    surface->zExponent = drawing_exponent(boxLow, boxHigh);
    surface->zLow = static_cast<double>(std::ldexp(boxLow, -surface->zExponent));
    surface->zHigh = static_cast<double>(std::ldexp(boxHigh, -surface->zExponent));
    return SurfaceGaps::kDrawable;
}

std::vector<int> PaintOrder(const std::vector<double>& values, double eye) {
    return kov::figure::PaintOrder(values, eye);
}

int DrawFunctionSurface(kov::plot::Image& image, const kov::plot::View& view,
                        const FunctionSurface& surface) {
    const std::vector<double> xs = DrawnGridValues(surface.xs, surface.xExponent);
    const std::vector<double> ys = DrawnGridValues(surface.ys, surface.yExponent);
    const int e = surface.zExponent;
    const kov::plot::Vector3 eye = kov::plot::eye_point(view);
    const std::vector<int> columns = PaintOrder(xs, eye.x);
    const std::vector<int> rows = PaintOrder(ys, eye.y);
    const std::size_t count = ys.size();
    int zeroLength = 0;
    for (int i : columns) {
        const double x = xs[i];
        const double x1 = xs[i + 1];
        const double* left = surface.z.data() + i * count;
        const double* right = left + count;
        for (int j : rows) {
            const double y = ys[j];
            const double y1 = ys[j + 1];
            if (!all_finite(left[j], right[j], right[j + 1], left[j + 1])) continue;
            zeroLength += kov::plot::draw_patch(image, view,
                                                {{x, y, in_units(left[j], e)},
                                                 {x1, y, in_units(right[j], e)},
                                                 {x1, y1, in_units(right[j + 1], e)},
                                                 {x, y1, in_units(left[j + 1], e)}},
                                                kSurfaceStyle)
                              .zeroLengthEdges;
        }
    }
    return zeroLength;
}

std::vector<double> DrawnGridValues(const std::vector<double>& values, int exponent) {
    std::vector<double> drawn(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) drawn[i] = in_units(values[i], exponent);
    return drawn;
}
