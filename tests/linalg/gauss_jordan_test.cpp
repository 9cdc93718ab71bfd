#include "linalg/gauss_jordan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "tests/linalg/plain_exchange.h"

namespace {

constexpr double kSentinel = -7777.25;  // marks every cell the inversion must not touch

// The table with a guard row on either side, so that a write past the table's
// first or last row shows up as a changed guard.
struct GuardedTable {
    double before[LINSYS_DIM];
    double table[LINSYS_DIM][LINSYS_DIM];
    double after[LINSYS_DIM];
};

using Matrix = std::vector<std::vector<double>>;

// Sentinel everywhere, then the matrix in the leading block.
void load(GuardedTable& g, const Matrix& a) {
    for (double& v : g.before) v = kSentinel;
    for (double& v : g.after) v = kSentinel;
    for (auto& row : g.table) {
        for (double& v : row) v = kSentinel;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t j = 0; j < a.size(); ++j) g.table[i][j] = a[i][j];
    }
}

// Counts the cells outside the leading n x n block (guards included) that no
// longer hold the sentinel.
int touched_outside(const GuardedTable& g, int n) {
    int changed = 0;
    for (double v : g.before) changed += v != kSentinel;
    for (double v : g.after) changed += v != kSentinel;
    for (int i = 0; i < LINSYS_DIM; ++i) {
        for (int j = 0; j < LINSYS_DIM; ++j) {
            if (i >= n || j >= n) changed += g.table[i][j] != kSentinel;
        }
    }
    return changed;
}

// Largest |(a x inverse)[i][j] - identity[i][j]|.
double residual(const Matrix& a, const double inverse[][LINSYS_DIM]) {
    const size_t n = a.size();
    double worst = 0.0;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            double sum = 0.0;
            for (size_t k = 0; k < n; ++k) sum += a[i][k] * inverse[k][j];
            worst = std::fmax(worst, std::fabs(sum - (i == j ? 1.0 : 0.0)));
        }
    }
    return worst;
}

// Entries uniform in [-1, 1]; with dominance added to the diagonal the
// natural pivots stay large, so the plain algorithm needs no exchange.
Matrix random_matrix(int n, unsigned seed, double dominance) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    Matrix a(n, std::vector<double>(n));
    for (auto& row : a) {
        for (double& v : row) v = entry(engine);
    }
    for (int i = 0; i < n; ++i) a[i][i] += a[i][i] < 0 ? -dominance : dominance;
    return a;
}

TEST(GaussJordanInvert, IdentityIsItsOwnInverse) {
    for (int n : {1, 2, 7, LINSYS_DIM}) {
        SCOPED_TRACE(n);
        Matrix eye(n, std::vector<double>(n, 0.0));
        for (int i = 0; i < n; ++i) eye[i][i] = 1.0;
        GuardedTable g;
        load(g, eye);
        ASSERT_TRUE(gauss_jordan_invert(g.table, n));
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) EXPECT_EQ(g.table[i][j], i == j ? 1.0 : 0.0);
        }
        EXPECT_EQ(touched_outside(g, n), 0);
    }
}

TEST(GaussJordanInvert, OneByOneIsTheReciprocal) {
    for (double v : {4.0, 3.0, -0.125, 1e-300}) {
        SCOPED_TRACE(v);
        GuardedTable g;
        load(g, {{v}});
        ASSERT_TRUE(gauss_jordan_invert(g.table, 1));
        EXPECT_EQ(g.table[0][0], 1.0 / v);
        EXPECT_EQ(touched_outside(g, 1), 0);
    }
}

// Well-conditioned random matrices of several orders, up to the full table:
// a x a^-1 = I to rounding and nothing outside the block (or the table) is
// touched. Without added dominance some of them do take exchanges.
TEST(GaussJordanInvert, RandomMatricesInvertToRounding) {
    struct Case { int n; unsigned seed; double dominance; double tol; };
    constexpr Case kCases[] = {
        {2, 11, 2.0, 1e-14}, {7, 12, 2.0, 1e-13}, {19, 13, 5.0, 1e-13}, {20, 14, 5.0, 1e-13},
        {5, 15, 0.0, 1e-11}, {20, 16, 0.0, 1e-10}, {20, 17, 0.0, 1e-10},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " seed=" << c.seed);
        Matrix a = random_matrix(c.n, c.seed, c.dominance);
        GuardedTable g;
        load(g, a);
        ASSERT_TRUE(gauss_jordan_invert(g.table, c.n));
        EXPECT_LT(residual(a, g.table), c.tol);
        EXPECT_EQ(touched_outside(g, c.n), 0);
    }
}

// Matrices whose natural pivots are all usable give exactly the plain
// algorithm's bits, including one whose leading pivot sits just above the
// exchange threshold (2e-3 against 1).
TEST(GaussJordanInvert, WithoutExchangeMatchesPlainAlgorithmBitForBit) {
    std::vector<Matrix> cases;
    for (int n = 1; n <= LINSYS_DIM; ++n) cases.push_back(random_matrix(n, 100 + n, 3.0));
    cases.push_back({{2e-3, 1.0, 0.5}, {1.0, 1.0, 0.25}, {0.5, 0.25, 1.0}});
    cases.push_back({{4.0, -1.0, 0.0}, {-1.0, 4.0, -1.0}, {0.0, -1.0, 4.0}});
    for (const Matrix& a : cases) {
        const int n = static_cast<int>(a.size());
        SCOPED_TRACE(testing::Message() << "n=" << n << " a00=" << a[0][0]);
        GuardedTable ours, plain;
        load(ours, a);
        load(plain, a);
        ASSERT_TRUE(gauss_jordan_invert(ours.table, n, PivotRule::natural_unless_negligible));
        plain_exchange_invert(plain.table, n);
        EXPECT_EQ(std::memcmp(&ours, &plain, sizeof ours), 0);
    }
}

// Regular matrices that the plain algorithm ruins (division by a zero or a
// tiny pivot). The exact inverses are worked out by hand.
TEST(GaussJordanInvert, ExchangesRowsWhenThePivotIsZeroOrTiny) {
    struct Case { const char* what; Matrix a; Matrix inverse; double tol; };
    const Case kCases[] = {
        {"swap", {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}, 0.0},
        // 1/(1e-20 - 1) x [[1, -1], [-1, 1e-20]], and 1/(1 - 1e-20) rounds to 1.
        {"tiny leading pivot", {{1e-20, 1}, {1, 1}}, {{-1, 1}, {1, -1e-20}}, 1e-16},
        // The zero pivot appears only in step 1: 4 - 2 x 2 = 0. Determinant -1.
        {"zero second pivot", {{1, 2, 3}, {2, 4, 7}, {1, 3, 5}},
         {{1, 1, -2}, {3, -2, 1}, {-2, 1, 0}}, 1e-15},
        // A permutation needs an exchange at every step but the last; its
        // inverse is its transpose.
        {"cyclic permutation", {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
         {{0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}}, 0.0},
        // 1e-4 is below 1e-3 x 1: exchanged although not zero.
        {"pivot under the threshold", {{1e-4, 1}, {1, 0}}, {{0, 1}, {1, -1e-4}}, 1e-16},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.a.size());
        GuardedTable g;
        load(g, c.a);
        ASSERT_TRUE(gauss_jordan_invert(g.table, n));
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                EXPECT_TRUE(std::isfinite(g.table[i][j]));
                EXPECT_NEAR(g.table[i][j], c.inverse[i][j], c.tol) << "at " << i << "," << j;
            }
        }
        EXPECT_EQ(touched_outside(g, n), 0);
    }
}

TEST(GaussJordanInvert, ReportsSingularMatrices) {
    struct Case { const char* what; Matrix a; };
    const Case kCases[] = {
        {"zero 1x1", {{0}}},
        {"dependent rows", {{1, 2}, {2, 4}}},
        {"zero column", {{1, 0, 2}, {3, 0, 4}, {5, 0, 6}}},
        // Rows 0 and 1 are dependent; the first step needs no exchange, the
        // second exchanges in row 2, the third finds nothing left.
        {"singular after an exchange", {{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.a.size());
        GuardedTable g;
        load(g, c.a);
        EXPECT_FALSE(gauss_jordan_invert(g.table, n));
        EXPECT_EQ(touched_outside(g, n), 0);
    }
}

}  // namespace
