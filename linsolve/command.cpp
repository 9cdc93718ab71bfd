#include "linsolve/command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "linalg/huge_pages.h"
#include "linalg/system_solve.h"
#include "linsolve/system_file.h"

namespace {

// Above this error bound (relative to the largest unknown) a warning says
// that the printed digits cannot all be trusted: the sixth significant digit
// of the largest unknown can be wrong, as the dialogue's warning says of its
// six decimals.
constexpr double WARNING_ERROR_BOUND = 1e-6;

// Significant digits of each printed value: 17 reads back as the same
// double, whatever the value.
constexpr int DEFAULT_DIGITS = 17;
constexpr int MIN_DIGITS = 1;
constexpr int MAX_DIGITS = 17;

// Text read at a time from a stream of unknown size.
constexpr std::size_t READ_CHUNK = 1 << 20;

constexpr const char* DESCRIPTION =
    "Solves the linear system A x = b held in FILE ('-' for standard input) with LAPACK's\n"
    "expert driver (dgesvx): rows and columns balanced, LU factorisation with partial\n"
    "pivoting, iterative refinement and error bounds. When the backward error after\n"
    "refinement stays above 1e-12 (the LU factors grew), the system is solved again by\n"
    "Householder QR, which a note on standard error says. Without arguments linsolve\n"
    "asks for a system of up to 20 unknowns at the console instead.\n"
    "\n"
    "FILE holds the augmented matrix [A | b], one row a line: n rows of n + 1 numbers,\n"
    "the n coefficients and then the right-hand side, separated by white space or by\n"
    "commas. A comma stands between two numbers only (none at the start or end of a\n"
    "row, never two in a row). '#' starts a comment that runs to the end of the line;\n"
    "blank lines are skipped; a UTF-8 byte-order mark at the start is skipped. Numbers\n"
    "must be finite: no inf or nan.\n"
    "\n"
    "Standard output: x, one value a line (17 significant digits, which read back as\n"
    "the same doubles), then three comment lines that --quiet leaves out:\n"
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
    "Exit status: 0 solved; 1 the file cannot be read or is not a system, or the\n"
    "system has no unique solution; 2 the command line cannot be taken.\n";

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

// How messages name the input.
std::string input_name(const std::string& path) {
    return path == "-" ? std::string("standard input") : path;
}

// Reads the whole of stream into *text. Returns false on a read error, with
// errno set.
bool read_all(std::FILE* stream, HugeVector<char>* text) {
    struct stat info {};
    if (fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        text->reserve(static_cast<std::size_t>(info.st_size) + 1);
    }
    for (;;) {
        const std::size_t used = text->size();
        const std::size_t room = std::max(READ_CHUNK, text->capacity() - used);
        text->resize(used + room);
        const std::size_t got = std::fread(text->data() + used, 1, room, stream);
        text->resize(used + got);
        if (got < room) return !std::ferror(stream);
    }
}

// Reads the file at path ("-": standard input) into *text; on failure says
// why on standard error.
bool read_input(const std::string& path, HugeVector<char>* text) {
    if (path == "-") {
        if (read_all(stdin, text)) return true;
        std::fprintf(stderr, "linsolve: cannot read standard input: %s\n", std::strerror(errno));
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "linsolve: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool read = read_all(file, text);
    const int read_error = errno;
    std::fclose(file);  // read only: closing cannot lose anything
    if (!read) {
        std::fprintf(stderr, "linsolve: cannot read %s: %s\n", path.c_str(),
                     std::strerror(read_error));
    }
    return read;
}

// Refuses a system without a unique solution, or one whose solution lies
// beyond the range of doubles, saying why; returns true when the solution is
// to be printed.
bool solution_usable(const std::string& name, const SystemSolution& solution) {
    switch (solution.outcome) {
        case SolveOutcome::solved: return true;
        case SolveOutcome::singular:
            std::fprintf(
                stderr, "linsolve: %s: the matrix is singular: the system has no unique solution\n",
                name.c_str());
            return false;
        case SolveOutcome::near_singular: {
            const double condition = 1.0 / solution.rcond;
            if (std::isfinite(condition)) {
                std::fprintf(stderr,
                             "linsolve: %s: the matrix is singular to working precision, even "
                             "with its rows and columns balanced (condition number %.1e): the "
                             "system has no unique solution\n",
                             name.c_str(), condition);
            } else {
                std::fprintf(stderr,
                             "linsolve: %s: the matrix is singular to working precision, even "
                             "with its rows and columns balanced (its condition number "
                             "overflows): the system has no unique solution\n",
                             name.c_str());
            }
            return false;
        }
        case SolveOutcome::out_of_range:
            std::fprintf(stderr,
                         "linsolve: %s: x[%zu] is beyond the range of double precision (above "
                         "%.1e in magnitude): the system cannot be solved in doubles\n",
                         name.c_str(), solution.beyond_range, DBL_MAX);
            return false;
    }
    return false;
}

}  // namespace

int linsolve_command(int argc, char** argv) {
    CLI::App app{DESCRIPTION};
    cli_setup(app, "linsolve", EXAMPLE);
    std::string path;
    std::string digits_text;
    bool quiet = false;
    app.add_option("FILE", path, "The system: a text file, or - for standard input")
        ->required()
        ->type_name("");
    app.add_option("--digits", digits_text,
                   "Significant digits of each value of x, 1 to 17 (default 17)")
        ->type_name("N")
        ->check(digits_check());
    app.add_flag("-q,--quiet", quiet,
                 "Print x alone: leave out the residual and condition lines (a warning\n"
                 "still goes to standard error)");
    const int parsed = cli_parse(app, argc, argv);
    if (parsed != CLI_CONTINUE) return parsed;
    int digits = DEFAULT_DIGITS;
    if (!digits_text.empty()) cli_parse_int(digits_text, &digits);  // checked above

    const std::string name = input_name(path);
    HugeVector<char> text;
    if (!read_input(path, &text)) return CLI_FAILED;
    SystemFile system;
    SystemFileError error;
    if (!parse_system_file(std::string_view(text.data(), text.size()), &system, &error)) {
        if (error.line > 0) {
            std::fprintf(stderr, "linsolve: %s:%d: %s\n", name.c_str(), error.line,
                         error.message.c_str());
        } else {
            std::fprintf(stderr, "linsolve: %s: %s\n", name.c_str(), error.message.c_str());
        }
        return CLI_FAILED;
    }
    text = HugeVector<char>();  // the numbers are all that is needed from here on

    const SystemSolution solution = solve_system(system.a, system.b, system.n);
    if (!solution_usable(name, solution)) return CLI_FAILED;

    for (double value : solution.x) std::printf("%.*g\n", digits, value);
    if (!quiet) {
        std::printf("# residual %.1e\n# error bound %.1e\n# condition %.1e\n", solution.residual,
                    solution.error_bound, 1.0 / solution.rcond);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "linsolve: cannot write the solution: %s\n", std::strerror(errno));
        return CLI_FAILED;
    }
    if (solution.method == SolveMethod::qr) {
        std::fprintf(stderr,
                     "linsolve: %s: note: the entries of the LU factors grew %.1e-fold "
                     "(backward error %.1e after refinement), so the system was solved again by "
                     "Householder QR\n",
                     name.c_str(), solution.pivot_growth, solution.lu_backward_error);
    }
    if (!(solution.error_bound <= WARNING_ERROR_BOUND)) {
        std::fprintf(stderr,
                     "linsolve: %s: warning: the error bound is %.1e of the solution's size: the "
                     "printed digits cannot all be trusted\n",
                     name.c_str(), solution.error_bound);
    }
    return CLI_SUCCESS;
}
