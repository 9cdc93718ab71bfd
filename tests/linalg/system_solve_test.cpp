#include "linalg/system_solve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Uniform in [-1, 1) from the top 53 bits of a draw.
double uniform(std::mt19937_64& engine) {
    return static_cast<double>(engine() >> 11) * 0x1p-52 - 1.0;
}

// A system whose exact solution is known: whole-number entries and a whole
// x, so that b = A x is exact in doubles.
struct Exact {
    int n = 0;
    std::vector<double> a, b, x;
};

Exact from_rows(const std::vector<std::vector<double>>& rows, const std::vector<double>& x) {
    Exact e;
    e.n = static_cast<int>(rows.size());
    for (const auto& row : rows) {
        double sum = 0.0;
        for (std::size_t j = 0; j < row.size(); ++j) sum += row[j] * x[j];
        e.a.insert(e.a.end(), row.begin(), row.end());
        e.b.push_back(sum);
    }
    e.x = x;
    return e;
}

// 1 on the diagonal and in the last column, -1 below the diagonal: partial
// pivoting exchanges nothing and the last column doubles at every step.
Exact growth(int n, const std::vector<double>& x) {
    std::vector<std::vector<double>> rows(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) rows[i][j] = j == n - 1 || j == i ? 1 : j < i ? -1 : 0;
    }
    return from_rows(rows, x);
}

double relative_error(const std::vector<double>& x, const std::vector<double>& exact) {
    double difference = 0.0, size = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        difference = std::max(difference, std::fabs(x[i] - exact[i]));
        size = std::max(size, std::fabs(exact[i]));
    }
    return difference / size;
}

}  // namespace

// The growth matrix at orders where LU's factors reach 2^54 and 2^199: the
// solve goes over to QR, says why, and x is exact within its bound. The
// unknowns are whole numbers of either sign, so a solve that only finds
// x = 1 shows.
TEST(SolveSystem, SolvesTheGrowthMatrixByQr) {
    std::mt19937_64 engine(5);
    for (int n : {55, 200}) {
        SCOPED_TRACE(n);
        std::vector<double> x(n);
        for (double& v : x) v = static_cast<double>(static_cast<int>(engine() % 19) - 9);
        const Exact e = growth(n, x);
        const SystemSolution s = solve_system(e.a, e.b, n);
        ASSERT_EQ(s.outcome, SolveOutcome::solved);
        EXPECT_EQ(s.method, SolveMethod::qr);
        EXPECT_GE(s.pivot_growth, 0x1p53);
        EXPECT_LE(relative_error(s.x, e.x), s.error_bound);
        EXPECT_LT(s.error_bound, 1e-10);
        EXPECT_LE(s.backward_error, 4 * DBL_EPSILON);
        EXPECT_GT(s.rcond, 1.0 / (4.0 * n));
    }
}

// Below the growth limit LU is kept: at n = 20 the factors reach 2^19.
TEST(SolveSystem, KeepsLuWhereItsFactorsStaySmall) {
    const Exact e = growth(20, std::vector<double>(20, 1.0));
    const SystemSolution s = solve_system(e.a, e.b, 20);
    ASSERT_EQ(s.outcome, SolveOutcome::solved);
    EXPECT_EQ(s.method, SolveMethod::lu);
    EXPECT_EQ(s.pivot_growth, 0x1p19);
    EXPECT_LE(relative_error(s.x, e.x), s.error_bound);
}

// Random whole-number systems of every order up to 40, and ones with a
// row scaled by a power of ten: the printed error bound must hold against
// the exact solution, and stays small where the matrix is well posed.
TEST(SolveSystem, ItsErrorBoundHoldsOverRandomSystems) {
    std::mt19937_64 engine(17);
    const auto whole = [&engine](int range) {
        return static_cast<double>(static_cast<int>(engine() % (2 * range + 1)) - range);
    };
    for (int n = 1; n <= 40; ++n) {
        SCOPED_TRACE(n);
        std::vector<std::vector<double>> rows(n, std::vector<double>(n));
        for (auto& row : rows) {
            for (double& v : row) v = whole(99);
        }
        for (int i = 0; i < n; ++i) rows[i][i] += 1000;  // keeps the matrix regular
        std::vector<double> x(n);
        for (double& v : x) v = whole(1000);
        if (std::all_of(x.begin(), x.end(), [](double v) { return v == 0.0; })) x[0] = 1;
        const Exact e = from_rows(rows, x);
        const SystemSolution s = solve_system(e.a, e.b, n);
        ASSERT_EQ(s.outcome, SolveOutcome::solved);
        EXPECT_LE(relative_error(s.x, e.x), s.error_bound);
        EXPECT_LT(s.error_bound, 1e-12);
        EXPECT_LE(s.backward_error, 2 * DBL_EPSILON);
    }
}

TEST(SolveSystem, NamesWhyThereIsNoSolution) {
    struct Case {
        const char* name;
        std::vector<double> a, b;
        SolveOutcome outcome;
        int zero_pivot;            // singular only
        std::size_t beyond_range;  // out_of_range only
    };
    const Case kCases[] = {
        {"zero", {0}, {1}, SolveOutcome::singular, 1, 0},
        {"equal rows", {1, 2, 2, 4}, {1, 1}, SolveOutcome::singular, 2, 0},
        {"a rounding residue", {0.1, 0.3, 0.7, 2.1}, {1, 1}, SolveOutcome::near_singular, 0, 0},
        {"x[0] of 1e600", {1e-300, 0, 0, 1e-300}, {1e300, 1}, SolveOutcome::out_of_range, 0, 0},
        {"x[1] of twice the largest double",
         {1, 0, -1, 1},
         {DBL_MAX, DBL_MAX},
         SolveOutcome::out_of_range,
         0,
         1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.b.size());
        const SystemSolution s = solve_system(c.a, c.b, n);
        EXPECT_EQ(s.outcome, c.outcome);
        EXPECT_TRUE(s.x.empty());
        if (c.outcome == SolveOutcome::singular) {
            EXPECT_EQ(s.zero_pivot, c.zero_pivot);
        } else if (c.outcome == SolveOutcome::near_singular) {
            EXPECT_LT(s.rcond, DBL_EPSILON);
        } else {
            EXPECT_EQ(s.beyond_range, c.beyond_range);
        }
    }
}

// 3 x fl(1/3) is 1 - 2^-54 exactly: the residual of x = fl(1/3) in 3 x = 1
// is 2^-54, over 3 x + 1 = 2 - 2^-54. In double precision 3 x rounds to 1 and
// the residual to 0.
TEST(RelativeResidual, DoesNotReadZeroWhereTheResidualIsNot) {
    const std::vector<double> a = {3}, b = {1}, x = {1.0 / 3.0};
    EXPECT_DOUBLE_EQ(relative_residual(a, b, x, 1), 0x1p-54 / (2 - 0x1p-54));
    // An exact solution and the zero system read 0.
    EXPECT_EQ(relative_residual(std::vector<double>{2}, std::vector<double>{1},
                                std::vector<double>{0.5}, 1),
              0.0);
    EXPECT_EQ(relative_residual(std::vector<double>{2}, std::vector<double>{0},
                                std::vector<double>{0}, 1),
              0.0);
    // Terms near the top of the range of doubles do not overflow the sums.
    EXPECT_EQ(
        relative_residual(std::vector<double>{1, 1, 1, -1}, std::vector<double>{1e308, -1e308},
                          std::vector<double>{0, 1e308}, 2),
        0.0);
}

TEST(SolveSystem, LeavesTheCallersSystemAsItWas) {
    const Exact e = growth(60, std::vector<double>(60, 2.0));
    const std::vector<double> a = e.a, b = e.b;
    const SystemSolution s = solve_system(a, b, 60);
    EXPECT_EQ(s.method, SolveMethod::qr);
    EXPECT_EQ(a, e.a);
    EXPECT_EQ(b, e.b);
}

// One factorisation for many right-hand sides gives each column what
// solve_system gives it alone, to within the error bounds, with the same
// figures; a column that the shared factors do not serve (here: a
// right-hand side near the bottom of the range of doubles) is solved on its
// own path; a singular matrix refuses every column.
TEST(LinalgSolveSystems, SolvesEachColumnAsSolveSystemDoes) {
    constexpr int N = 30, K = 3;
    std::mt19937_64 engine(5);
    std::vector<double> a(N * N), b(N * K);
    for (double& v : a) v = uniform(engine);
    for (double& v : b) v = uniform(engine);
    for (int i = 0; i < N; ++i) b[i * K + 2] *= 0x1p-1000;  // tiny: scaled before its solve
    const std::vector<SystemSolution> all = solve_systems(a, b, N, K);
    ASSERT_EQ(all.size(), static_cast<std::size_t>(K));
    for (int j = 0; j < K; ++j) {
        SCOPED_TRACE(j);
        std::vector<double> bj(N);
        for (int i = 0; i < N; ++i) bj[i] = b[i * K + j];
        const SystemSolution one = solve_system(a, bj, N);
        ASSERT_EQ(all[j].outcome, SolveOutcome::solved);
        ASSERT_EQ(one.outcome, SolveOutcome::solved);
        double largest = 0.0, difference = 0.0;
        for (int i = 0; i < N; ++i) {
            largest = std::max(largest, std::fabs(one.x[i]));
            difference = std::max(difference, std::fabs(all[j].x[i] - one.x[i]));
        }
        EXPECT_LE(difference / largest, all[j].error_bound + one.error_bound);
        EXPECT_LE(all[j].backward_error, 2 * DBL_EPSILON);
        EXPECT_DOUBLE_EQ(all[j].rcond, one.rcond);
        EXPECT_LE(all[j].residual, 4 * DBL_EPSILON);
    }

    std::vector<double> singular = a;
    for (int c = 0; c < N; ++c) singular[1 * N + c] = singular[0 * N + c];  // two equal rows
    const std::vector<SystemSolution> refused = solve_systems(singular, b, N, K);
    ASSERT_EQ(refused.size(), static_cast<std::size_t>(K));
    for (const SystemSolution& s : refused) {
        EXPECT_TRUE(s.outcome == SolveOutcome::singular ||
                    s.outcome == SolveOutcome::near_singular);
        EXPECT_TRUE(s.x.empty());
    }
}

// Lent the storage of A, the solve gives what solve_system gives, bit for
// bit, and A back as it was: for a matrix that needs no balancing (solved
// in the storage lent), one that does (solved on a copy), and a singular
// one (refused part-way).
TEST(LinalgSolveSystems, SolvesInTheStorageLentAsOnACopy) {
    constexpr int N = 37;  // not a whole number of tiles
    std::mt19937_64 engine(9);
    std::vector<double> plain(N * N), b(N);
    for (double& v : plain) v = uniform(engine);
    for (double& v : b) v = uniform(engine);
    std::vector<double> scaled = plain;
    for (int c = 0; c < N; ++c) scaled[3 * N + c] *= 1e12;  // one row far larger
    std::vector<double> singular = plain;
    for (int c = 0; c < N; ++c) singular[5 * N + c] = singular[2 * N + c];
    for (const std::vector<double>* matrix : {&plain, &scaled, &singular}) {
        const SystemSolution copy = solve_system(*matrix, b, N);
        std::vector<double> lent = *matrix;
        const SystemSolution in_place = solve_system_in_place(lent, b, N);
        EXPECT_EQ(lent, *matrix) << "A is given back as it was";
        EXPECT_EQ(in_place.outcome, copy.outcome);
        EXPECT_EQ(in_place.x, copy.x);
        EXPECT_EQ(in_place.rcond, copy.rcond);
        EXPECT_EQ(in_place.error_bound, copy.error_bound);
        EXPECT_EQ(in_place.residual, copy.residual);
    }
    EXPECT_EQ(solve_system(plain, b, N).outcome, SolveOutcome::solved);
    EXPECT_NE(solve_system(singular, b, N).outcome, SolveOutcome::solved);
}

// A matrix large enough to be transposed by two threads, whose bands meet
// inside it (601 is not a whole number of tiles either): A comes back bit
// for bit, solved in place or refused part-way, and the solution is the
// copy's. LAPACK's threads may round the condition estimate differently on
// storage aligned differently, so it agrees closely, not bit for bit.
TEST(LinalgSolveSystems, GivesALargeMatrixBackAsItWas) {
    constexpr int N = 601;
    std::mt19937_64 engine(10);
    std::vector<double> plain(N * N), b(N);
    for (double& v : plain) v = uniform(engine);
    for (double& v : b) v = uniform(engine);
    std::vector<double> singular = plain;
    for (int c = 0; c < N; ++c) singular[400 * N + c] = singular[7 * N + c];
    for (const std::vector<double>* matrix : {&plain, &singular}) {
        const SystemSolution copy = solve_system(*matrix, b, N);
        std::vector<double> lent = *matrix;
        const SystemSolution in_place = solve_system_in_place(lent, b, N);
        EXPECT_EQ(lent, *matrix) << "A is given back as it was";
        ASSERT_EQ(in_place.outcome, copy.outcome);
        if (copy.outcome != SolveOutcome::solved) continue;
        EXPECT_LE(relative_error(in_place.x, copy.x), copy.error_bound);
        EXPECT_NEAR(in_place.rcond, copy.rcond, 1e-9 * copy.rcond);
    }
    EXPECT_EQ(solve_system(plain, b, N).outcome, SolveOutcome::solved);
    EXPECT_NE(solve_system(singular, b, N).outcome, SolveOutcome::solved);
}

namespace {

// The figures of relative_residual and of the backward error, row after row
// on one thread in the same long double arithmetic: what the solver's
// passes, shared by two threads for a large system, are to give bit for bit.
struct RowByRow {
    double residual = 0.0;
    double backward_error = 0.0;
};

RowByRow row_by_row(const std::vector<double>& a, const std::vector<double>& b,
                    const std::vector<double>& x, std::size_t n) {
    long double residual_norm = 0.0L, a_norm = 0.0L, x_norm = 0.0L, b_norm = 0.0L, worst = 0.0L;
    for (std::size_t i = 0; i < n; ++i) {
        long double ax = 0.0L, row_sum = 0.0L;
        long double r = b[i], scale = std::fabs(static_cast<long double>(b[i]));
        for (std::size_t j = 0; j < n; ++j) {
            ax += static_cast<long double>(a[i * n + j]) * x[j];
            row_sum += std::fabs(static_cast<long double>(a[i * n + j]));
            const long double term = static_cast<long double>(a[i * n + j]) * x[j];
            r -= term;
            scale += std::fabs(term);
        }
        residual_norm = std::max(residual_norm, std::fabs(b[i] - ax));
        a_norm = std::max(a_norm, row_sum);
        x_norm = std::max(x_norm, std::fabs(static_cast<long double>(x[i])));
        b_norm = std::max(b_norm, std::fabs(static_cast<long double>(b[i])));
        if (scale > 0.0L) worst = std::max(worst, std::fabs(r) / scale);
    }
    RowByRow m;
    m.residual = static_cast<double>(residual_norm / (a_norm * x_norm + b_norm));
    m.backward_error = static_cast<double>(worst);
    return m;
}

}  // namespace

// A system large enough for two threads: the residual and the backward
// error are those of one pass row after row, wherever the row that sets
// them lies (first row, either side of the middle, last row), and so is the
// largest row of A and entry of x and b that the residual is measured by.
TEST(LinalgSolveSystems, SharesItsPassesWithoutChangingAFigure) {
    constexpr std::size_t N = 601;
    std::mt19937_64 engine(11);
    std::vector<double> a(N * N), b(N);
    for (double& v : a) v = uniform(engine);
    for (double& v : b) v = uniform(engine);
    for (const std::size_t row : {std::size_t{0}, N / 2 - 1, N / 2, N / 2 + 1, N - 1}) {
        SCOPED_TRACE(row);
        std::vector<double> ai = a, bi = b;
        for (std::size_t j = 0; j < N; ++j) ai[row * N + j] *= 1e3;  // the largest row of A
        bi[row] = 5e3;                                               // and of b
        const SystemSolution s = solve_system(ai, bi, static_cast<int>(N));
        ASSERT_EQ(s.outcome, SolveOutcome::solved);
        ASSERT_EQ(s.method, SolveMethod::lu);
        const RowByRow expected = row_by_row(ai, bi, s.x, N);
        EXPECT_EQ(s.residual, expected.residual);
        EXPECT_EQ(s.backward_error, expected.backward_error);

        // An x off in one unknown: the residual's largest row is the
        // given one, whichever thread reads it.
        std::vector<double> off = s.x;
        off[row] += 1.0;
        std::vector<double> unit(N * N, 0.0);
        for (std::size_t i = 0; i < N; ++i) unit[i * N + i] = 1.0;
        const double shared = relative_residual(unit, s.x, off, N);
        EXPECT_EQ(shared, row_by_row(unit, s.x, off, N).residual);
        EXPECT_GT(shared, 0.0);
    }
}
