#include "linsolve/command.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "cli/cli.h"
#include "linalg/huge_pages.h"
#include "linalg/lapack_entries.h"
#include "linalg/least_squares.h"
#include "linalg/system_solve.h"
#include "linsolve/sparse_command.h"
#include "linsolve/system_file.h"

namespace {

// Above this error bound (relative to the largest unknown) a warning says
// that the printed digits cannot all be trusted: the sixth significant digit
// of the largest unknown can be wrong, as the dialogue's warning says of its
// six decimals.
constexpr double WARNING_ERROR_BOUND = 1e-6;

// What a refusal of a matrix without a unique solution offers instead.
constexpr const char* LEAST_SQUARES_HINT =
    "(--least-squares gives the least-squares solution of least norm)";

// Significant digits of each printed value: 17 reads back as the same
// double, whatever the value.
constexpr int DEFAULT_DIGITS = 17;
constexpr int MIN_DIGITS = 1;
constexpr int MAX_DIGITS = 17;

// What a system file and its solve may take, in MiB, unless --max-memory
// says otherwise: a system of about 6700 unknowns.
constexpr int DEFAULT_MEMORY_MIB = 1024;

constexpr const char* DESCRIPTION =
    "Solves the linear system A x = b held in FILE ('-' for standard input) with LAPACK's\n"
    "expert driver (dgesvx): rows and columns balanced, LU factorisation with partial\n"
    "pivoting, iterative refinement and error bounds. When the entries of the LU factors\n"
    "grow more than 1e8-fold, or the backward error after refinement stays above 1e-12,\n"
    "the system is solved again by Householder QR, which a note on standard error says.\n"
    "Without arguments linsolve asks for a system of up to 20 unknowns at the console\n"
    "instead.\n"
    "\n"
    "FILE holds the augmented matrix [A | b], one row a line: n rows of n + 1 numbers,\n"
    "the n coefficients and then the right-hand side (with --rhs-columns K, the last K\n"
    "numbers of a row are K right-hand sides). -A FILE and -b FILE give A and b in files\n"
    "of their own instead, b with one column per right-hand side. Numbers are separated\n"
    "by white space, by commas or by semicolons; a comma or semicolon stands between two\n"
    "numbers only (none at the start or end of a row, never two in a row). In a file\n"
    "separated by semicolons a comma is a decimal comma, which is refused: numbers take\n"
    "a decimal point. '#' starts a comment that runs to the end of the line; blank lines\n"
    "are skipped; a UTF-8 byte-order mark at the start is skipped; a first line of column\n"
    "names (a header row, every field holding a letter) is skipped. Numbers must be\n"
    "finite: no inf or nan.\n"
    "\n"
    "Standard output: x, one value a line (17 significant digits, which read back as\n"
    "the same doubles; one column per right-hand side), then three comment lines that\n"
    "--quiet leaves out:\n"
    "  # residual R      ||b - A x|| / (||A|| ||x|| + ||b||) in the infinity norm\n"
    "  # error bound E   a bound on ||x - exact x|| / ||x||: the relative error of the\n"
    "                    largest unknown that the rounding of the solve can have made\n"
    "  # condition C     the 1-norm condition number of the balanced matrix, as LAPACK\n"
    "                    estimates it\n"
    "Above an error bound of 1e-6 a warning goes to standard error. A singular matrix,\n"
    "or one singular to working precision once balanced (condition number from\n"
    "1/DBL_EPSILON, about 4.5e15), is refused, as is a solution with an unknown beyond\n"
    "the range of doubles: a message on standard error, nothing on standard output.\n"
    "\n"
    "Least squares: A from -A with more rows than unknowns (overdetermined) or fewer,\n"
    "and any system with --least-squares (FILE may then have any number of rows), is\n"
    "solved through its singular value decomposition (LAPACK's dgelsd): x minimises\n"
    "||b - A x||_2 and, when many x do, is the one of least norm; a singular matrix so\n"
    "gets a solution instead of a refusal.\n"
    "Singular values below 2.2e-16 x max(rows, unknowns) of the largest count as zero.\n"
    "Then the comment lines are:\n"
    "  # rank R            the number of singular values kept\n"
    "  # residual norm N   ||b - A x||_2, one per right-hand side\n"
    "  # condition C       the largest singular value over the smallest kept (none\n"
    "                      when every singular value is zero)\n"
    "and a note on standard error says when the rank is below the number of unknowns.\n"
    "\n"
    "The numbers and their solve may take --max-memory MiB (default 1024, about 6700\n"
    "unknowns), and the text read as much; reading stops at the limit, at a zero byte,\n"
    "or at the first fault of a line.\n"
    "\n"
    "Exit status: 0 solved; 1 the file cannot be read, is not a system or does not fit\n"
    "in memory, or the system has no unique solution; 2 the command line cannot be\n"
    "taken.\n";

constexpr const char* EXAMPLE =
    "printf '2 1 -1 8\\n-3 -1 2 -11\\n-2 1 2 -3\\n' | linsolve --quiet --digits 6 -\n"
    "  prints 2, 3 and -1, one a line: the solution of 2x + y - z = 8,\n"
    "  -3x - y + 2z = -11, -2x + y + 2z = -3.";

// --digits: a whole number from MIN_DIGITS to MAX_DIGITS, written plainly
// (CLI11's own conversion would take " 5" and read "010" as octal).
CLI::Validator digits_check() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int digits = 0;
            if (!cli_parse_int(text, &digits) || digits < MIN_DIGITS || digits > MAX_DIGITS) {
                return "'" + text + "' is not a whole number from 1 to 17";
            }
            return std::string();
        },
        "");
}

// A whole number from least on, written plainly; what says what it is.
CLI::Validator whole_number_check(int least, std::string what) {
    return CLI::Validator(
        [least, what](std::string& text) -> std::string {
            int value = 0;
            if (!cli_parse_int(text, &value) || value < least) {
                return "'" + text + "' is not " + what;
            }
            return std::string();
        },
        "");
}

// --max-memory: a whole number of MiB from 1 on.
CLI::Validator memory_check() { return whole_number_check(1, "a whole number of MiB from 1 on"); }

// Loads the LAPACK library unless it is loaded; says why on err and returns
// false when it cannot be.
bool lapack_loaded(std::FILE* err) {
    if (kov::linalg::lapack_entries() != nullptr) return true;
    std::fprintf(err, "linsolve: %s\n", kov::linalg::lapack_load_error());
    return false;
}

// How messages name the input.
std::string input_name(const std::string& path) {
    return path == "-" ? std::string("standard input") : path;
}

// The most unknowns of a square system with k right-hand sides whose numbers
// and solve fit within limit bytes: the numbers stay for the solve.
std::size_t unknowns_within(std::size_t limit, std::size_t k) {
    const auto need = [k](std::size_t n) {
        return n * (n + k) * sizeof(double) + solve_system_bytes(n, k);
    };
    // need(low) fits, need(high) does not: 2^28 unknowns need 2^62 bytes
    // and more, beyond any limit, and need() does not overflow below it.
    std::size_t low = 0, high = std::size_t{1} << 28;
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (need(middle) <= limit) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

// What the memory limit says in messages.
std::string limit_words(std::size_t limit_mib) {
    return "the memory limit of " + std::to_string(limit_mib) + " MiB (--max-memory MIB raises it)";
}

// Reads the table in the file at path ("-": the stream in) into reader, its
// text no more than limit_mib MiB; on failure says why on err.
bool read_table(const std::string& path, std::FILE* in, TableReader* reader, std::size_t limit_mib,
                std::FILE* err) {
    std::FILE* file = path == "-" ? in : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(err, "linsolve: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    const StreamEnd end = read_table_stream(file, reader, limit_mib << 20);
    const int read_error = errno;
    if (file != in) std::fclose(file);  // read only: closing cannot lose anything
    const std::string name = input_name(path);
    switch (end) {
        case StreamEnd::whole: return true;
        case StreamEnd::fault: {
            const SystemFileError& error = reader->error();
            if (error.line > 0) {
                std::fprintf(err, "linsolve: %s:%d: %s\n", name.c_str(), error.line,
                             error.message.c_str());
            } else {
                std::fprintf(err, "linsolve: %s: %s\n", name.c_str(), error.message.c_str());
            }
            return false;
        }
        case StreamEnd::over_limit:
            std::fprintf(err, "linsolve: %s: more text than fits within %s\n", name.c_str(),
                         limit_words(limit_mib).c_str());
            return false;
        case StreamEnd::failed:
            std::fprintf(err, "linsolve: cannot read %s: %s\n", name.c_str(),
                         std::strerror(read_error));
            return false;
    }
    return false;
}

// Says that the LAPACK library's work buffer does not fit and ends the
// process with status 1 at once. An ordinary exit would not end: OpenBLAS's
// exit handler waits for its threads, and a thread that could not map its own
// buffer retries for ever.
[[noreturn]] void end_without_lapack_buffer(const std::string& name, std::FILE* out,
                                            std::FILE* err) {
    std::fprintf(err,
                 "linsolve: %s: not enough memory: the LAPACK library needs a work buffer of %zu "
                 "MiB, which the address-space limit (ulimit -v) leaves no room for\n",
                 name.c_str(), LAPACK_BUFFER_BYTES >> 20);
    std::fflush(out);
    std::fflush(err);
    std::_Exit(CLI_FAILED);
}

// Refuses a system without a unique solution, or one whose solution lies
// beyond the range of doubles, saying why; returns true when the solution is
// to be printed.
bool solution_usable(const std::string& name, const SystemSolution& solution,
                     const std::string& column, std::FILE* out, std::FILE* err) {
    switch (solution.outcome) {
        case SolveOutcome::solved: return true;
        case SolveOutcome::singular:
            std::fprintf(err,
                         "linsolve: %s: the matrix is singular: the system has no unique "
                         "solution %s\n",
                         name.c_str(), LEAST_SQUARES_HINT);
            return false;
        case SolveOutcome::near_singular: {
            const double condition = 1.0 / solution.rcond;
            if (std::isfinite(condition)) {
                std::fprintf(err,
                             "linsolve: %s: the matrix is singular to working precision, even "
                             "with its rows and columns balanced (condition number %.1e): the "
                             "system has no unique solution %s\n",
                             name.c_str(), condition, LEAST_SQUARES_HINT);
            } else {
                std::fprintf(err,
                             "linsolve: %s: the matrix is singular to working precision, even "
                             "with its rows and columns balanced (its condition number "
                             "overflows): the system has no unique solution %s\n",
                             name.c_str(), LEAST_SQUARES_HINT);
            }
            return false;
        }
        case SolveOutcome::no_memory: end_without_lapack_buffer(name, out, err);
        case SolveOutcome::out_of_range:
            std::fprintf(err,
                         "linsolve: %s: %sx[%zu] is beyond the range of double precision (above "
                         "%.1e in magnitude): the system cannot be solved in doubles\n",
                         name.c_str(), column.c_str(), solution.beyond_range, DBL_MAX);
            return false;
    }
    return false;
}

// A system read from its files: the m x n matrix A and the m x k right-hand
// sides B, both row by row.
struct System {
    std::string name;  // how messages name it: its file, or the file of A
    std::size_t m = 0, n = 0, k = 0;
    UnwrittenHugeVector<double> a;
    std::vector<double> b;
};

// What the command line asks for.
struct Request {
    std::string path;    // the augmented file, or empty
    std::string a_path;  // -A, or empty
    std::string b_path;  // -b, or empty
    std::size_t rhs_columns = 1;
    bool least_squares = false;
    bool quiet = false;
    int digits = DEFAULT_DIGITS;
    std::size_t limit_mib = DEFAULT_MEMORY_MIB;
};

// Of the memory limit, the share a table of unknown shape may take with its
// numbers alone: the solve takes copies of them beside.
constexpr std::size_t TABLE_SHARE = 3;

// Reads the system the request names into *system; on failure says why on
// err.
bool read_system(const Request& r, std::FILE* in, System* system, std::FILE* err) {
    const std::size_t limit = r.limit_mib << 20;
    TableRules rules;
    rules.reason = limit_words(r.limit_mib);
    if (r.a_path.empty()) {
        rules.role = TableRules::Role::system;
        rules.rhs_columns = r.rhs_columns;
        rules.square = !r.least_squares;
        if (rules.square) {
            rules.max_unknowns = unknowns_within(limit, r.rhs_columns);
        } else {
            rules.max_numbers = limit / sizeof(double) / TABLE_SHARE;
        }
        TableReader reader(rules);
        if (!read_table(r.path, in, &reader, r.limit_mib, err)) return false;
        NumberTable& table = reader.table();
        system->name = input_name(r.path);
        system->b = split_augmented(&table, r.rhs_columns);
        system->m = table.rows;
        system->n = table.width;
        system->k = r.rhs_columns;
        system->a = std::move(table.values);
        return true;
    }
    rules.role = TableRules::Role::matrix;
    rules.max_numbers = limit / sizeof(double) / TABLE_SHARE;
    TableReader a_reader(rules);
    if (!read_table(r.a_path, in, &a_reader, r.limit_mib, err)) return false;
    NumberTable& a = a_reader.table();
    rules.role = TableRules::Role::right_hand_sides;
    rules.rows_expected = a.rows;
    rules.max_numbers = (limit - a.values.size() * sizeof(double)) / sizeof(double) / TABLE_SHARE;
    TableReader b_reader(rules);
    if (!read_table(r.b_path, in, &b_reader, r.limit_mib, err)) return false;
    const NumberTable& b = b_reader.table();
    system->name = input_name(r.a_path);
    system->m = a.rows;
    system->n = a.width;
    system->k = b.width;
    system->a = std::move(a.values);
    system->b.assign(b.values.begin(), b.values.end());
    return true;
}

// Prints row i of the n x k matrix x, row by row: its values separated by
// blanks.
void print_row(std::FILE* out, const std::vector<double>& x, std::size_t i, std::size_t k,
               int digits) {
    for (std::size_t j = 0; j < k; ++j) {
        std::fprintf(out, j + 1 < k ? "%.*g " : "%.*g\n", digits, x[i * k + j]);
    }
}

// How a message names right-hand side j of k: nothing when there is one.
std::string column_words(std::size_t j, std::size_t k) {
    return k == 1 ? std::string() : "right-hand side " + std::to_string(j + 1) + ": ";
}

// Flushes out; says so on err and returns false when the output is lost.
bool written(std::FILE* out, std::FILE* err) {
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "linsolve: cannot write the solution: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

// The square system with a unique solution, by LU (or QR), one solution per
// right-hand side.
int solve_square(const Request& r, System& s, std::FILE* out, std::FILE* err) {
    const int n = static_cast<int>(s.n), k = static_cast<int>(s.k);
    // One right-hand side: the solve may work in the storage of A.
    const std::vector<SystemSolution> solutions =
        k == 1 ? std::vector<SystemSolution>{solve_system_in_place(s.a, s.b, n)}
               : solve_systems(s.a, s.b, n, k);
    for (std::size_t j = 0; j < s.k; ++j) {
        if (!solution_usable(s.name, solutions[j], column_words(j, s.k), out, err)) {
            return CLI_FAILED;
        }
    }
    std::vector<double> x(s.n * s.k);
    for (std::size_t j = 0; j < s.k; ++j) {
        for (std::size_t i = 0; i < s.n; ++i) x[i * s.k + j] = solutions[j].x[i];
    }
    for (std::size_t i = 0; i < s.n; ++i) print_row(out, x, i, s.k, r.digits);
    if (!r.quiet) {
        std::fputs("# residual", out);
        for (const SystemSolution& one : solutions) std::fprintf(out, " %.1e", one.residual);
        std::fputs("\n# error bound", out);
        for (const SystemSolution& one : solutions) std::fprintf(out, " %.1e", one.error_bound);
        std::fprintf(out, "\n# condition %.1e\n", 1.0 / solutions[0].rcond);
    }
    if (!written(out, err)) return CLI_FAILED;
    for (std::size_t j = 0; j < s.k; ++j) {
        const SystemSolution& one = solutions[j];
        const std::string column = column_words(j, s.k);
        if (one.method == SolveMethod::qr) {
            std::fprintf(err,
                         "linsolve: %s: %snote: the entries of the LU factors grew %.1e-fold "
                         "(backward error %.1e after refinement), so the system was solved again "
                         "by Householder QR\n",
                         s.name.c_str(), column.c_str(), one.pivot_growth, one.lu_backward_error);
        }
        if (!(one.error_bound <= WARNING_ERROR_BOUND)) {
            std::fprintf(err,
                         "linsolve: %s: %swarning: the error bound is %.1e of the solution's "
                         "size: the printed digits cannot all be trusted\n",
                         s.name.c_str(), column.c_str(), one.error_bound);
        }
    }
    return CLI_SUCCESS;
}

// Any system, square or not, in the least-squares sense.
int solve_least_squares(const Request& r, const System& s, std::FILE* out, std::FILE* err) {
    using kov::linalg::LeastSquaresOutcome;
    const kov::linalg::LeastSquaresSolution solution =
        kov::linalg::least_squares(s.a, s.b, s.m, s.n, s.k);
    switch (solution.outcome) {
        case LeastSquaresOutcome::solved: break;
        case LeastSquaresOutcome::no_converge:
            std::fprintf(err,
                         "linsolve: %s: the singular value decomposition of the matrix did not "
                         "converge: no least-squares solution was found\n",
                         s.name.c_str());
            return CLI_FAILED;
        case LeastSquaresOutcome::out_of_range:
            std::fprintf(err,
                         "linsolve: %s: x[%zu] is beyond the range of double precision (above "
                         "%.1e in magnitude): the system cannot be solved in doubles\n",
                         s.name.c_str(), solution.beyond_range / s.k, DBL_MAX);
            return CLI_FAILED;
    }
    for (std::size_t i = 0; i < s.n; ++i) print_row(out, solution.x, i, s.k, r.digits);
    if (!r.quiet) {
        std::fprintf(out, "# rank %d\n# residual norm", solution.rank);
        for (double norm : solution.residual_norm) std::fprintf(out, " %.*g", r.digits, norm);
        if (solution.rank > 0) {
            std::fprintf(out, "\n# condition %.1e\n",
                         solution.singular_values.front() /
                             solution.singular_values[solution.rank - 1]);
        } else {
            std::fputs("\n# condition none: every singular value is zero\n", out);
        }
    }
    if (!written(out, err)) return CLI_FAILED;
    if (static_cast<std::size_t>(solution.rank) < s.n) {
        std::fprintf(err,
                     "linsolve: %s: note: the matrix has rank %d, less than its %zu unknowns: "
                     "many x fit equally well, and x is the one of least norm\n",
                     s.name.c_str(), solution.rank, s.n);
    }
    return CLI_SUCCESS;
}

}  // namespace

// The function's try block: the one failure of the standard containers, a
// system that does not fit in the memory the process may take (its
// address-space limit), ends the run with a message instead of an abort.
int linsolve_command(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err) try {
    if (matrix_market_wanted(argc, argv, in)) return matrix_market_command(argc, argv, in, out, err);
    CLI::App app{std::string(DESCRIPTION) + MATRIX_MARKET_HELP};
    cli_setup(app, "linsolve", EXAMPLE);
    Request r;
    std::string digits_text;
    std::string memory_text;
    std::string rhs_text;
    app.add_option("FILE", r.path, "The system [A | b]: a text file, or - for standard input")
        ->type_name("");
    app.add_option("-A", r.a_path,
                   "The matrix A alone, instead of FILE: a text file, or - for\n"
                   "standard input; -b gives the right-hand sides")
        ->type_name("FILE");
    app.add_option("-b", r.b_path,
                   "The right-hand sides for -A, one column each: a text file, or -")
        ->type_name("FILE");
    app.add_option("--rhs-columns", rhs_text,
                   "Right-hand sides at the end of each row of FILE (default 1)")
        ->type_name("K")
        ->check(whole_number_check(1, "a whole number of columns from 1 on"));
    app.add_flag("--least-squares", r.least_squares,
                 "Solve in the least-squares sense whatever the shape of A: x\n"
                 "minimises ||b - A x||, and is the shortest such x when many fit\n"
                 "(A with more or fewer rows than unknowns is solved so always)");
    app.add_option("--digits", digits_text,
                   "Significant digits of each value of x, 1 to 17 (default 17)")
        ->type_name("N")
        ->check(digits_check());
    app.add_option("--max-memory", memory_text,
                   "Memory the system may take, in MiB: its text, its numbers and\n"
                   "the solve (default 1024, about 6700 unknowns)")
        ->type_name("MIB")
        ->check(memory_check());
    app.add_flag("-q,--quiet", r.quiet,
                 "Print x alone: leave out the residual, error bound and condition\n"
                 "lines (a note or a warning still goes to standard error)");
    app.callback([&] {
        if (!r.a_path.empty() || !r.b_path.empty()) {
            if (!r.path.empty()) throw CLI::ValidationError("FILE", "give FILE or -A and -b");
            if (r.b_path.empty())
                throw CLI::ValidationError("-A", "-b must give the right-hand sides");
            if (r.a_path.empty()) throw CLI::ValidationError("-b", "-A must give the matrix");
            if (!rhs_text.empty()) {
                throw CLI::ValidationError("--rhs-columns", "takes FILE, not -A and -b");
            }
        }
        if (r.path.empty() && r.a_path.empty()) throw CLI::RequiredError("FILE");
        if (r.a_path == "-" && r.b_path == "-") {
            throw CLI::ValidationError("-A and -b cannot both be standard input");
        }
    });
    const int parsed = cli_parse(app, argc, argv, out, err);
    if (parsed != CLI_CONTINUE) return parsed;
    if (!digits_text.empty()) cli_parse_int(digits_text, &r.digits);  // checked above
    int memory_mib = DEFAULT_MEMORY_MIB;
    if (!memory_text.empty()) cli_parse_int(memory_text, &memory_mib);  // checked above
    r.limit_mib = static_cast<std::size_t>(memory_mib);
    int rhs_columns = 1;
    if (!rhs_text.empty()) cli_parse_int(rhs_text, &rhs_columns);  // checked above
    r.rhs_columns = static_cast<std::size_t>(rhs_columns);

    const std::string first_name = input_name(r.a_path.empty() ? r.path : r.a_path);
    // The LAPACK library is loaded when the solve needs it, unless the
    // address space is limited: then it is loaded first, so that the room
    // its buffers need is looked for with the library in place and before
    // anything else is allocated (see lapack_buffer_fits).
    rlimit address_space{};
    if (getrlimit(RLIMIT_AS, &address_space) == 0 && address_space.rlim_cur != RLIM_INFINITY &&
        !lapack_loaded(err)) {
        return CLI_FAILED;
    }
    if (!lapack_buffer_fits()) end_without_lapack_buffer(first_name, out, err);
    System system;
    if (!read_system(r, in, &system, err)) return CLI_FAILED;
    const bool square = system.m == system.n && !r.least_squares;
    const std::size_t need =
        (system.a.size() + system.b.size()) * sizeof(double) +
        (square ? solve_system_bytes(system.n, system.k)
                : kov::linalg::least_squares_bytes(system.m, system.n, system.k));
    if (need > r.limit_mib << 20) {
        std::fprintf(err,
                     "linsolve: %s: a system of %zu rows and %zu unknowns and its solve take "
                     "%zu MiB, more than fits within %s\n",
                     system.name.c_str(), system.m, system.n, (need >> 20) + 1,
                     limit_words(r.limit_mib).c_str());
        return CLI_FAILED;
    }
    if (!lapack_loaded(err)) return CLI_FAILED;
    return square ? solve_square(r, system, out, err) : solve_least_squares(r, system, out, err);
} catch (const std::bad_alloc&) {
    std::fprintf(err,
                 "linsolve: out of memory: the system does not fit in the memory this process may "
                 "take\n");
    return CLI_FAILED;
}

// Under an address-space limit, OpenBLAS's worker threads, started when the
// library is loaded, map their work buffers when they first run, as late as
// a busy machine lets them, and so compete with this thread for the room
// that lapack_buffer_fits finds: a buffer found room for can be taken by a
// worker before this thread maps its own, which then retries for ever. So
// under such a limit the program runs again with OpenBLAS kept to this one
// thread (OPENBLAS_NUM_THREADS=1, which OpenBLAS reads only when loaded).
// Returns only when that is not needed or the new run cannot be started.
void linsolve_run_alone_under_address_limit(char** argv) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    const char* threads = std::getenv("OPENBLAS_NUM_THREADS");
    if (threads != nullptr && std::strcmp(threads, "1") == 0) return;
    if (setenv("OPENBLAS_NUM_THREADS", "1", 1) != 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    execv("/proc/self/exe", argv);
}
