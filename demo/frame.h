#pragma once

// The demo's surface: a grid over the complex plane whose cells are drawn as
// shaded patches, one pass over the grid per frame.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <utility>
#include <vector>

#include "plot/image.h"
#include "plot/memory.h"
#include "plot/patch.h"
#include "plot/projection.h"

// How surfplot draws a surface's cells: both triangles filled, shaded in red
// from black edge-on to full red head-on, no outline.
inline constexpr kov::plot::PatchStyle kSurfaceStyle{};

inline constexpr double kGridStep = 0.005;     // on both axes of the plane
inline constexpr double kHeightOffset = 0.25;  // subtracted from every height

// The grid values start, start + step, start + 2 step, ..., each the previous
// one plus kGridStep rounded to double (never recomputed from an index), for
// as long as they stay below end; then the one value beyond, where the last
// cell ends. So the result holds one value more than there are cells.
std::vector<double> GridValues(double start, double end);

// heights[j] = MandelbrotHeight(x, ys[j]) - kHeightOffset for j = 0 ...
// count - 1, the heights of the grid points of one column.
void GridColumnHeights(double x, const double* ys, int count, double* heights);

// Draws the cells of one column into the image in the view, from x to x1, in
// increasing y, each a patch of the style: cell j has the
// corners (x, ys[j]), (x1, ys[j]), (x1, ys[j + 1]), (x, ys[j + 1]), with the
// heights left[j], right[j], right[j + 1] and left[j + 1]. ys, left and right
// hold rows + 1 values.
void DrawGridColumn(kov::plot::Image& image, const kov::plot::View& view,
                    const kov::plot::PatchStyle& style, double x, double x1, const double* ys,
                    int rows, const double* left, const double* right);

// count values of T (trivially copyable), every byte zero to start, from the
// plotting component's allocator: running out of memory for the frame's
// arrays ends the run as running out for the picture's own buffer does
// (plot/memory.h). Moves, never copies.
template <class T>
class ComponentArray {
public:
    ComponentArray() = default;
    explicit ComponentArray(std::size_t count)
        : values_(count == 0 ? nullptr
                             : static_cast<T*>(kovMemory_Calloc(checked_bytes(count)))),
          count_(count) {}
    ComponentArray(ComponentArray&& other) noexcept
        : values_(std::exchange(other.values_, nullptr)), count_(std::exchange(other.count_, 0)) {}
    ComponentArray& operator=(ComponentArray&& other) noexcept {
        std::swap(values_, other.values_);
        std::swap(count_, other.count_);
        return *this;
    }
    ComponentArray(const ComponentArray&) = delete;
    ComponentArray& operator=(const ComponentArray&) = delete;
    ~ComponentArray() {
        if (values_ != nullptr) kovMemory_Free(values_);
    }
    T* data() { return values_; }
    const T* data() const { return values_; }
    std::size_t size() const { return count_; }
    T& operator[](std::size_t k) { return values_[k]; }
    const T& operator[](std::size_t k) const { return values_[k]; }
    bool operator==(const ComponentArray& other) const {
        return count_ == other.count_ && std::equal(values_, values_ + count_, other.values_);
    }

private:
    // The allocator takes an int: larger arrays end the run as out of memory.
    static int checked_bytes(std::size_t count) {
        if (count > static_cast<std::size_t>(INT_MAX) / sizeof(T)) kov_FatalError("out of memory");
        return static_cast<int>(count * sizeof(T));
    }
    T* values_ = nullptr;
    std::size_t count_ = 0;
};

// The demo's grid: x values (columns of points), y values (rows of points)
// and every point's height, column by column (heights[i x ys.size() + j] at
// xs[i], ys[j]).
struct MandelbrotGrid {
    std::vector<double> xs;
    std::vector<double> ys;
    ComponentArray<double> heights;
};

// The grid from -2.5 below 1.15 on x and from -1.8 below 1.8 on y with every
// point's height (GridColumnHeights), the columns shared out among threads
// threads. A point's height depends only on its coordinates, so the grid is
// the same for any number of threads. With a stride above 1 the grid keeps
// every stride-th value of GridValues on each axis and its last one: fewer,
// larger cells over the same rectangle, their corners points of the full grid.
MandelbrotGrid MandelbrotGridHeights(int threads, int stride = 1);

// The stride that gives a picture about one cell of the grid per pixel the
// surface covers: 1 for pictures of the default size (6000 x 4800) or
// larger, and wherever the full grid's cells already cover a pixel or more;
// otherwise the whole part of the square root of the full grid's cells per
// pixel the surface can cover (the bounding rectangle of its projected box
// within the picture).
int MandelbrotGridStride(const kov::plot::Image& image, const kov::plot::View& view);

// The stride that gives about one cell of the grid per pixel when the
// surface covers that many pixels: the whole part of the square root of the
// full grid's cells per pixel, from 1 up to the largest stride.
int MandelbrotStrideForPixels(double covered);

// The grid as the view shows it on an image of the image's size: every
// point projected once, every cell's triangles decided once (the corners of
// cell (i, j) are points (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)),
// the columns shared out among threads threads.
struct ProjectedGrid {
    int columns = 0;  // cells along x
    int rows = 0;     // cells along y
    ComponentArray<kov::plot::Point> points;            // (columns + 1) x (rows + 1), by column
    ComponentArray<kov::plot::PlannedTriangles> cells;  // columns x rows, by column
};
ProjectedGrid ProjectMandelbrotGrid(const MandelbrotGrid& grid, const kov::plot::Image& image,
                                    const kov::plot::View& view, int threads);

// The projected grid's cells into the image, column by column and in
// increasing y within a column: the pixels of drawing each cell as a patch
// of kSurfaceStyle in the view. Only the image's clip is written, and cells
// wholly above or below it are passed over.
void DrawProjectedGrid(kov::plot::Image& image, const ProjectedGrid& grid);

// An estimate of the drawing's work in each row of the image's clip (row
// clip.top first): every cell that draws a triangle adds a set-up share at its
// first row and one to each of its rows within the clip. Empty for an empty
// clip.
std::vector<double> ProjectedGridRowWork(const kov::plot::Image& image, const ProjectedGrid& grid);

// One frame of the demo into the image in the view, a few columns of cells at
// a time: the grid's heights (at the picture's MandelbrotGridStride), their
// projection, then the cells drawn in threads horizontal bands of the image at
// once (1: all on the caller's thread), the bands cut where they share the
// chunk's ProjectedGridRowWork evenly. The pixels are the same for any number
// of threads.
void DrawMandelbrotFrame(kov::plot::Image& image, const kov::plot::View& view, int threads = 1);

// The box that holds every point the frame draws, in world units: on x and y
// from the grid's first value to its last (which lies up to one step past the
// plane's rectangle), on z the heights' range 0 to 1 less kHeightOffset.
struct SurfaceBounds {
    kov::plot::Vector3 low;
    kov::plot::Vector3 high;
};
SurfaceBounds MandelbrotSurfaceBounds();
