#include "figure/ticks.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kov::figure {
namespace {

constexpr int kFewestTicks = 4;
constexpr int kMostTicks = 8;
constexpr int kBestTicks = 6;
// An end moves out to the next tick when that tick lies within this share of
// the span beyond it.
constexpr long double kWidenShare = 0.05L;

// The multiples of m x 10^k inside low..high as integer counts of m x 10^k:
// first .. last. Counted in long double so that wide ranges do not overflow.
struct Multiples {
    long double first = 0;
    long double last = -1;
    long double count() const { return last - first + 1; }
};

Multiples multiples(double low, double high, double mantissa, int exponent) {
    const long double step = static_cast<long double>(mantissa) * std::pow(10.0L, exponent);
    // A tick whose decimal value lies within rounding of an end is kept: the
    // double nearest it is checked against the range when it is made.
    constexpr long double kSlack = 1e-9L;
    Multiples m;
    m.first = std::ceil(low / step - kSlack);
    m.last = std::floor(high / step + kSlack);
    return m;
}

// The double nearest to count x mantissa x 10^exponent, read from its decimal text.
double decimal_value(long double count, double mantissa, int exponent) {
    // mantissa is 1, 2, 2.5 or 5: count x 10 x mantissa is a whole number.
    const long double tenths = count * static_cast<long double>(mantissa) * 10.0L;
    char text[64];
    std::snprintf(text, sizeof text, "%.0Lfe%d", tenths, exponent - 1);
    return std::strtod(text, nullptr);
}

// The tick step m x 10^k for low < high (finite): the one whose count of
// multiples inside the range is four to eight, nearest six; otherwise the
// count nearest that span. False when no step gives two ticks.
bool choose_step(double low, double high, double* mantissa, int* exponent) {
    static constexpr double kMantissas[] = {1.0, 2.0, 2.5, 5.0};
    // The span in long double: high - low may exceed the largest double.
    const long double span = static_cast<long double>(high) - static_cast<long double>(low);
    const int top = static_cast<int>(std::floor(std::log10(span)));
    double bestMantissa = 1.0;
    int bestExponent = top;
    long double bestScore = -1;
    for (int e = top - 2; e <= top + 1; ++e) {
        for (double m : kMantissas) {
            const long double count = multiples(low, high, m, e).count();
            const bool inside = count >= kFewestTicks && count <= kMostTicks;
            // Counts within 4..8 beat all others; among them, nearer six wins.
            const long double score =
                (inside ? 1000.0L : 0.0L) - std::fabs(count - static_cast<long double>(kBestTicks));
            if (count >= 2 && score > bestScore) {
                bestScore = score;
                bestMantissa = m;
                bestExponent = e;
            }
        }
    }
    *mantissa = bestMantissa;
    *exponent = bestExponent;
    return bestScore >= 0;
}

}  // namespace

std::string ShortestText(double value, bool scientific) {
    if (value == 0.0) return "0";  // neither "-0" nor "0e+00"
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value,
                                      scientific ? std::chars_format::scientific
                                                 : std::chars_format::fixed);
    return std::string(text, result.ptr);
}

Ticks LabelledTicks(std::vector<double> values) {
    Ticks ticks;
    bool plain = true;
    for (double value : values) {
        const double size = std::fabs(value);
        if (size != 0.0 && (size < 1e-4 || size >= 1e6)) plain = false;
    }
    for (double value : values) ticks.labels.push_back(ShortestText(value, !plain));
    ticks.values = std::move(values);
    return ticks;
}

Ticks StepTicks(double low, double high, double mantissa, int exponent) {
    std::vector<double> values;
    if (!std::isfinite(low) || !std::isfinite(high) || !(low < high)) return {};
    const Multiples m = multiples(low, high, mantissa, exponent);
    for (long double k = m.first; k <= m.last; k += 1) {
        const double value = decimal_value(k, mantissa, exponent);
        if (value < low || value > high) continue;  // the nearest double just outside
        values.push_back(value);
    }
    return LabelledTicks(std::move(values));
}

Ticks NiceTicks(double low, double high) {
    if (!std::isfinite(low) || !std::isfinite(high) || !(low < high)) return {};
    double bestMantissa = 1.0;
    int bestExponent = 0;
    if (!choose_step(low, high, &bestMantissa, &bestExponent)) return {};
    return StepTicks(low, high, bestMantissa, bestExponent);
}

TickRange WidenedToTicks(double low, double high) {
    TickRange range{low, high};
    if (!std::isfinite(low) || !std::isfinite(high) || !(low < high)) return range;
    double mantissa = 1.0;
    int exponent = 0;
    if (!choose_step(low, high, &mantissa, &exponent)) return range;
    const Multiples m = multiples(low, high, mantissa, exponent);
    const long double reach =
        kWidenShare * (static_cast<long double>(high) - static_cast<long double>(low));
    // The nearest tick at or beyond each end (the multiple counted inside may
    // be the double just inside or outside the end).
    double below = decimal_value(m.first, mantissa, exponent);
    if (below > low) below = decimal_value(m.first - 1, mantissa, exponent);
    double above = decimal_value(m.last, mantissa, exponent);
    if (above < high) above = decimal_value(m.last + 1, mantissa, exponent);
    if (std::isfinite(below) && static_cast<long double>(low) - below <= reach) range.low = below;
    if (std::isfinite(above) && above - static_cast<long double>(high) <= reach) range.high = above;
    return range;
}

}  // namespace kov::figure
