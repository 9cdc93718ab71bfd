#include "figure/contour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using kov::figure::ContourLine;
using kov::figure::ContourLines;
using kov::figure::ContourPoint;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Grid {
    std::vector<double> xs, ys, z;
    double& at(std::size_t i, std::size_t j) { return z[i * ys.size() + j]; }
    std::vector<ContourLine> lines(double level) const { return ContourLines(xs, ys, z, level); }
};

// f on n x n points over [lo, hi] x [lo, hi].
Grid grid(int n, double lo, double hi, const std::function<double(double, double)>& f) {
    Grid g;
    for (int k = 0; k < n; ++k) {
        g.xs.push_back(lo + (hi - lo) * k / (n - 1));
        g.ys.push_back(lo + (hi - lo) * k / (n - 1));
    }
    for (double x : g.xs)
        for (double y : g.ys) g.z.push_back(f(x, y));
    return g;
}

double cone(double x, double y) { return std::sqrt(x * x + y * y); }

TEST(ContourLines, ConeLevelsAreClosedCirclesOfTheirRadii) {
    const Grid g = grid(81, -1.0, 1.0, cone);
    for (double r : {0.1, 0.25, 0.5, 0.9}) {
        const std::vector<ContourLine> lines = g.lines(r);
        ASSERT_EQ(lines.size(), 1u) << r;
        const ContourLine& line = lines[0];
        EXPECT_TRUE(line.closed) << r;
        ASSERT_GE(line.points.size(), 8u) << r;
        std::vector<double> angles;
        for (const ContourPoint& p : line.points) {
            EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-3) << r << " at " << p.x << ", " << p.y;
            angles.push_back(std::atan2(p.y, p.x));
        }
        // The points go all the way round: no gap wider than a few cells.
        std::sort(angles.begin(), angles.end());
        double widest = angles.front() + 2 * M_PI - angles.back();
        for (std::size_t k = 1; k < angles.size(); ++k)
            widest = std::max(widest, angles[k] - angles[k - 1]);
        EXPECT_LT(widest * r, 0.06) << r;
    }
}

TEST(ContourLines, PlaneGivesOneOpenLineAcrossTheGrid) {
    const Grid g = grid(11, 0.0, 1.0, [](double x, double) { return x; });
    const std::vector<ContourLine> lines = g.lines(0.55);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].closed);
    ASSERT_EQ(lines[0].points.size(), 11u);
    std::set<double> ys;
    for (const ContourPoint& p : lines[0].points) {
        EXPECT_NEAR(p.x, 0.55, 1e-12);
        ys.insert(p.y);
    }
    EXPECT_EQ(*ys.begin(), 0.0);
    EXPECT_EQ(*ys.rbegin(), 1.0);
    // Levels outside the values draw nothing.
    EXPECT_TRUE(g.lines(-0.5).empty());
    EXPECT_TRUE(g.lines(1.5).empty());
}

// The unit cell with corners a (0,0), b (1,0), c (1,1), d (0,1).
Grid cell(double a, double b, double c, double d) {
    Grid g;
    g.xs = {0.0, 1.0};
    g.ys = {0.0, 1.0};
    g.z = {a, d, b, c};  // z[i * 2 + j]
    return g;
}

// Each line's ends as a sorted pair, rounded to 1e-9, for comparing drawings
// that may run either way and place a crossing a rounding apart.
std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> ends(
    const std::vector<ContourLine>& lines) {
    std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> out;
    for (const ContourLine& line : lines) {
        EXPECT_EQ(line.points.size(), 2u);
        const auto r = [](double v) { return std::round(v * 1e9) / 1e9; };
        std::pair<double, double> p{r(line.points.front().x), r(line.points.front().y)};
        std::pair<double, double> q{r(line.points.back().x), r(line.points.back().y)};
        if (q < p) std::swap(p, q);
        out.insert({p, q});
    }
    return out;
}

TEST(ContourLines, EveryCornerCaseOfOneCell) {
    // Corners 0 or 1 at level 0.5: crossings at the edges' middles.
    const ContourPoint bottom{0.5, 0.0}, right{1.0, 0.5}, top{0.5, 1.0}, left{0.0, 0.5};
    using Segment = std::pair<ContourPoint, ContourPoint>;
    struct Case {
        int code;  // bit 0 a, 1 b, 2 c, 3 d at 1
        std::vector<Segment> segments;
    };
    // The saddles' centre is the mean 0.5, at the level: above, so the two
    // corners at 1 are joined and the lines cut off the corners at 0.
    const std::vector<Case> cases = {
        {0, {}},
        {1, {{left, bottom}}},
        {2, {{bottom, right}}},
        {3, {{left, right}}},
        {4, {{right, top}}},
        {5, {{bottom, right}, {top, left}}},
        {6, {{bottom, top}}},
        {7, {{left, top}}},
        {8, {{top, left}}},
        {9, {{bottom, top}}},
        {10, {{left, bottom}, {right, top}}},
        {11, {{right, top}}},
        {12, {{left, right}}},
        {13, {{bottom, right}}},
        {14, {{left, bottom}}},
        {15, {}},
    };
    for (const Case& c : cases) {
        const Grid g = cell(c.code & 1 ? 1 : 0, c.code & 2 ? 1 : 0, c.code & 4 ? 1 : 0,
                            c.code & 8 ? 1 : 0);
        std::vector<ContourLine> expected;
        for (const Segment& s : c.segments) expected.push_back({{s.first, s.second}, false});
        const std::vector<ContourLine> lines = g.lines(0.5);
        EXPECT_EQ(lines.size(), c.segments.size()) << "case " << c.code;
        for (const ContourLine& line : lines) EXPECT_FALSE(line.closed) << "case " << c.code;
        EXPECT_EQ(ends(lines), ends(expected)) << "case " << c.code;
    }
}

TEST(ContourLines, SaddleCentreBelowJoinsTheLowCorners) {
    // Corners 0.6 above and 0 below at level 0.5: the mean 0.3 is below,
    // so the lines cut off the high corners.
    const double t = 0.5 / 0.6;  // the crossing's share of an edge from its low end
    {
        const Grid g = cell(0.6, 0.0, 0.6, 0.0);  // a and c high
        const std::vector<ContourLine> expected = {
            {{{0.0, 1 - t}, {1 - t, 0.0}}, false},   // round a
            {{{1.0, t}, {t, 1.0}}, false}};          // round c
        EXPECT_EQ(ends(g.lines(0.5)), ends(expected));
    }
    {
        const Grid g = cell(0.0, 0.6, 0.0, 0.6);  // b and d high
        const std::vector<ContourLine> expected = {
            {{{t, 0.0}, {1.0, 1 - t}}, false},       // round b
            {{{0.0, t}, {1 - t, 1.0}}, false}};      // round d
        EXPECT_EQ(ends(g.lines(0.5)), ends(expected));
    }
}

double cross(const ContourPoint& o, const ContourPoint& a, const ContourPoint& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether segments pq and rs cross at a point inside both.
bool properly_cross(const ContourPoint& p, const ContourPoint& q, const ContourPoint& r,
                    const ContourPoint& s) {
    const double d1 = cross(p, q, r), d2 = cross(p, q, s);
    const double d3 = cross(r, s, p), d4 = cross(r, s, q);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

std::vector<std::pair<ContourPoint, ContourPoint>> segments(const std::vector<ContourLine>& lines) {
    std::vector<std::pair<ContourPoint, ContourPoint>> out;
    for (const ContourLine& line : lines) {
        for (std::size_t k = 0; k + 1 < line.points.size(); ++k)
            out.push_back({line.points[k], line.points[k + 1]});
        if (line.closed) out.push_back({line.points.back(), line.points.front()});
    }
    return out;
}

TEST(ContourLines, LinesOfDifferentLevelsNeverCross) {
    // Random heights: saddles in every other cell, at every level.
    std::mt19937 random(23);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    Grid g = grid(24, 0.0, 1.0, [](double, double) { return 0.0; });
    for (double& v : g.z) v = uniform(random);
    std::vector<std::vector<std::pair<ContourPoint, ContourPoint>>> byLevel;
    std::size_t total = 0;
    for (int k = 1; k <= 9; ++k) {
        byLevel.push_back(segments(g.lines(k / 10.0)));
        total += byLevel.back().size();
    }
    EXPECT_GT(total, 2000u);
    int crossings = 0;
    for (std::size_t a = 0; a < byLevel.size(); ++a)
        for (std::size_t b = a + 1; b < byLevel.size(); ++b)
            for (const auto& s : byLevel[a])
                for (const auto& t : byLevel[b])
                    crossings += properly_cross(s.first, s.second, t.first, t.second);
    EXPECT_EQ(crossings, 0);
    // The same level's lines do not cross each other either.
    for (const auto& level : byLevel) {
        int own = 0;
        for (std::size_t a = 0; a < level.size(); ++a)
            for (std::size_t b = a + 1; b < level.size(); ++b)
                own += properly_cross(level[a].first, level[a].second, level[b].first,
                                      level[b].second);
        EXPECT_EQ(own, 0);
    }
}

TEST(ContourLines, NonFiniteValuesLeaveTheirCellsOut) {
    Grid g = grid(41, -1.0, 1.0, cone);
    // A missing point on the circle of radius 0.5 (grid point 30, 20 is at x 0.5, y 0).
    g.at(30, 20) = kNaN;
    const std::vector<ContourLine> lines = g.lines(0.5);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].closed);
    for (const ContourPoint& p : lines[0].points) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 0.5, 2e-3);
        // Nothing inside the four cells round the missing point.
        EXPECT_FALSE(std::fabs(p.x - 0.5) < 0.049 && std::fabs(p.y) < 0.049)
            << p.x << ", " << p.y;
    }
    // An infinite value and a whole row of NaN: the circle in two pieces.
    g.at(10, 20) = std::numeric_limits<double>::infinity();
    EXPECT_EQ(g.lines(0.5).size(), 2u);
    for (double& v : g.z) v = kNaN;
    EXPECT_TRUE(g.lines(0.5).empty());
}

TEST(ContourLevels, RoundValuesStrictlyInsideTheRange) {
    struct Case {
        double low, high;
        int count;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases = {
        {0.0, 1.0, 10, {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"}},
        {0.0, 1.0, 4, {"0.2", "0.4", "0.6", "0.8"}},
        {-3.7, 12.2, 5, {"-2.5", "0", "2.5", "5", "7.5", "10"}},
        {0.0, 1.0, 1, {"0.5"}},
        {0.0, 3e-300, 2, {"1e-300", "2e-300"}},
        {-1e200, 1e200, 3, {"-5e+199", "0", "5e+199"}},
    };
    for (const Case& c : cases) {
        const kov::figure::Ticks t = kov::figure::ContourLevels(c.low, c.high, c.count);
        EXPECT_EQ(t.labels, c.labels) << c.low << " " << c.high << " " << c.count;
        ASSERT_EQ(t.values.size(), t.labels.size());
        for (std::size_t k = 0; k < t.values.size(); ++k) {
            EXPECT_EQ(t.values[k], std::stod(t.labels[k]));
            EXPECT_GT(t.values[k], c.low);
            EXPECT_LT(t.values[k], c.high);
        }
    }
    EXPECT_TRUE(kov::figure::ContourLevels(1.0, 1.0, 5).values.empty());
    EXPECT_TRUE(kov::figure::ContourLevels(0.0, kNaN, 5).values.empty());
    EXPECT_TRUE(kov::figure::ContourLevels(0.0, 1.0, 0).values.empty());
}

TEST(ContourRequest, CountsAndListsParsedStrictly) {
    struct Case {
        std::string text;
        bool taken;
        int count;
        std::vector<double> levels;
    };
    const std::vector<Case> cases = {
        {"10", true, 10, {}},
        {"1", true, 1, {}},
        {"100", true, 100, {}},
        {"0", false, 0, {}},
        {"101", false, 0, {}},
        {"99999999999", false, 0, {}},
        {"5.0", true, 0, {5.0}},
        {"-1", true, 0, {-1.0}},
        {"0.5,-2,1e3", true, 0, {-2.0, 0.5, 1000.0}},
        {"3,1,3,-0,0", true, 0, {-0.0, 1.0, 3.0}},
        {"", false, 0, {}},
        {",", false, 0, {}},
        {"1,", false, 0, {}},
        {",1", false, 0, {}},
        {"1,,2", false, 0, {}},
        {"1, 2", false, 0, {}},
        {" 1", false, 0, {}},
        {"1;2", false, 0, {}},
        {"nan", false, 0, {}},
        {"1,inf", false, 0, {}},
        {"1e400", false, 0, {}},
        {"0x10", false, 0, {}},
        {"ten", false, 0, {}},
    };
    for (const Case& c : cases) {
        kov::figure::ContourRequest request;
        request.count = -7;  // left alone when refused
        const std::string why = kov::figure::ParseContourRequest(c.text, &request);
        EXPECT_EQ(why.empty(), c.taken) << "'" << c.text << "': " << why;
        if (c.taken) {
            EXPECT_EQ(request.count, c.count) << c.text;
            EXPECT_EQ(request.levels, c.levels) << c.text;
        } else {
            EXPECT_EQ(request.count, -7) << c.text;
            EXPECT_NE(why.find("'" + c.text + "'"), std::string::npos) << why;
        }
    }
    std::string many;
    for (int k = 0; k <= kov::figure::kMostContourLevels; ++k) many += std::to_string(k) + ".5,";
    many.pop_back();
    kov::figure::ContourRequest request;
    EXPECT_NE(kov::figure::ParseContourRequest(many, &request), "");
    // A list keeps its levels and labels them as ticks are labelled.
    ASSERT_EQ(kov::figure::ParseContourRequest("0.3,1e-7", &request), "");
    const kov::figure::Ticks listed = kov::figure::RequestedLevels(request, 0.0, 1.0);
    EXPECT_EQ(listed.labels, (std::vector<std::string>{"1e-07", "3e-01"}));
}

}  // namespace
