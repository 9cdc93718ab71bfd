#include "linalg/system_solve.h"

#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

#include "linalg/column_major.h"
#include "linalg/huge_pages.h"
#include "linalg/lapack_entries.h"

namespace {

using kov::linalg::lapack;

// Refinement steps at most, and the rule for going on, are LAPACK's (dgerfs):
// another step while the backward error is above eps and at most half the
// previous one.
constexpr int REFINE_STEPS = 5;

// Below this the balanced right-hand side is scaled up before the solve.
constexpr long double TINY_RIGHT_HAND_SIDE = 0x1p-500L;

// From this many unknowns on, the passes over the whole matrix that this file
// makes itself (its transposes, its residuals, the first touch of the LU
// factors' storage) are shared by two threads: from there on a pass costs far
// more than starting a thread.
constexpr std::size_t TWO_THREAD_UNKNOWNS = 512;

// For a matrix of n unknowns, runs part(first, last, 0) on [0, split) on
// this thread and part(split, count, 1) on a second one, and returns when
// both are done; part(0, count, 0) alone on this thread when n is below
// TWO_THREAD_UNKNOWNS or no thread can be had. part writes only what belongs
// to its range, and to its own half's slot (the last argument) of anything
// the halves share.
template <typename Part>
void in_two(std::size_t n, std::size_t split, std::size_t count, const Part& part) {
    if (n < TWO_THREAD_UNKNOWNS) {
        part(std::size_t{0}, count, 0);
        return;
    }
    std::thread second;
    try {
        second = std::thread([&] { part(split, count, 1); });
    } catch (const std::system_error&) {
        part(std::size_t{0}, count, 0);
        return;
    }
    part(std::size_t{0}, split, 0);
    second.join();
}

using FactorStorage = UnwrittenHugeVector<double>;

// Storage for the n x n LU factors, its pages touched by two threads for a
// large n: the kernel clears each fresh page when it is first touched, a pass
// over the whole storage that one thread would otherwise make alone.
FactorStorage factor_storage(std::size_t n) {
    FactorStorage factors(n * n);
    double* const data = factors.data();
    in_two(n, n / 2, n, [data, n](std::size_t first, std::size_t last, int) {
        std::fill(data + first * n, data + last * n, 0.0);
    });
    return factors;
}

// The last residual of a refinement, for the error bound.
struct Refined {
    double backward_error = 0.0;  // componentwise, max_i |r_i| / (|A||x| + |b|)_i
    std::vector<double> weight;   // |r_i| + (n + 1) eps (|A||x| + |b|)_i
};

// The residual b - A x (rounded to doubles into *residual from a long double
// sum) and the weights and backward error of x.
Refined measure(std::span<const double> a, std::span<const double> b, const std::vector<double>& x,
                std::size_t n, std::vector<double>* residual) {
    Refined m;
    m.weight.resize(n);
    // LAPACK's allowance for the rounding of the residual and of the sums
    // below: n + 1 roundings of size eps.
    const long double allowance = static_cast<long double>(n + 1) * DBL_EPSILON;
    // Each row on its own; the largest ratio of each half of the rows, then
    // of both, which is the same whichever half holds it.
    long double worst[2] = {0.0L, 0.0L};
    in_two(n, n / 2, n, [&](std::size_t first, std::size_t last, int half) {
        long double& largest = worst[half];
        for (std::size_t i = first; i < last; ++i) {
            const double* row = &a[i * n];
            long double r = b[i];
            long double scale = std::fabs(static_cast<long double>(b[i]));
            for (std::size_t j = 0; j < n; ++j) {
                const long double term = static_cast<long double>(row[j]) * x[j];
                r -= term;
                scale += std::fabs(term);
            }
            (*residual)[i] = static_cast<double>(r);
            const long double size = std::fabs(r);
            if (scale > 0.0L) {
                largest = std::max(largest, size / scale);
            } else if (size > 0.0L) {
                largest = std::numeric_limits<long double>::infinity();
            }
            m.weight[i] = static_cast<double>(size + allowance * scale);
        }
    });
    m.backward_error = static_cast<double>(std::max(worst[0], worst[1]));
    return m;
}

// The error bound of x as LAPACK's dgerfs forms it: an estimate of
// || |A^-1| w ||_inf / ||x||_inf with the weights w of the last residual.
// dlacn2 estimates the norm of A^-1 diag(w) from products with it and its
// transpose, which solve and solve_transposed apply to a vector in place.
template <typename Solve, typename SolveTransposed>
double error_bound(const std::vector<double>& weight, const std::vector<double>& x, int n,
                   Solve solve, SolveTransposed solve_transposed) {
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<double> v(size), product(size);
    std::vector<int> signs(size);
    double estimate = 0.0;
    int kase = 0;
    int saved[3] = {0, 0, 0};
    for (;;) {
        lapack().dlacn2(&n, v.data(), product.data(), signs.data(), &estimate, &kase, saved);
        if (kase == 0) break;
        if (kase == 1) {  // diag(w) A^-T
            solve_transposed(product.data());
            for (std::size_t i = 0; i < size; ++i) product[i] *= weight[i];
        } else {  // A^-1 diag(w)
            for (std::size_t i = 0; i < size; ++i) product[i] *= weight[i];
            solve(product.data());
        }
    }
    double largest = 0.0;
    for (double value : x) largest = std::max(largest, std::fabs(value));
    return largest > 0.0 ? estimate / largest : estimate;
}

// What the QR solve made of the system.
struct QrResult {
    bool solved = false;  // false when R has an exactly zero diagonal entry
    std::vector<double> x;
    double backward_error = 0.0;
    double error_bound = 0.0;
};

// Solves A x = b by Householder QR of the balanced matrix diag(rows) A
// diag(columns), held column by column in balanced (overwritten by the
// factors); rows or columns are null when not scaled. Each step of
// refinement takes its residual against the caller's A and b in extended
// precision.
QrResult qr_solve(std::span<const double> a, std::span<const double> b, int n,
                  HugeVector<double>& balanced, const double* rows, const double* columns) {
    const std::size_t size = static_cast<std::size_t>(n);
    QrResult result;
    std::vector<double> tau(size);
    const int one = 1;
    int info = 0;
    // Workspace: what dgeqrf and dormqr ask for, at least n.
    double asked = 0.0;
    int query = -1;
    lapack().dgeqrf(&n, &n, balanced.data(), &n, tau.data(), &asked, &query, &info);
    int lwork = std::max(n, static_cast<int>(asked));
    std::vector<double> probe(size);
    lapack().dormqr("L", "T", &n, &one, &n, balanced.data(), &n, tau.data(), probe.data(), &n,
                    &asked, &query, &info, 1, 1);
    lwork = std::max(lwork, static_cast<int>(asked));
    std::vector<double> work(static_cast<std::size_t>(lwork));
    lapack().dgeqrf(&n, &n, balanced.data(), &n, tau.data(), work.data(), &lwork, &info);
    assert(info == 0);
    for (std::size_t k = 0; k < size; ++k) {
        if (balanced[k * size + k] == 0.0) return result;
    }

    // A^-1 = diag(columns) R^-1 Q^T diag(rows), and its transpose.
    const auto solve = [&](double* v) {
        if (rows != nullptr) {
            for (std::size_t i = 0; i < size; ++i) v[i] *= rows[i];
        }
        lapack().dormqr("L", "T", &n, &one, &n, balanced.data(), &n, tau.data(), v, &n, work.data(),
                        &lwork, &info, 1, 1);
        lapack().dtrtrs("U", "N", "N", &n, &one, balanced.data(), &n, v, &n, &info, 1, 1, 1);
        if (columns != nullptr) {
            for (std::size_t i = 0; i < size; ++i) v[i] *= columns[i];
        }
    };
    const auto solve_transposed = [&](double* v) {
        if (columns != nullptr) {
            for (std::size_t i = 0; i < size; ++i) v[i] *= columns[i];
        }
        lapack().dtrtrs("U", "T", "N", &n, &one, balanced.data(), &n, v, &n, &info, 1, 1, 1);
        lapack().dormqr("L", "N", &n, &one, &n, balanced.data(), &n, tau.data(), v, &n, work.data(),
                        &lwork, &info, 1, 1);
        if (rows != nullptr) {
            for (std::size_t i = 0; i < size; ++i) v[i] *= rows[i];
        }
    };

    std::vector<double> x(b.begin(), b.end());
    solve(x.data());
    std::vector<double> residual(size);
    Refined last;
    double previous = 3.0;  // dgerfs's start: any first backward error is "halved"
    for (int step = 0;; ++step) {
        last = measure(a, b, x, size, &residual);
        if (!(last.backward_error > DBL_EPSILON && 2 * last.backward_error <= previous &&
              step < REFINE_STEPS)) {
            break;
        }
        solve(residual.data());
        for (std::size_t i = 0; i < size; ++i) x[i] += residual[i];
        previous = last.backward_error;
    }
    result.solved = true;
    result.backward_error = last.backward_error;
    result.error_bound = error_bound(last.weight, x, n, solve, solve_transposed);
    result.x = std::move(x);
    return result;
}

// Below this many unknowns the solve runs on the calling thread alone: the
// work is too small to share, and handing each of the many small products
// of refinement and QR to OpenBLAS's threads costs more than it does
// (seconds instead of milliseconds for 200 unknowns on a busy machine).
constexpr int SMALL_SYSTEM = 512;

// Keeps OpenBLAS to the calling thread for a small system while it lives,
// then gives back the threads it had.
struct OneThreadForSmall {
    int saved = 0;  // 0: left alone
    explicit OneThreadForSmall(int n) {
        const auto& entries = lapack();
        if (n < SMALL_SYSTEM && entries.get_num_threads != nullptr &&
            entries.set_num_threads != nullptr) {
            saved = entries.get_num_threads();
            if (saved > 1) entries.set_num_threads(1);
        }
    }
    ~OneThreadForSmall() {
        if (saved > 1) lapack().set_num_threads(saved);
    }
    OneThreadForSmall(const OneThreadForSmall&) = delete;
    OneThreadForSmall& operator=(const OneThreadForSmall&) = delete;
};

bool scaled(char equed, char which) { return equed == which || equed == 'B'; }

// The first entry that is not finite, or size when all are.
std::size_t first_not_finite(const std::vector<double>& x) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!std::isfinite(x[i])) return i;
    }
    return x.size();
}

}  // namespace

namespace {

// The transpose is done in tiles of this many rows and columns, so that the
// rows and columns swapped stay in cache.
constexpr std::size_t TRANSPOSE_TILE = 32;

// Transposes the n x n matrix at a in place. A band of tile rows swaps its
// tiles right of the diagonal with their mirror images below it, which no
// other band touches, so two threads take a band each: the first band ends
// at n (1 - 1/sqrt 2) rows, where the tiles to its right are half of them.
void transpose_in_place(double* a, std::size_t n) {
    const std::size_t tiles = (n + TRANSPOSE_TILE - 1) / TRANSPOSE_TILE;
    const auto split = static_cast<std::size_t>(static_cast<double>(tiles) * (1.0 - M_SQRT1_2));
    in_two(n, split, tiles, [a, n](std::size_t first, std::size_t last, int) {
        for (std::size_t i0 = first * TRANSPOSE_TILE; i0 < std::min(last * TRANSPOSE_TILE, n);
             i0 += TRANSPOSE_TILE) {
            const std::size_t i1 = std::min(i0 + TRANSPOSE_TILE, n);
            for (std::size_t j0 = i0; j0 < n; j0 += TRANSPOSE_TILE) {
                const std::size_t j1 = std::min(j0 + TRANSPOSE_TILE, n);
                for (std::size_t i = i0; i < i1; ++i) {
                    for (std::size_t j = std::max(j0, i + 1); j < j1; ++j) {
                        std::swap(a[i * n + j], a[j * n + i]);
                    }
                }
            }
        }
    });
}

// Holds the caller's n x n matrix column by column while it lives, as
// LAPACK reads it, and gives it back row by row.
class ColumnsLent {
   public:
    ColumnsLent(double* a, std::size_t n) : a_(a), n_(n) { transpose_in_place(a_, n_); }
    ~ColumnsLent() { give_back(); }
    ColumnsLent(const ColumnsLent&) = delete;
    ColumnsLent& operator=(const ColumnsLent&) = delete;
    void give_back() {
        if (a_ != nullptr) transpose_in_place(a_, n_);
        a_ = nullptr;
    }

   private:
    double* a_;
    std::size_t n_;
};

// True when the balancing of dgesvx (dgeequ's scale factors, applied by
// dlaqge) leaves the matrix, held column by column, as it is: its rows and
// columns are within dlaqge's ratio of each other, and its largest entry far
// from both ends of the range of doubles. A zero row or column is not
// balanced either.
bool balanced_as_is(const double* columns, int n) {
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<double> rows(size), cols(size);
    double row_ratio = 0.0, column_ratio = 0.0, largest = 0.0;
    int info = 0;
    lapack().dgeequ(&n, &n, columns, &n, rows.data(), cols.data(), &row_ratio, &column_ratio,
                    &largest, &info);
    if (info != 0) return true;
    constexpr double THRESHOLD = 0.1;  // dlaqge's
    constexpr double SMALL = DBL_MIN / DBL_EPSILON;
    constexpr double LARGE = 1.0 / SMALL;
    return row_ratio >= THRESHOLD && largest >= SMALL && largest <= LARGE &&
           column_ratio >= THRESHOLD;
}

// solve_system, on the caller's storage of a when lent (held column by
// column, and no balancing needed), else on a balanced copy of it.
SystemSolution solve(std::span<const double> a, std::span<const double> b, int n,
                     ColumnsLent* lent) {
    assert(n >= 1);
    const std::size_t size = static_cast<std::size_t>(n);
    assert(a.size() == size * size && b.size() == size);

    SystemSolution s;
    // Everything the LU solve works in is allocated before the buffer check.
    // The lent storage is A as dgesvx reads it (columns), which it leaves as
    // it is when it balances nothing ('N'); a copy it balances in place ('E').
    HugeVector<double> balanced;
    double* matrix = const_cast<double*>(a.data());
    if (lent == nullptr) {
        balanced = column_major(a, size);
        matrix = balanced.data();
    }
    const char* const fact = lent == nullptr ? "E" : "N";
    FactorStorage factors = factor_storage(size);
    std::vector<int> pivots(size), iwork(size);
    std::vector<double> rows(size), columns(size), rhs(size), x(size), work(4 * size);
    std::vector<double> b_scaled(b.begin(), b.end());
    if (!lapack_buffer_fits()) {
        s.outcome = SolveOutcome::no_memory;
        return s;
    }
    const OneThreadForSmall threads(n);
    char equed = 'N';
    double ferr = 0.0, berr = 0.0;  // LAPACK's bounds; berr is measured again below
    // The system solved is A (x 2^-scale) = b 2^-scale: scaling by a power
    // of two is exact (short of entries of b that fall below the normal
    // range, far below the rounding of the largest), and keeps the solve from
    // overflowing when b is near the top of the range of doubles although x
    // is not beyond it.
    int scale = 0;
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0 && lent == nullptr) {
            balanced = column_major(a, size);  // dgesvx balanced it in place
            matrix = balanced.data();
        }
        for (std::size_t i = 0; i < size; ++i) b_scaled[i] = std::ldexp(b[i], -scale);
        rhs = b_scaled;
        const int one = 1;
        int info = 0;
        lapack().dgesvx(fact, "N", &n, &one, matrix, &n, factors.data(), &n, pivots.data(), &equed,
                        rows.data(), columns.data(), rhs.data(), &n, x.data(), &n, &s.rcond, &ferr,
                        &berr, work.data(), iwork.data(), &info, 1, 1, 1);
        assert(info >= 0);  // a negative info names an argument we passed wrong
        if (info > 0 && info <= n) {
            s.outcome = SolveOutcome::singular;
            s.zero_pivot = info;
            s.rcond = 0.0;
            return s;
        }
        if (info == n + 1) {  // rcond below eps: x is of no use
            s.outcome = SolveOutcome::near_singular;
            return s;
        }
        // The balanced right-hand side, diag(rows) b, is brought near 1 when
        // the solve overflowed on the way or when it is so small that the
        // balanced solution nears the bottom of the range of doubles, where
        // LAPACK's refinement and bounds give up. The balanced matrix's
        // condition number then bounds the balanced solution.
        long double largest = 0.0L;
        for (std::size_t i = 0; i < size; ++i) {
            const long double row = scaled(equed, 'R') ? rows[i] : 1.0;
            largest = std::max(largest, std::fabs(static_cast<long double>(b[i])) * row);
        }
        const std::size_t bad = first_not_finite(x);
        // The bounds overflow too when |A| |x| + |b| does.
        const bool overflowed = bad < size || !std::isfinite(ferr) || !std::isfinite(berr);
        const bool tiny = largest > 0.0L && largest < TINY_RIGHT_HAND_SIDE;
        if (!overflowed && !tiny) break;
        if (attempt > 0 || (overflowed && !(largest > 1.0L))) {
            if (bad == size) break;
            // The balanced b is at most 1 already: x itself is beyond the range.
            s.outcome = SolveOutcome::out_of_range;
            s.beyond_range = bad;
            return s;
        }
        scale = std::ilogb(largest) + 1;
    }
    if (lent != nullptr) lent->give_back();  // a is read row by row from here on
    // LAPACK's own backward error is measured in double precision and gives
    // up near the bottom of the range of doubles; this one is not.
    {
        std::vector<double> residual(size);
        s.lu_backward_error = measure(a, b_scaled, x, size, &residual).backward_error;
    }
    s.pivot_growth = 1.0 / work[0];
    s.backward_error = s.lu_backward_error;
    s.error_bound = ferr;

    if (!(s.lu_backward_error <= GROWTH_BACKWARD_ERROR) || !(s.pivot_growth <= GROWTH_LIMIT)) {
        factors = FactorStorage();  // the LU factors are of no further use
        if (lent != nullptr) balanced = column_major(a, size);  // nothing balanced
        QrResult qr = qr_solve(a, b_scaled, n, balanced, scaled(equed, 'R') ? rows.data() : nullptr,
                               scaled(equed, 'C') ? columns.data() : nullptr);
        if (qr.solved && first_not_finite(qr.x) == size &&
            qr.backward_error <= std::max(s.lu_backward_error, GROWTH_BACKWARD_ERROR)) {
            x = std::move(qr.x);
            s.method = SolveMethod::qr;
            s.backward_error = qr.backward_error;
            s.error_bound = qr.error_bound;
        }
    }

    for (std::size_t i = 0; i < size; ++i) {
        x[i] = std::ldexp(x[i], scale);
        if (!std::isfinite(x[i])) {
            s.outcome = SolveOutcome::out_of_range;
            s.beyond_range = i;
            return s;
        }
    }
    s.residual = relative_residual(a, b, x, size);
    s.x = std::move(x);
    s.outcome = SolveOutcome::solved;
    return s;
}

}  // namespace

SystemSolution solve_system(std::span<const double> a, std::span<const double> b, int n) {
    return solve(a, b, n, nullptr);
}

SystemSolution solve_system_in_place(std::span<double> a, std::span<const double> b, int n) {
    const std::size_t size = static_cast<std::size_t>(n);
    assert(n >= 1 && a.size() == size * size);
    ColumnsLent lent(a.data(), size);
    if (!balanced_as_is(a.data(), n)) {
        lent.give_back();
        return solve(a, b, n, nullptr);
    }
    return solve(a, b, n, &lent);
}

std::vector<SystemSolution> solve_systems(std::span<const double> a, std::span<const double> b,
                                          int n, int k) {
    assert(n >= 1 && k >= 1);
    const std::size_t size = static_cast<std::size_t>(n);
    const std::size_t count = static_cast<std::size_t>(k);
    assert(a.size() == size * size && b.size() == size * count);
    // Column j of b, on its own.
    const auto column = [&](std::size_t j) {
        std::vector<double> v(size);
        for (std::size_t i = 0; i < size; ++i) v[i] = b[i * count + j];
        return v;
    };
    std::vector<SystemSolution> solutions;
    if (k == 1) {
        solutions.push_back(solve_system(a, b, n));
        return solutions;
    }

    HugeVector<double> balanced = column_major(a, size);
    FactorStorage factors = factor_storage(size);
    std::vector<int> pivots(size), iwork(size);
    std::vector<double> rows(size), columns(size), work(4 * size), ferr(count), berr(count);
    std::vector<double> rhs(size * count), x(size * count);
    for (std::size_t i = 0; i < size; ++i) {
        for (std::size_t j = 0; j < count; ++j) rhs[j * size + i] = b[i * count + j];
    }
    SystemSolution shared;
    if (!lapack_buffer_fits()) {
        shared.outcome = SolveOutcome::no_memory;
        return std::vector<SystemSolution>(count, shared);
    }
    char equed = 'N';
    {
        const OneThreadForSmall threads(n);
        int info = 0;
        lapack().dgesvx("E", "N", &n, &k, balanced.data(), &n, factors.data(), &n, pivots.data(),
                        &equed, rows.data(), columns.data(), rhs.data(), &n, x.data(), &n,
                        &shared.rcond, ferr.data(), berr.data(), work.data(), iwork.data(), &info,
                        1, 1, 1);
        assert(info >= 0);  // a negative info names an argument we passed wrong
        if (info > 0 && info <= n) {
            shared.outcome = SolveOutcome::singular;
            shared.zero_pivot = info;
            shared.rcond = 0.0;
            return std::vector<SystemSolution>(count, shared);
        }
        if (info == n + 1) {
            shared.outcome = SolveOutcome::near_singular;
            return std::vector<SystemSolution>(count, shared);
        }
    }
    balanced = HugeVector<double>();
    factors = FactorStorage();
    const double growth = 1.0 / work[0];
    std::vector<double> residual(size), xj(size);
    for (std::size_t j = 0; j < count; ++j) {
        const std::vector<double> bj = column(j);
        std::copy_n(&x[j * size], size, xj.begin());
        long double largest = 0.0L;
        for (std::size_t i = 0; i < size; ++i) {
            const long double row = scaled(equed, 'R') ? rows[i] : 1.0;
            largest = std::max(largest, std::fabs(static_cast<long double>(bj[i])) * row);
        }
        const bool usable =
            first_not_finite(xj) == size && std::isfinite(ferr[j]) && std::isfinite(berr[j]) &&
            !(largest > 0.0L && largest < TINY_RIGHT_HAND_SIDE) && growth <= GROWTH_LIMIT;
        const double backward = usable ? measure(a, bj, xj, size, &residual).backward_error : 0.0;
        if (!usable || !(backward <= GROWTH_BACKWARD_ERROR)) {
            solutions.push_back(solve_system(a, bj, n));
            continue;
        }
        SystemSolution s;
        s.outcome = SolveOutcome::solved;
        s.rcond = shared.rcond;
        s.error_bound = ferr[j];
        s.backward_error = backward;
        s.lu_backward_error = backward;
        s.pivot_growth = growth;
        s.method = SolveMethod::lu;
        s.residual = relative_residual(a, bj, xj, size);
        s.x = xj;
        solutions.push_back(std::move(s));
    }
    return solutions;
}

bool lapack_buffer_fits() {
    if (!kov::linalg::lapack_is_openblas()) return true;
    // As OpenBLAS maps it: private, anonymous, readable and writable.
    void* room = mmap(nullptr, LAPACK_BUFFER_BYTES, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return false;
    munmap(room, LAPACK_BUFFER_BYTES);
    return true;
}

std::size_t solve_system_bytes(std::size_t n, std::size_t k) {
    // Two matrices (the balanced one and the LU factors), the QR workspace
    // (at most 64 columns of n), vectors of n doubles or ints, and for k
    // right-hand sides the balanced B, X, and their solutions.
    const std::size_t columns = k > 1 ? 4 * n * k : 0;
    return 2 * n * n * sizeof(double) + 64 * n * sizeof(double) + 16 * n * sizeof(double) +
           columns * sizeof(double);
}

double relative_residual(std::span<const double> a, std::span<const double> b,
                         std::span<const double> x, std::size_t n) {
    // The largest of each row's figures in each half of the rows, then of
    // both halves: the same whichever half holds them.
    struct Norms {
        long double residual = 0.0L, a = 0.0L, x = 0.0L, b = 0.0L;
    };
    Norms halves[2];
    in_two(n, n / 2, n, [&](std::size_t first, std::size_t last, int half) {
        Norms& m = halves[half];
        for (std::size_t i = first; i < last; ++i) {
            const double* row = &a[i * n];
            long double ax = 0.0L;
            long double row_sum = 0.0L;
            for (std::size_t j = 0; j < n; ++j) {
                ax += static_cast<long double>(row[j]) * x[j];
                row_sum += std::fabs(static_cast<long double>(row[j]));
            }
            m.residual = std::max(m.residual, std::fabs(b[i] - ax));
            m.a = std::max(m.a, row_sum);
            m.x = std::max(m.x, std::fabs(static_cast<long double>(x[i])));
            m.b = std::max(m.b, std::fabs(static_cast<long double>(b[i])));
        }
    });
    const long double residual_norm = std::max(halves[0].residual, halves[1].residual);
    const long double a_norm = std::max(halves[0].a, halves[1].a);
    const long double x_norm = std::max(halves[0].x, halves[1].x);
    const long double b_norm = std::max(halves[0].b, halves[1].b);
    const long double scale = a_norm * x_norm + b_norm;
    return scale > 0.0L ? static_cast<double>(residual_norm / scale) : 0.0;  // b = 0 and x = 0
}
