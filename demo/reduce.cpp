#include "demo/reduce.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <thread>

#include "plot/projection.h"

namespace {

// A block's finite values summed up; the sum in long double, which holds
// sums of doubles near the largest one (see function_surface.cpp).
struct Block {
    long double sum = 0.0L;
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    std::int64_t count = 0;
};

// The first full-grid index of each kept point's block along one axis, and
// one past the last block's end: the block of kept point k holds the indices
// from the midpoint after keep[k - 1] to the midpoint after keep[k].
std::vector<int> block_starts(const std::vector<int>& keep, int points) {
    std::vector<int> starts(keep.size() + 1);
    starts[0] = 0;
    for (std::size_t k = 1; k < keep.size(); ++k) starts[k] = (keep[k - 1] + keep[k]) / 2 + 1;
    starts[keep.size()] = points;
    return starts;
}

// The value of a kept point whose own height is own and whose block sums up to b.
double block_value(const Block& b, double own) {
    if (b.count == 0) return std::numeric_limits<double>::quiet_NaN();
    const double mean = static_cast<double>(b.sum / static_cast<long double>(b.count));
    const double up = b.high - mean;
    const double down = mean - b.low;
    if (up > kLoneExtremeShare * down) return b.high;
    if (down > kLoneExtremeShare * up) return b.low;
    // Smooth ground keeps the point's own height: a mean over blocks of
    // unequal sizes would bend the surface unevenly and stripe its shading.
    return std::isfinite(own) ? own : std::clamp(mean, b.low, b.high);
}

// Where the first greatest and the first least finite value lie in the
// grid's order, of the points looked at.
struct Extremes {
    std::size_t highAt = 0;
    std::size_t lowAt = 0;
    double high = -HUGE_VAL;
    double low = HUGE_VAL;
    bool any = false;
};

// Takes the extremes of a later stretch of the grid: a tie keeps the earlier.
void merge(Extremes& into, const Extremes& later) {
    if (!later.any) return;
    if (!into.any || later.high > into.high) {
        into.high = later.high;
        into.highAt = later.highAt;
    }
    if (!into.any || later.low < into.low) {
        into.low = later.low;
        into.lowAt = later.lowAt;
    }
    into.any = true;
}

// Kept columns first .. last - 1 of the reduced heights, and the extremes of
// the full columns their blocks hold.
void reduce_columns(const std::vector<double>& z, int ys, const std::vector<int>& keepX,
                    const std::vector<int>& keepY, const std::vector<int>& xStarts,
                    const std::vector<int>& yStarts, std::size_t first, std::size_t last,
                    double* out, Extremes* extremes) {
    const std::size_t keptY = yStarts.size() - 1;
    std::vector<Block> blocks(keptY);
    // The kept row of each full row.
    std::vector<std::uint32_t> rowBlock(static_cast<std::size_t>(ys));
    for (std::size_t b = 0; b < keptY; ++b) {
        for (int j = yStarts[b]; j < yStarts[b + 1]; ++j) rowBlock[j] = static_cast<std::uint32_t>(b);
    }
    Extremes seen;
    for (std::size_t c = first; c < last; ++c) {
        std::fill(blocks.begin(), blocks.end(), Block{});
        for (int i = xStarts[c]; i < xStarts[c + 1]; ++i) {
            const std::size_t offset = static_cast<std::size_t>(i) * ys;
            const double* column = z.data() + offset;
            for (int j = 0; j < ys; ++j) {
                const double v = column[j];
                if (!std::isfinite(v)) continue;
                Block& b = blocks[rowBlock[j]];
                b.sum += v;
                b.low = std::min(b.low, v);
                b.high = std::max(b.high, v);
                ++b.count;
                if (v > seen.high) {
                    seen.high = v;
                    seen.highAt = offset + j;
                }
                if (v < seen.low) {
                    seen.low = v;
                    seen.lowAt = offset + j;
                }
            }
        }
        const double* kept = z.data() + static_cast<std::size_t>(keepX[c]) * ys;
        for (std::size_t b = 0; b < keptY; ++b) {
            out[c * keptY + b] = block_value(blocks[b], kept[keepY[b]]);
        }
    }
    seen.any = seen.high >= seen.low;
    *extremes = seen;
}

// The kept index whose block holds the full-grid index.
std::size_t block_of(const std::vector<int>& starts, int index) {
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), index) -
                                    starts.begin()) -
           1;
}

}  // namespace

std::vector<int> KeptPoints(int points, int kept) {
    std::vector<int> keep(static_cast<std::size_t>(kept));
    const std::int64_t span = points - 1;
    const std::int64_t steps = kept - 1;
    for (std::int64_t k = 0; k < kept; ++k) {
        keep[k] = static_cast<int>((k * span + steps / 2) / steps);
    }
    return keep;
}

std::vector<double> ReduceHeights(const std::vector<double>& z, int xs, int ys,
                                  const std::vector<int>& keepX, const std::vector<int>& keepY,
                                  int threads) {
    const std::vector<int> xStarts = block_starts(keepX, xs);
    const std::vector<int> yStarts = block_starts(keepY, ys);
    std::vector<double> out(keepX.size() * keepY.size());
    // Each thread a run of whole kept columns: a value depends on its block alone.
    const std::size_t parts =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), 1, keepX.size());
    std::vector<Extremes> extremes(parts);
    std::vector<std::thread> workers;
    for (std::size_t p = 1; p < parts; ++p) {
        workers.emplace_back(reduce_columns, std::cref(z), ys, std::cref(keepX), std::cref(keepY),
                             std::cref(xStarts), std::cref(yStarts), keepX.size() * p / parts,
                             keepX.size() * (p + 1) / parts, out.data(), &extremes[p]);
    }
    reduce_columns(z, ys, keepX, keepY, xStarts, yStarts, 0, keepX.size() / parts, out.data(),
                   &extremes[0]);
    for (std::thread& worker : workers) worker.join();

    // The whole range survives: the first greatest and the first least
    // finite value in the grid's order pin their blocks. The parts hold
    // stretches of whole columns in the grid's order.
    Extremes whole;
    for (const Extremes& part : extremes) merge(whole, part);
    if (!whole.any) return out;
    const auto reduced_at = [&](std::size_t k) {
        const int i = static_cast<int>(k / static_cast<std::size_t>(ys));
        const int j = static_cast<int>(k % static_cast<std::size_t>(ys));
        return block_of(xStarts, i) * keepY.size() + block_of(yStarts, j);
    };
    out[reduced_at(whole.lowAt)] = whole.low;
    out[reduced_at(whole.highAt)] = whole.high;
    return out;
}

ShownPoints PointsShown(const kov::figure::FigureData& data, const kov::figure::FigureStyle& style,
                        const kov::plot::Image& image) {
    const std::optional<kov::figure::FigureLayout> layout =
        kov::figure::LayoutFigure(data, style, image);
    if (!layout) return {};
    const kov::plot::Vector3 h = layout->half;
    // The longest projection, in pixels, of the four box edges along an axis.
    const auto longest = [&](int axis) {
        double most = 0.0;
        for (int corner = 0; corner < 4; ++corner) {
            const double s = corner & 1 ? 1.0 : -1.0;
            const double t = corner & 2 ? 1.0 : -1.0;
            const kov::plot::Vector3 a = axis == 0 ? kov::plot::Vector3{-h.x, s * h.y, t * h.z}
                                                   : kov::plot::Vector3{s * h.x, -h.y, t * h.z};
            const kov::plot::Vector3 b = axis == 0 ? kov::plot::Vector3{h.x, s * h.y, t * h.z}
                                                   : kov::plot::Vector3{s * h.x, h.y, t * h.z};
            const kov::plot::Point pa = kov::plot::project(layout->view, image, a);
            const kov::plot::Point pb = kov::plot::project(layout->view, image, b);
            most = std::max(most, std::hypot(static_cast<double>(pb.x) - pa.x,
                                             static_cast<double>(pb.y) - pa.y));
        }
        return static_cast<int>(std::min(std::ceil(most), 1e9)) + 1;
    };
    return {std::max(kSmallestGridPoints, longest(0)), std::max(kSmallestGridPoints, longest(1))};
}

bool ReduceToShown(FunctionSurface* surface, ShownPoints shown, int threads) {
    const int nx = static_cast<int>(surface->xs.size());
    const int ny = static_cast<int>(surface->ys.size());
    if (shown.x < kSmallestGridPoints || shown.y < kSmallestGridPoints) return false;
    const int kx = std::min(nx, shown.x);
    const int ky = std::min(ny, shown.y);
    if (kx == nx && ky == ny) return false;
    const std::vector<int> keepX = KeptPoints(nx, kx);
    const std::vector<int> keepY = KeptPoints(ny, ky);
    std::vector<double> z = ReduceHeights(surface->z, nx, ny, keepX, keepY, threads);
    std::vector<double> xs(keepX.size()), ys(keepY.size());
    for (std::size_t k = 0; k < keepX.size(); ++k) xs[k] = surface->xs[keepX[k]];
    for (std::size_t k = 0; k < keepY.size(); ++k) ys[k] = surface->ys[keepY[k]];
    surface->xs = std::move(xs);
    surface->ys = std::move(ys);
    surface->z = std::move(z);
    return true;
}
