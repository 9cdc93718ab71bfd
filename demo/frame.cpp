#include "demo/frame.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "demo/bands.h"
#include "demo/mandelbrot.h"
#include "plot/patch.h"

namespace {

constexpr double kGridLeft = -2.5;  // x, the real axis
constexpr double kGridRight = 1.15;
constexpr double kGridBottom = -1.8;  // y, the imaginary axis
constexpr double kGridTop = 1.8;
constexpr int kMostGridStride = 64;  // a grid of at least 12 x 12 cells
// A cell's set-up (passing over it in every band, its two triangles' edges
// and outlines) costs about as much as filling this many of its rows.
constexpr double kCellSetUpRows = 40.0;
// Columns of cells drawn per chunk: at the default size a chunk's heights,
// points, plans and row work take about 0.75 MB.
constexpr std::size_t kChunkColumns = 32;

}  // namespace

std::vector<double> GridValues(double start, double end) {
    std::vector<double> values;
    double v = start;
    while (v < end) {
        values.push_back(v);
        v = v + kGridStep;
    }
    values.push_back(v);
    return values;
}

void GridColumnHeights(double x, const double* ys, int count, double* heights) {
    const std::vector<double> xs(static_cast<std::size_t>(count), x);
    MandelbrotHeights(xs.data(), ys, count, heights);
    for (int j = 0; j < count; ++j) heights[j] = heights[j] - kHeightOffset;
}

void DrawGridColumn(kov::plot::Image& image, const kov::plot::View& view,
                    const kov::plot::PatchStyle& style, double x, double x1, const double* ys,
                    int rows, const double* left, const double* right) {
    for (int j = 0; j < rows; ++j) {
        const double y = ys[j];
        const double y1 = ys[j + 1];
        kov::plot::draw_patch(
            image, view,
            {{x, y, left[j]}, {x1, y, right[j]}, {x1, y1, right[j + 1]}, {x, y1, left[j + 1]}},
            style);
    }
}

namespace {

// Every stride-th value and the last one.
std::vector<double> every(const std::vector<double>& values, int stride) {
    if (stride <= 1) return values;
    std::vector<double> kept;
    for (std::size_t k = 0; k < values.size(); k += static_cast<std::size_t>(stride)) {
        kept.push_back(values[k]);
    }
    if (kept.back() != values.back()) kept.push_back(values.back());
    return kept;
}

}  // namespace

int MandelbrotGridStride(const kov::plot::Image& image, const kov::plot::View& view) {
    if (image.width >= 6000 && image.height >= 4800) return 1;
    // The pixels the surface can cover: the bounding rectangle of the
    // projected corners of its box, within the picture.
    const SurfaceBounds bounds = MandelbrotSurfaceBounds();
    double left = image.width;
    double right = 0.0;
    double top = image.height;
    double bottom = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        const kov::plot::Point p = kov::plot::project(
            view, image,
            {(corner & 1) ? bounds.high.x : bounds.low.x, (corner & 2) ? bounds.high.y : bounds.low.y,
             (corner & 4) ? bounds.high.z : bounds.low.z});
        left = std::min(left, static_cast<double>(p.x));
        right = std::max(right, static_cast<double>(p.x));
        top = std::min(top, static_cast<double>(p.y));
        bottom = std::max(bottom, static_cast<double>(p.y));
    }
    const double covered = (std::min(right, image.width - 1.0) - std::max(left, 0.0) + 1.0) *
                           (std::min(bottom, image.height - 1.0) - std::max(top, 0.0) + 1.0);
    return MandelbrotStrideForPixels(covered);
}

int MandelbrotStrideForPixels(double covered) {
    const std::vector<double> xs = GridValues(kGridLeft, kGridRight);
    const std::vector<double> ys = GridValues(kGridBottom, kGridTop);
    const double cells = static_cast<double>(xs.size() - 1) * static_cast<double>(ys.size() - 1);
    if (!(covered >= 1.0)) return kMostGridStride;
    const double stride = std::floor(std::sqrt(cells / covered));
    return static_cast<int>(std::clamp(stride, 1.0, static_cast<double>(kMostGridStride)));
}

namespace {

// The heights of the grid of the given values, the columns shared out among
// threads threads.
MandelbrotGrid grid_heights(std::vector<double> xs, std::vector<double> ys, int threads) {
    MandelbrotGrid grid;
    grid.xs = std::move(xs);
    grid.ys = std::move(ys);
    const std::size_t points = grid.ys.size();
    grid.heights = ComponentArray<double>(grid.xs.size() * points);
    // The orbits are longest over the set, which lies in the middle columns:
    // run k takes every runs-th column from column k, so each run meets the
    // set about equally.
    const int columns = static_cast<int>(grid.xs.size());
    const int runs = std::clamp(threads, 1, std::max(1, columns));
    ShareOut(runs, runs, [&grid, points, runs, columns](int first, int last) {
        for (int k = first; k <= last; ++k) {
            for (int i = k; i < columns; i += runs) {
                const std::size_t column = static_cast<std::size_t>(i);
                GridColumnHeights(grid.xs[column], grid.ys.data(), static_cast<int>(points),
                                  grid.heights.data() + column * points);
            }
        }
    });
    return grid;
}

}  // namespace

MandelbrotGrid MandelbrotGridHeights(int threads, int stride) {
    return grid_heights(every(GridValues(kGridLeft, kGridRight), stride),
                        every(GridValues(kGridBottom, kGridTop), stride), threads);
}

ProjectedGrid ProjectMandelbrotGrid(const MandelbrotGrid& grid, const kov::plot::Image& image,
                                    const kov::plot::View& view, int threads) {
    ProjectedGrid projected;
    projected.columns = static_cast<int>(grid.xs.size()) - 1;
    projected.rows = static_cast<int>(grid.ys.size()) - 1;
    const std::size_t points = grid.ys.size();
    const std::size_t rows = static_cast<std::size_t>(projected.rows);
    projected.points = ComponentArray<kov::plot::Point>(grid.xs.size() * points);
    projected.cells =
        ComponentArray<kov::plot::PlannedTriangles>(static_cast<std::size_t>(projected.columns) * rows);
    ShareOut(static_cast<int>(grid.xs.size()), threads,
             [&grid, &image, &view, &projected, points, rows](int first, int last) {
        for (std::size_t i = static_cast<std::size_t>(first); i <= static_cast<std::size_t>(last);
             ++i) {
            const double x = grid.xs[i];
            const double* left = grid.heights.data() + i * points;
            kov::plot::Point* at = projected.points.data() + i * points;
            for (std::size_t j = 0; j < points; ++j) {
                at[j] = kov::plot::project(view, image, {x, grid.ys[j], left[j]});
            }
            if (i + 1 == grid.xs.size()) continue;  // the last column of points ends the cells
            const double x1 = grid.xs[i + 1];
            const double* right = left + points;
            kov::plot::PlannedTriangles* cell = projected.cells.data() + i * rows;
            for (std::size_t j = 0; j < rows; ++j) {
                const double y = grid.ys[j];
                const double y1 = grid.ys[j + 1];
                cell[j] = kov::plot::plan_triangles(view,
                                                    {{x, y, left[j]},
                                                     {x1, y, right[j]},
                                                     {x1, y1, right[j + 1]},
                                                     {x, y1, left[j + 1]}},
                                                    kSurfaceStyle);
            }
        }
    });
    return projected;
}

void DrawProjectedGrid(kov::plot::Image& image, const ProjectedGrid& grid) {
    const std::size_t points = static_cast<std::size_t>(grid.rows) + 1;
    const std::size_t rows = static_cast<std::size_t>(grid.rows);
    const int top = image.clip.top;
    const int bottom = image.clip.bottom;
    for (std::size_t i = 0; i < static_cast<std::size_t>(grid.columns); ++i) {
        const kov::plot::Point* left = grid.points.data() + i * points;
        const kov::plot::Point* right = left + points;
        const kov::plot::PlannedTriangles* cell = grid.cells.data() + i * rows;
        for (std::size_t j = 0; j < rows; ++j) {
            const kov::plot::Point corners[] = {left[j], right[j], right[j + 1], left[j + 1]};
            // The triangles take a one-pixel pen: a cell whose corners all lie
            // above the clip, or all below it, has no pixel in it.
            const int high = std::min(std::min(corners[0].y, corners[1].y),
                                      std::min(corners[2].y, corners[3].y));
            const int low = std::max(std::max(corners[0].y, corners[1].y),
                                     std::max(corners[2].y, corners[3].y));
            if (low < top || high > bottom) continue;
            kov::plot::draw_planned_triangles(image, cell[j], corners, kSurfaceStyle.wireframe);
        }
    }
}

std::vector<double> ProjectedGridRowWork(const kov::plot::Image& image, const ProjectedGrid& grid) {
    const int top = image.clip.top;
    const int bottom = image.clip.bottom;
    if (top > bottom) return {};
    const std::size_t rows = static_cast<std::size_t>(bottom - top) + 1;
    // A cell costs its set-up once and each of its rows once more: the
    // set-up at its first row, the rows as steps of a running sum.
    std::vector<double> setUp(rows, 0.0);
    std::vector<double> steps(rows + 1, 0.0);
    const std::size_t points = static_cast<std::size_t>(grid.rows) + 1;
    const std::size_t cellRows = static_cast<std::size_t>(grid.rows);
    for (std::size_t i = 0; i < static_cast<std::size_t>(grid.columns); ++i) {
        const kov::plot::Point* left = grid.points.data() + i * points;
        const kov::plot::Point* right = left + points;
        const kov::plot::PlannedTriangles* cell = grid.cells.data() + i * cellRows;
        for (std::size_t j = 0; j < cellRows; ++j) {
            if (cell[j].drawn == 0) continue;
            const int high = std::max(std::min(std::min(left[j].y, right[j].y),
                                               std::min(left[j + 1].y, right[j + 1].y)),
                                      top);
            const int low = std::min(std::max(std::max(left[j].y, right[j].y),
                                              std::max(left[j + 1].y, right[j + 1].y)),
                                     bottom);
            if (high > low) continue;
            setUp[static_cast<std::size_t>(high - top)] += kCellSetUpRows;
            steps[static_cast<std::size_t>(high - top)] += 1.0;
            steps[static_cast<std::size_t>(low - top) + 1] -= 1.0;
        }
    }
    std::vector<double> work(rows);
    double running = 0.0;
    for (std::size_t r = 0; r < rows; ++r) {
        running += steps[r];
        work[r] = setUp[r] + running;
    }
    return work;
}

void DrawMandelbrotFrame(kov::plot::Image& image, const kov::plot::View& view, int threads) {
    // The grid a few columns of cells at a time, in drawing order: the
    // frame's arrays stay small (a chunk's heights, points and plans), well
    // below what the picture's file needs on its way out. A chunk's last
    // column of points is the next chunk's first. Each chunk's cells lie
    // mostly in a few rows, so its bands are cut where they share that
    // chunk's work evenly.
    const int stride = MandelbrotGridStride(image, view);
    const std::vector<double> xs = every(GridValues(kGridLeft, kGridRight), stride);
    const std::vector<double> ys = every(GridValues(kGridBottom, kGridTop), stride);
    const std::size_t columns = xs.size() - 1;
    const int count = std::max(1, threads);
    const bool split = count > 1 && image.clip.top < image.clip.bottom;
    for (std::size_t first = 0; first < columns; first += kChunkColumns) {
        const std::size_t end = std::min(columns, first + kChunkColumns);  // cells first .. end - 1
        const MandelbrotGrid chunk =
            grid_heights(std::vector<double>(xs.begin() + static_cast<std::ptrdiff_t>(first),
                                             xs.begin() + static_cast<std::ptrdiff_t>(end) + 1),
                         ys, threads);
        const ProjectedGrid projected = ProjectMandelbrotGrid(chunk, image, view, threads);
        const std::vector<int> tops =
            split ? BalancedBandTops(ProjectedGridRowWork(image, projected), image.clip.top,
                                     image.clip.bottom, count)
                  : std::vector<int>{image.clip.top};
        DrawInBandsFrom(image, tops, [&projected](kov::plot::Image& band) {
            DrawProjectedGrid(band, projected);
            return 0;
        });
    }
}

SurfaceBounds MandelbrotSurfaceBounds() {
    const std::vector<double> xs = GridValues(kGridLeft, kGridRight);
    const std::vector<double> ys = GridValues(kGridBottom, kGridTop);
    return {{xs.front(), ys.front(), 0.0 - kHeightOffset},
            {xs.back(), ys.back(), 1.0 - kHeightOffset}};
}
