#include "linalg/lu_solve.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <utility>

#include "linalg/huge_pages.h"

// LAPACK's Fortran entry points. A CHARACTER argument carries its length as
// a hidden trailing argument (gfortran's convention, which the C interfaces
// of LAPACK itself follow).
extern "C" {
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
            const int* ldb, int* info);
double dlange_(const char* norm, const int* m, const int* n, const double* a, const int* lda,
               double* work, std::size_t norm_length);
void dgecon_(const char* norm, const int* n, const double* a, const int* lda, const double* anorm,
             double* rcond, double* work, int* iwork, int* info, std::size_t norm_length);
}

namespace {

// Columns of the transpose are written in tiles of this many rows and
// columns, so that both the rows read and the columns written stay in cache.
constexpr std::size_t TILE = 32;

// LAPACK stores a matrix column by column: column j of the copy is row j of
// the caller's matrix read across.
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

// ||b - A x||_inf / (||A||_inf ||x||_inf + ||b||_inf) with A row by row. Each
// row's sums run in four interleaved partial sums, which bounds the rounding
// of the evaluation like a pairwise sum and lets the loop use vector lanes
// without reassociating anything the source does not say.
double relative_residual(std::span<const double> a, std::span<const double> b,
                         const std::vector<double>& x, std::size_t n) {
    double residual_norm = 0.0;
    double a_norm = 0.0;
    double x_norm = 0.0;
    double b_norm = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double* row = &a[i * n];
        double dot[4] = {0.0, 0.0, 0.0, 0.0};
        double magnitude[4] = {0.0, 0.0, 0.0, 0.0};
        std::size_t j = 0;
        for (; j + 4 <= n; j += 4) {
            for (std::size_t k = 0; k < 4; ++k) {
                dot[k] += row[j + k] * x[j + k];
                magnitude[k] += std::fabs(row[j + k]);
            }
        }
        for (; j < n; ++j) {
            dot[0] += row[j] * x[j];
            magnitude[0] += std::fabs(row[j]);
        }
        const double ax = (dot[0] + dot[1]) + (dot[2] + dot[3]);
        const double row_sum = (magnitude[0] + magnitude[1]) + (magnitude[2] + magnitude[3]);
        residual_norm = std::max(residual_norm, std::fabs(b[i] - ax));
        a_norm = std::max(a_norm, row_sum);
        x_norm = std::max(x_norm, std::fabs(x[i]));
        b_norm = std::max(b_norm, std::fabs(b[i]));
    }
    const double scale = a_norm * x_norm + b_norm;
    return scale > 0.0 ? residual_norm / scale : 0.0;  // b = 0 and x = 0: exact
}

}  // namespace

LuSolution lu_solve(std::span<const double> a, std::span<const double> b, int n) {
    assert(n >= 1);
    const std::size_t size = static_cast<std::size_t>(n);
    assert(a.size() == size * size && b.size() == size);

    LuSolution solution;
    HugeVector<double> lu = column_major(a, size);
    const char norm = '1';
    const double a_norm = dlange_(&norm, &n, &n, lu.data(), &n, nullptr, 1);  // '1' takes no work

    std::vector<double> x(b.begin(), b.end());
    std::vector<int> pivots(size);
    const int columns_of_b = 1;
    int info = 0;
    dgesv_(&n, &columns_of_b, lu.data(), &n, pivots.data(), x.data(), &n, &info);
    assert(info >= 0);  // a negative info names an argument we passed wrong
    if (info > 0) {
        solution.zero_pivot = info;
        return solution;
    }

    // A norm that overflows makes the condition number overflow as well; the
    // estimate is not asked then, as LAPACK versions differ in what they do
    // with an infinite norm.
    if (std::isfinite(a_norm)) {
        std::vector<double> work(4 * size);
        std::vector<int> iwork(size);
        dgecon_(&norm, &n, lu.data(), &n, &a_norm, &solution.rcond, work.data(), iwork.data(),
                &info, 1);
        if (info != 0) solution.rcond = 0.0;
    }

    solution.residual = relative_residual(a, b, x, size);
    solution.x = std::move(x);
    return solution;
}
