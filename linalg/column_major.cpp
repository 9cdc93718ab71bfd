#include "linalg/column_major.h"

#include <algorithm>

namespace {

// The transpose is written in tiles of this many rows and columns, so that
// both the rows read and the columns written stay in cache.
constexpr std::size_t TILE = 32;

}  // namespace

HugeVector<double> column_major(std::span<const double> a, std::size_t n) {
    HugeVector<double> columns(n * n);
    for (std::size_t i0 = 0; i0 < n; i0 += TILE) {
        const std::size_t i1 = std::min(i0 + TILE, n);
        for (std::size_t j0 = 0; j0 < n; j0 += TILE) {
            const std::size_t j1 = std::min(j0 + TILE, n);
            for (std::size_t i = i0; i < i1; ++i) {
                for (std::size_t j = j0; j < j1; ++j) columns[j * n + i] = a[i * n + j];
            }
        }
    }
    return columns;
}
