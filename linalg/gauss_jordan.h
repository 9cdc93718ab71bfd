#pragma once

// In-place Gauss-Jordan inversion of a small dense matrix held in a fixed
// 20 x 20 table of doubles (rows of 20 whatever the order of the matrix).

constexpr int LINSYS_DIM = 20;  // rows and columns of the table

// Replaces the leading n x n block of matrix (1 <= n <= LINSYS_DIM) with its
// inverse by Jordan exchange steps, pivoting on the diagonal in natural order.
// Only when a diagonal pivot is zero or negligible against the other
// candidates of its column (the rows not yet used) is the largest candidate's
// row exchanged in; without such an exchange the result is bit-identical to
// the plain exchange-step algorithm. Reads and writes nothing outside the
// block. Returns true when inverted, false when the matrix is singular (a
// column without a usable candidate); the block is then left part-way done.
bool gauss_jordan_invert(double matrix[][LINSYS_DIM], int n);
