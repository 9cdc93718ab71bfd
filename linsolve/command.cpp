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
#include "linalg/lu_solve.h"
#include "linsolve/system_file.h"

namespace {

// The limits the dialogue keeps, in the same terms: from SINGULAR_CONDITION
// on, a relative change of DBL_EPSILON in the entries (what rounding makes)
// can make the matrix singular, so no digit of a solution means anything;
// above WARNING_CONDITION the relative error can reach about cond x 1.1e-16,
// which reaches the sixth significant digit.
constexpr double SINGULAR_CONDITION = 1.0 / DBL_EPSILON;  // about 4.5e15
constexpr double WARNING_CONDITION = 1e10;

// Significant digits of each printed value: 17 reads back as the same
// double, whatever the value.
constexpr int DEFAULT_DIGITS = 17;
constexpr int MIN_DIGITS = 1;
constexpr int MAX_DIGITS = 17;

// Text read at a time from a stream of unknown size.
constexpr std::size_t READ_CHUNK = 1 << 20;

constexpr const char* DESCRIPTION =
    "Solves the linear system A x = b held in FILE ('-' for standard input) by LU\n"
    "factorisation with partial pivoting (LAPACK dgesv). Without arguments linsolve asks\n"
    "for a system of up to 20 unknowns at the console instead.\n"
    "\n"
    "FILE holds the augmented matrix [A | b], one row a line: n rows of n + 1 numbers,\n"
    "the n coefficients and then the right-hand side, separated by white space or by\n"
    "commas. A comma stands between two numbers only (none at the start or end of a\n"
    "row, never two in a row). '#' starts a comment that runs to the end of the line;\n"
    "blank lines are skipped. Numbers must be finite: no inf or nan.\n"
    "\n"
    "Standard output: x, one value a line (17 significant digits, which read back as\n"
    "the same doubles), then two comment lines that --quiet leaves out:\n"
    "  # residual R    ||b - A x|| / (||A|| ||x|| + ||b||) in the infinity norm\n"
    "  # condition C   the 1-norm condition number, as LAPACK dgecon estimates it\n"
    "Above a condition number of 1e10 a warning goes to standard error. A singular\n"
    "matrix, or one singular to working precision (condition number from 1/DBL_EPSILON,\n"
    "about 4.5e15), is refused: a message on standard error, nothing on standard output.\n"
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

// Reads the file at path ("-": the stream in) into *text; on failure says
// why on err.
bool read_input(const std::string& path, std::FILE* in, HugeVector<char>* text, std::FILE* err) {
    if (path == "-") {
        if (read_all(in, text)) return true;
        std::fprintf(err, "linsolve: cannot read standard input: %s\n", std::strerror(errno));
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(err, "linsolve: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool read = read_all(file, text);
    const int read_error = errno;
    std::fclose(file);  // read only: closing cannot lose anything
    if (!read) {
        std::fprintf(err, "linsolve: cannot read %s: %s\n", path.c_str(),
                     std::strerror(read_error));
    }
    return read;
}

// Refuses a system without a unique solution, as the dialogue does, or
// returns true when the solution is to be printed. The refusal goes to err.
bool solution_usable(const std::string& name, const LuSolution& solution, std::FILE* err) {
    if (solution.zero_pivot > 0) {
        std::fprintf(err,
                     "linsolve: %s: the matrix is singular: the system has no unique solution\n",
                     name.c_str());
        return false;
    }
    // The negated test also takes a NaN: the factors overflowed on the way.
    const double condition = 1.0 / solution.rcond;
    if (!(condition < SINGULAR_CONDITION)) {
        if (std::isfinite(condition)) {
            std::fprintf(err,
                         "linsolve: %s: the matrix is singular to working precision (condition "
                         "number %.1e): the system has no unique solution\n",
                         name.c_str(), condition);
        } else {
            std::fprintf(err,
                         "linsolve: %s: the matrix is singular to working precision (its "
                         "condition number overflows): the system has no unique solution\n",
                         name.c_str());
        }
        return false;
    }
    // A well-conditioned system can still have a solution beyond the range
    // of doubles (tiny coefficients, huge right-hand sides).
    for (std::size_t m = 0; m < solution.x.size(); ++m) {
        if (!std::isfinite(solution.x[m])) {
            std::fprintf(err,
                         "linsolve: %s: the solution is too large for double precision (x[%zu] "
                         "overflows): the system cannot be solved\n",
                         name.c_str(), m);
            return false;
        }
    }
    return true;
}

}  // namespace

int linsolve_command(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err) {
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
    const int parsed = cli_parse(app, argc, argv, out, err);
    if (parsed != CLI_CONTINUE) return parsed;
    int digits = DEFAULT_DIGITS;
    if (!digits_text.empty()) cli_parse_int(digits_text, &digits);  // checked above

    const std::string name = input_name(path);
    HugeVector<char> text;
    if (!read_input(path, in, &text, err)) return CLI_FAILED;
    SystemFile system;
    SystemFileError error;
    if (!parse_system_file(std::string_view(text.data(), text.size()), &system, &error)) {
        if (error.line > 0) {
            std::fprintf(err, "linsolve: %s:%d: %s\n", name.c_str(), error.line,
                         error.message.c_str());
        } else {
            std::fprintf(err, "linsolve: %s: %s\n", name.c_str(), error.message.c_str());
        }
        return CLI_FAILED;
    }
    text = HugeVector<char>();  // the numbers are all that is needed from here on

    const LuSolution solution = lu_solve(system.a, system.b, system.n);
    if (!solution_usable(name, solution, err)) return CLI_FAILED;

    for (double value : solution.x) std::fprintf(out, "%.*g\n", digits, value);
    const double condition = 1.0 / solution.rcond;
    if (!quiet) {
        std::fprintf(out, "# residual %.1e\n# condition %.1e\n", solution.residual, condition);
    }
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "linsolve: cannot write the solution: %s\n", std::strerror(errno));
        return CLI_FAILED;
    }
    if (condition > WARNING_CONDITION) {
        std::fprintf(err,
                     "linsolve: %s: warning: the condition number is %.1e, so rounding may have "
                     "changed the solution by about %.1e of its size: the printed digits cannot "
                     "all be trusted\n",
                     name.c_str(), condition, condition * (DBL_EPSILON / 2));
    }
    return CLI_SUCCESS;
}
