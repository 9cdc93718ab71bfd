#pragma once

// Tick marks at round values for an axis range, and their labels written
// without rounding noise.

#include <string>
#include <vector>

namespace kov::figure {

struct Ticks {
    std::vector<double> values;       // increasing, all inside the range
    std::vector<std::string> labels;  // one per value
};

// Ticks for low < high (finite): every multiple of a step m x 10^k (m one of
// 1, 2, 2.5, 5) inside the range, the step chosen so that there are four to
// eight of them, the one nearest six when several are, and otherwise the
// count nearest that span. Each value is the double nearest the decimal
// number it stands for, so 0.3 is the double 0.3, not 3 x 0.1. Labels are the
// shortest decimal text that reads back as the value: plain decimals while
// every tick lies between 1e-4 and 1e6 in size (or is 0), otherwise
// scientific ("2.5e-301"). Empty for a range that is not finite or not
// increasing.
Ticks NiceTicks(double low, double high);

// Every multiple of the step mantissa x 10^exponent inside low..high, as
// NiceTicks makes and labels its ticks. Empty for a range that is not finite
// or not increasing.
Ticks StepTicks(double low, double high, double mantissa, int exponent);

// The values with the labels NiceTicks gives its ticks: the shortest text
// that reads back as each, plain unless one lies outside 1e-4 .. 1e6 in size.
Ticks LabelledTicks(std::vector<double> values);

struct TickRange {
    double low = 0.0;
    double high = 0.0;
};

// The range low..high (finite, low < high) with each end moved out to the
// tick just beyond it, at the step NiceTicks takes for the range, when that
// tick lies within 5 % of the span of the end (-0.99..0.99 becomes -1..1), so
// that an axis whose data end just short of a round value ends on it. An end
// on a tick, or far from the next, stays; so does a range that is not finite
// or not increasing, and an end whose tick is not a finite double.
TickRange WidenedToTicks(double low, double high);

// The shortest text that reads back as value: plain ("0.3", "-120") or
// scientific ("1e+200") as asked.
std::string ShortestText(double value, bool scientific);

}  // namespace kov::figure
