#pragma once

#include <cstddef>
#include <span>

#include "linalg/huge_pages.h"

// LAPACK stores a matrix column by column. Returns the n x n matrix a, given
// row by row (a[i * n + j] is row i, column j), in that order: column j of
// the result is row j of a read across.
HugeVector<double> column_major(std::span<const double> a, std::size_t n);
