#include "figure/contour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "cli/cli.h"

namespace kov::figure {
namespace {

// A cell's edges as marching squares numbers them: 0 bottom (corners a-b),
// 1 right (b-c), 2 top (d-c), 3 left (a-d), where a is the cell's corner at
// (xs[i], ys[j]), b at (xs[i + 1], ys[j]), c at (xs[i + 1], ys[j + 1]) and d
// at (xs[i], ys[j + 1]).
enum : int { kBottom = 0, kRight = 1, kTop = 2, kLeft = 3 };

// The segments of each corner case (bit 0 a, 1 b, 2 c, 3 d above the level)
// as pairs of edges; the saddle cases 5 and 10 are settled by the centre.
constexpr int kNone = -1;
constexpr int kSegments[16][2] = {
    {kNone, kNone},   {kLeft, kBottom},  {kBottom, kRight}, {kLeft, kRight},
    {kRight, kTop},   {kNone, kNone},    {kBottom, kTop},   {kLeft, kTop},
    {kTop, kLeft},    {kBottom, kTop},   {kNone, kNone},    {kRight, kTop},
    {kLeft, kRight},  {kBottom, kRight}, {kLeft, kBottom},  {kNone, kNone}};

// A grid edge as one number, the same from both cells beside it: the edge
// from point (i, j) along x is 2 (i ny + j), along y 2 (i ny + j) + 1.
using EdgeId = std::int64_t;

struct Segment {
    EdgeId a = 0;
    EdgeId b = 0;
};

// The segments of a level, and their joining into lines.
class Level {
public:
    explicit Level(double level) : level_(level) {}

    void add(EdgeId a, EdgeId b) { segments_.push_back({a, b}); }

    // The segments joined at their shared edges; crossing(id, level) places
    // the point on an edge.
    template <class Crossing>
    std::vector<ContourLine> lines(const Crossing& crossing) {
        const std::int64_t count = static_cast<std::int64_t>(segments_.size());
        ends_.reserve(2 * segments_.size());
        for (std::int64_t k = 0; k < count; ++k) {
            ends_.push_back({segments_[k].a, k});
            ends_.push_back({segments_[k].b, k});
        }
        std::sort(ends_.begin(), ends_.end());
        used_.assign(segments_.size(), false);
        // Open lines first, from an end no other segment shares...
        for (std::int64_t k = 0; k < count; ++k) {
            if (used_[k]) continue;
            if (neighbour(segments_[k].a, k) < 0) {
                walk(k, segments_[k].a, crossing);
            } else if (neighbour(segments_[k].b, k) < 0) {
                walk(k, segments_[k].b, crossing);
            }
        }
        // ...then the closed ones.
        for (std::int64_t k = 0; k < count; ++k)
            if (!used_[k]) walk(k, segments_[k].a, crossing);
        return std::move(lines_);
    }

private:
    // The other segment at the edge, or -1.
    std::int64_t neighbour(EdgeId id, std::int64_t segment) const {
        const auto first = std::lower_bound(ends_.begin(), ends_.end(),
                                            std::pair<EdgeId, std::int64_t>{id, -1});
        for (auto it = first; it != ends_.end() && it->first == id; ++it)
            if (it->second != segment) return it->second;
        return -1;
    }

    static void append(ContourLine& line, const ContourPoint& p) {
        if (!line.points.empty() && line.points.back().x == p.x && line.points.back().y == p.y)
            return;
        line.points.push_back(p);
    }

    // The line from segment start, entered at its edge in.
    template <class Crossing>
    void walk(std::int64_t start, EdgeId in, const Crossing& crossing) {
        ContourLine line;
        append(line, crossing(in, level_));
        std::int64_t current = start;
        EdgeId entered = in;
        while (true) {
            used_[current] = true;
            const Segment& s = segments_[current];
            const EdgeId out = s.a == entered ? s.b : s.a;
            append(line, crossing(out, level_));
            const std::int64_t next = neighbour(out, current);
            if (next < 0) break;
            if (next == start) {
                line.closed = true;
                break;
            }
            if (used_[next]) break;
            current = next;
            entered = out;
        }
        if (line.closed && line.points.size() > 1 && line.points.back().x == line.points[0].x &&
            line.points.back().y == line.points[0].y)
            line.points.pop_back();
        if (line.points.size() >= 2) lines_.push_back(std::move(line));
    }

    double level_;
    std::vector<Segment> segments_;
    std::vector<std::pair<EdgeId, std::int64_t>> ends_;  // (edge, segment), sorted
    std::vector<bool> used_;
    std::vector<ContourLine> lines_;
};

// Every level's segments in one pass over the cells: a cell meets the levels
// above its lowest corner and at or below its highest.
class Tracer {
public:
    Tracer(std::span<const double> xs, std::span<const double> ys, std::span<const double> z)
        : xs_(xs), ys_(ys), z_(z), ny_(static_cast<std::int64_t>(ys.size())) {}

    std::vector<Contour> trace(std::span<const double> levels) {
        std::vector<std::size_t> order;  // the finite levels, increasing
        for (std::size_t k = 0; k < levels.size(); ++k)
            if (std::isfinite(levels[k])) order.push_back(k);
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return levels[a] < levels[b]; });
        std::vector<double> sorted;
        for (std::size_t k : order) sorted.push_back(levels[k]);
        std::vector<Level> found;
        for (double level : sorted) found.emplace_back(level);
        if (!sorted.empty()) collect(sorted, found);
        std::vector<Contour> set(levels.size());
        for (std::size_t k = 0; k < levels.size(); ++k) set[k].level = levels[k];
        const auto crossing = [this](EdgeId id, double level) { return point(id, level); };
        for (std::size_t n = 0; n < order.size(); ++n)
            set[order[n]].lines = found[n].lines(crossing);
        return set;
    }

private:
    double value(std::int64_t i, std::int64_t j) const { return z_[i * ny_ + j]; }

    EdgeId edge(std::int64_t i, std::int64_t j, int side) const {
        switch (side) {
            case kBottom: return 2 * (i * ny_ + j);
            case kRight: return 2 * ((i + 1) * ny_ + j) + 1;
            case kTop: return 2 * (i * ny_ + j + 1);
            default: return 2 * (i * ny_ + j) + 1;
        }
    }

    // The crossing on an edge, interpolated from its lower-numbered end, so
    // that both cells beside the edge place it alike.
    ContourPoint point(EdgeId id, double level) const {
        const std::int64_t at = id / 2;
        const std::int64_t i = at / ny_, j = at % ny_;
        const bool alongX = id % 2 == 0;
        const std::int64_t i2 = alongX ? i + 1 : i, j2 = alongX ? j : j + 1;
        const double zp = value(i, j), zq = value(i2, j2);
        const double t = (level - zp) / (zq - zp);
        if (alongX) return {xs_[i] + t * (xs_[i2] - xs_[i]), ys_[j]};
        return {xs_[i], ys_[j] + t * (ys_[j2] - ys_[j])};
    }

    void collect(const std::vector<double>& sorted, std::vector<Level>& found) {
        const std::int64_t nx = static_cast<std::int64_t>(xs_.size());
        const double lowest = sorted.front(), highest = sorted.back();
        for (std::int64_t i = 0; i + 1 < nx; ++i) {
            for (std::int64_t j = 0; j + 1 < ny_; ++j) {
                const double a = value(i, j), b = value(i + 1, j);
                const double c = value(i + 1, j + 1), d = value(i, j + 1);
                const double low = std::min(std::min(a, b), std::min(c, d));
                const double high = std::max(std::max(a, b), std::max(c, d));
                // Most cells meet no level; NaN fails both tests and goes on.
                if (high < lowest || low >= highest) continue;
                if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) ||
                    !std::isfinite(d))
                    continue;
                for (auto k = std::upper_bound(sorted.begin(), sorted.end(), low) - sorted.begin();
                     k < static_cast<std::ptrdiff_t>(sorted.size()) && sorted[k] <= high; ++k)
                    cell(i, j, a, b, c, d, sorted[k], found[k]);
            }
        }
    }

    void cell(std::int64_t i, std::int64_t j, double a, double b, double c, double d, double level,
              Level& found) const {
        const int code = (a >= level ? 1 : 0) | (b >= level ? 2 : 0) | (c >= level ? 4 : 0) |
                         (d >= level ? 8 : 0);
        if (code == 0 || code == 15) return;
        if (code == 5 || code == 10) {
            // The centre above joins the above corners: the lines cut off
            // the below ones; otherwise the above ones.
            const bool centreAbove = (a + b + c + d) / 4.0 >= level;
            if ((code == 5) == centreAbove) {
                found.add(edge(i, j, kBottom), edge(i, j, kRight));
                found.add(edge(i, j, kTop), edge(i, j, kLeft));
            } else {
                found.add(edge(i, j, kLeft), edge(i, j, kBottom));
                found.add(edge(i, j, kRight), edge(i, j, kTop));
            }
            return;
        }
        found.add(edge(i, j, kSegments[code][0]), edge(i, j, kSegments[code][1]));
    }

    std::span<const double> xs_, ys_, z_;
    std::int64_t ny_;
};

bool digits_only(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<ContourLine> ContourLines(std::span<const double> xs, std::span<const double> ys,
                                      std::span<const double> z, double level) {
    std::vector<Contour> set = ContourSet(xs, ys, z, std::span<const double>(&level, 1));
    return set.empty() ? std::vector<ContourLine>{} : std::move(set[0].lines);
}

std::vector<Contour> ContourSet(std::span<const double> xs, std::span<const double> ys,
                                std::span<const double> z, std::span<const double> levels) {
    if (xs.size() < 2 || ys.size() < 2 || z.size() < xs.size() * ys.size()) {
        std::vector<Contour> set(levels.size());
        for (std::size_t k = 0; k < levels.size(); ++k) set[k].level = levels[k];
        return set;
    }
    return Tracer(xs, ys, z).trace(levels);
}

Ticks ContourLevels(double low, double high, int count) {
    if (!std::isfinite(low) || !std::isfinite(high) || !(low < high) || count < 1) return {};
    static constexpr double kMantissas[] = {1.0, 2.0, 2.5, 5.0};
    // The span in long double: high - low may exceed the largest double.
    const long double span = static_cast<long double>(high) - static_cast<long double>(low);
    const int around = static_cast<int>(std::floor(std::log10(span / count)));
    Ticks best;
    long double bestMiss = -1;
    for (int e = around - 1; e <= around + 2; ++e) {
        for (double m : kMantissas) {
            Ticks ticks = StepTicks(low, high, m, e);
            std::vector<double> inside;
            for (double v : ticks.values)
                if (v > low && v < high) inside.push_back(v);
            if (inside.empty()) continue;
            const long double miss =
                std::fabs(static_cast<long double>(inside.size()) - static_cast<long double>(count));
            // Steps grow through the loop: on a tie the later, larger one wins.
            if (bestMiss < 0 || miss <= bestMiss) {
                bestMiss = miss;
                best = LabelledTicks(std::move(inside));
            }
        }
    }
    return best;
}

std::string ParseContourRequest(std::string_view text, ContourRequest* request) {
    const std::string quoted = "'" + std::string(text) + "'";
    ContourRequest parsed;
    if (digits_only(text)) {
        int count = 0;
        if (!cli_parse_int(text, &count) || count < 1 || count > kMostContourLevels) {
            return quoted + " is not a count of levels from 1 to " +
                   std::to_string(kMostContourLevels);
        }
        parsed.count = count;
        *request = parsed;
        return std::string();
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view field =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                : comma - start);
        double value = 0.0;
        if (field.empty()) return quoted + " has an empty field: levels are numbers between commas";
        if (!cli_parse_double(field, &value)) {
            return quoted + ": '" + std::string(field) + "' is not a finite number";
        }
        parsed.levels.push_back(value);
        if (parsed.levels.size() > static_cast<std::size_t>(kMostContourLevels)) {
            return quoted + " lists more than " + std::to_string(kMostContourLevels) + " levels";
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    std::sort(parsed.levels.begin(), parsed.levels.end());
    parsed.levels.erase(std::unique(parsed.levels.begin(), parsed.levels.end()),
                        parsed.levels.end());
    *request = parsed;
    return std::string();
}

Ticks RequestedLevels(const ContourRequest& request, double low, double high) {
    if (request.count > 0) return ContourLevels(low, high, request.count);
    return LabelledTicks(request.levels);
}

}  // namespace kov::figure
