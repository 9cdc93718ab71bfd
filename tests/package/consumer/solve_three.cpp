// Solves the 3 x 3 system of README's linsolve session by Gauss-Jordan
// inversion and by LAPACK's LU, and prints the product of the exact 1-norm
// condition number and LAPACK's reciprocal estimate.

#include <kovtools/linalg/condition.h>
#include <kovtools/linalg/gauss_jordan.h>
#include <kovtools/linalg/lu_solve.h>

#include <cstdio>
#include <vector>

int main() {
    const double a[3][3] = {{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}};
    const double b[3] = {8, -11, -3};

    double matrix[LINSYS_DIM][LINSYS_DIM] = {};
    double inverse[LINSYS_DIM][LINSYS_DIM] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) matrix[i][j] = inverse[i][j] = a[i][j];
    if (!gauss_jordan_invert(inverse, 3)) return 1;
    std::printf("gauss_jordan x =");
    for (int i = 0; i < 3; ++i) {
        double x = 0.0;
        for (int j = 0; j < 3; ++j) x += inverse[i][j] * b[j];
        std::printf(" %.9f", x);
    }
    std::printf("\n");

    std::vector<double> rows(&a[0][0], &a[0][0] + 9);
    const LuSolution lu = lu_solve(rows, b, 3);
    if (lu.zero_pivot != 0) return 1;
    std::printf("lu_solve x = %.9f %.9f %.9f\n", lu.x[0], lu.x[1], lu.x[2]);
    std::printf("cond x rcond = %.6f\n", condition_number_1(matrix, inverse, 3) * lu.rcond);
    return 0;
}
