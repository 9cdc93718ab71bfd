// The linsolve program run with arguments, as a child process on files: its
// statuses, what goes to standard output and to standard error; and the
// command in this process on streams of the test's own.

#include "linsolve/command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/linsolve/random_system.h"
#include "tests/support/memory_stream.h"

extern char** environ;

namespace {

struct ChildRun {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

void write_file(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs linsolve with args, input as its standard input, and its standard
// output going to out_path (read back unless it is a device).
ChildRun run(const std::vector<std::string>& args, const std::string& input = "",
             const std::string& out_path = "linsolve.out") {
    write_file("linsolve.in", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "linsolve.in", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "linsolve.err", O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> words = {LINSOLVE_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ChildRun r;
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, LINSOLVE_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << LINSOLVE_PATH;
        return r;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    if (out_path == "linsolve.out") r.out = read_file(out_path);
    r.err = read_file("linsolve.err");
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// The values of x and the two figures that follow them on standard output.
struct Output {
    std::vector<double> x;
    double residual = -1.0;
    double condition = -1.0;
    bool well_formed = false;  // only numbers, then the two comment lines
};

Output read_output(const std::string& out) {
    Output o;
    const std::vector<std::string> all = lines(out);
    if (all.size() < 3) return o;
    for (std::size_t i = 0; i + 2 < all.size(); ++i) {
        double v = 0.0;
        if (!cli_parse_double(all[i], &v)) return o;
        o.x.push_back(v);
    }
    if (std::sscanf(all[all.size() - 2].c_str(), "# residual %lf", &o.residual) != 1) return o;
    if (std::sscanf(all.back().c_str(), "# condition %lf", &o.condition) != 1) return o;
    o.well_formed = true;
    return o;
}

// The Hilbert matrix 1 / (i + j + 1) with b its row sums, so x is all ones.
std::string hilbert_system(int n) {
    std::string text;
    char number[32];
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) {
            const double h = 1.0 / (i + j + 1);
            sum += h;
            std::snprintf(number, sizeof number, "%.17g ", h);
            text += number;
        }
        std::snprintf(number, sizeof number, "%.17g\n", sum);
        text += number;
    }
    return text;
}

const char* const THREE_UNKNOWNS = "2 1 -1 8\n-3 -1 2 -11\n-2 1 2 -3\n";

}  // namespace

TEST(LinsolveCommand, AnswersHelpVersionAndUsageErrorsWithTheirStatuses) {
    write_file("three.txt", THREE_UNKNOWNS);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out_has;  // empty: standard output must be empty
        std::string err_has;  // empty: standard error must be empty
    };
    const Case kCases[] = {
        {{"--help"}, 0, "Usage: linsolve [OPTIONS] FILE", ""},
        {{"-h"}, 0, "--digits N", ""},
        {{"--version"}, 0, std::string("linsolve ") + cli_version() + "\n", ""},
        {{"--bogus", "three.txt"}, 2, "", "--bogus"},
        {{"--digits", "5x", "three.txt"}, 2, "", "'5x' is not a whole number from 1 to 17"},
        {{"--digits", " 5", "three.txt"}, 2, "", "' 5' is not a whole number from 1 to 17"},
        {{"--digits", "0", "three.txt"}, 2, "", "'0' is not a whole number from 1 to 17"},
        {{"--digits", "18", "three.txt"}, 2, "", "'18' is not a whole number from 1 to 17"},
        {{"three.txt", "--digits"}, 2, "", "--digits"},
        {{"--quiet"}, 2, "", "FILE is required"},
        {{"three.txt", "three.txt"}, 2, "", "three.txt"},
        {{"no-such-file.txt"},
         1,
         "",
         "linsolve: cannot open no-such-file.txt: No such file or directory\n"},
        {{"."}, 1, "", "linsolve: cannot read .: Is a directory\n"},
    };
    for (const Case& c : kCases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const ChildRun r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        if (c.out_has.empty()) {
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_NE(r.out.find(c.out_has), std::string::npos) << r.out;
        }
        if (c.err_has.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
        }
        if (c.status == 2) {
            EXPECT_NE(r.err.find("Run with --help"), std::string::npos);
        }
    }
}

TEST(LinsolveCommand, HelpStatesTheFormatTheOutputAndAnExample) {
    const ChildRun r = run({"--help"});
    for (const char* part : {"'-' for standard input", "comma", "'#'", "--quiet", "# residual",
                             "# condition", "Exit status", "Example:"}) {
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    }
}

TEST(LinsolveCommand, SolvesFromAFileOrStandardInput) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string file;   // written to system.txt
        std::string input;  // standard input
    };
    const std::string commented =
        "# 2x + y - z = 8, -3x - y + 2z = -11, -2x + y + 2z = -3\r\n\r\n"
        "2, 1, -1, 8      # first\r\n-3,-1,2,-11\r\n\t-2 , 1 , 2 , -3\r\n";
    const Case kCases[] = {
        {"blank-separated file", {"system.txt"}, THREE_UNKNOWNS, ""},
        {"commas, comments and CRLF", {"system.txt"}, commented, ""},
        {"standard input", {"-"}, "", THREE_UNKNOWNS},
        {"standard input after the options", {"--digits", "17", "--", "-"}, "", commented},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        write_file("system.txt", c.file);
        const ChildRun r = run(c.args, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        const Output o = read_output(r.out);
        ASSERT_TRUE(o.well_formed) << r.out;
        const std::vector<double> expected = {2, 3, -1};
        ASSERT_EQ(o.x.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(o.x[i], expected[i], 1e-14);
        EXPECT_LT(o.residual, 1e-16);
        EXPECT_GE(o.condition, 1.0);
        EXPECT_LT(o.condition, 1e3);
    }
}

TEST(LinsolveCommand, DigitsAndQuietShapeTheOutput) {
    write_file("third.txt", "3 1\n");
    struct Case {
        std::vector<std::string> args;
        std::string out;  // the whole of standard output, or its start when residual follows
        bool figures;     // the residual and condition lines follow
    };
    const Case kCases[] = {
        {{"third.txt"}, "0.33333333333333331\n", true},
        {{"--digits", "3", "third.txt"}, "0.333\n", true},
        {{"--quiet", "third.txt"}, "0.33333333333333331\n", false},
        {{"-q", "--digits", "1", "third.txt"}, "0.3\n", false},
        {{"--digits=17", "-q", "third.txt"}, "0.33333333333333331\n", false},
    };
    for (const Case& c : kCases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const ChildRun r = run(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        if (c.figures) {
            EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
            const std::vector<std::string> all = lines(r.out);
            ASSERT_EQ(all.size(), 3u) << r.out;
            EXPECT_EQ(all[1].rfind("# residual ", 0), 0u) << all[1];
            EXPECT_EQ(all[2].rfind("# condition ", 0), 0u) << all[2];
        } else {
            EXPECT_EQ(r.out, c.out);
        }
    }
}

TEST(LinsolveCommand, NamesTheFileAndLineOfAFault) {
    struct Case {
        std::vector<std::string> args;
        std::string file;   // written to bad.txt
        std::string input;  // standard input
        std::string err;
    };
    const Case kCases[] = {
        {{"bad.txt"},
         "1 2 3 4\n# c\n5 6 7 8\n9 10 11\n",
         "",
         "linsolve: bad.txt:4: 3 numbers in this row, but the first row (line 1) has 4: every "
         "row holds the 3 coefficients and then the right-hand side\n"},
        {{"bad.txt"}, "1 2 3\n4 five 6\n", "", "linsolve: bad.txt:2: 'five' is not a number\n"},
        {{"-"},
         "",
         "1 2 3\n4 5 inf\n",
         "linsolve: standard input:2: 'inf' is not a finite number\n"},
        {{"bad.txt"},
         "1 2 3\n",
         "",
         "linsolve: bad.txt: the file ends after 1 row: the first row (line 1) has 3 numbers, "
         "so the system has 2 unknowns and needs 2 rows\n"},
        {{"bad.txt"},
         "",
         "",
         "linsolve: bad.txt: no numbers: a system is n rows, each of n coefficients and then the "
         "right-hand side\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.err);
        write_file("bad.txt", c.file);
        const ChildRun r = run(c.args, c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(LinsolveCommand, RefusesASystemWithoutAUniqueSolution) {
    struct Case {
        const char* name;
        std::string file;
        std::string err;  // standard error starts with it
    };
    const Case kCases[] = {
        {"exactly singular", "1 2 3\n2 4 6\n",
         "linsolve: system.txt: the matrix is singular: the system has no unique solution\n"},
        {"zero matrix", "0 0 1\n0 0 1\n",
         "linsolve: system.txt: the matrix is singular: the system has no unique solution\n"},
        {"singular to working precision", "0.1 0.3 1\n0.7 2.1 1\n",
         "linsolve: system.txt: the matrix is singular to working precision (condition number "},
        {"a pivot of one rounding unit", "1 1 1\n1 1.0000000000000002 1\n",
         "linsolve: system.txt: the matrix is singular to working precision (condition number "},
        {"norm overflows", "1e308 1e308 1\n1e308 -1e308 1\n",
         "linsolve: system.txt: the matrix is singular to working precision (its condition "
         "number overflows): the system has no unique solution\n"},
        {"solution overflows", "1e-300 0 1e300\n0 1e-300 1\n",
         "linsolve: system.txt: the solution is too large for double precision (x[0] "
         "overflows): the system cannot be solved\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        write_file("system.txt", c.file);
        const ChildRun r = run({"system.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
    }
}

// Hilbert 10 has a condition number near 3.5e13: solved, with the warning.
TEST(LinsolveCommand, WarnsAboveAConditionNumberOf1e10) {
    write_file("hilbert10.txt", hilbert_system(10));
    const ChildRun r = run({"hilbert10.txt"});
    EXPECT_EQ(r.status, 0);
    const Output o = read_output(r.out);
    ASSERT_TRUE(o.well_formed) << r.out;
    ASSERT_EQ(o.x.size(), 10u);
    EXPECT_GT(o.condition, 1e13);
    EXPECT_LT(o.condition, 1e14);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "linsolve: hilbert10.txt: warning: the condition number is %.1e, so rounding "
                  "may have changed the solution by about %.1e of its size: the printed digits "
                  "cannot all be trusted\n",
                  o.condition, o.condition * (DBL_EPSILON / 2));
    EXPECT_EQ(r.err, expected);
    // The error stays within what the condition number allows: the entries
    // and b carry rounding errors of half an ulp each.
    for (double v : o.x) EXPECT_NEAR(v, 1.0, o.condition * DBL_EPSILON);

    // A well-conditioned system says nothing on standard error, and --quiet
    // keeps the warning.
    write_file("hilbert3.txt", hilbert_system(3));
    EXPECT_EQ(run({"hilbert3.txt"}).err, "");
    const ChildRun quiet = run({"--quiet", "hilbert10.txt"});
    EXPECT_EQ(lines(quiet.out).size(), 10u);
    EXPECT_EQ(quiet.err, expected);
}

// 200 unknowns against the solution the system was made from. Partial
// pivoting is backward stable: the backward error stays a small multiple of
// eps (the bound allows n eps); the error in x then stays within the
// condition number times the relative rounding of the data.
TEST(LinsolveCommand, SolvesARandomSystemOf200UnknownsToItsKnownSolution) {
    const random_system::System s = random_system::make(200, 42);
    write_file("random200.txt", random_system::text(s));
    const ChildRun r = run({"random200.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const Output o = read_output(r.out);
    ASSERT_TRUE(o.well_formed);
    ASSERT_EQ(o.x.size(), 200u);

    const double backward = random_system::backward_error(s, o.x);
    EXPECT_LE(backward, 200 * DBL_EPSILON);
    // The printed residual is the same figure evaluated in double precision:
    // it may differ by the rounding of that evaluation, about eps.
    EXPECT_NEAR(o.residual, backward, 2 * DBL_EPSILON);
    EXPECT_GE(o.condition, 1.0);
    EXPECT_LE(random_system::forward_error(s, o.x), o.condition * DBL_EPSILON);
}

TEST(LinsolveCommand, FailsWhenTheSolutionCannotBeWritten) {
    write_file("three.txt", THREE_UNKNOWNS);
    const ChildRun r = run({"three.txt"}, "", "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "linsolve: cannot write the solution: No space left on device\n");
}

// In-process: "-" is read from the input stream the command is given, and
// the solution, the help and every message go to the streams it is given.
TEST(LinsolveCommand, ReadsAndWritesTheStreamsItIsGiven) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;        // all of it
        std::string errBegins;  // the first words on the error stream, "" for nothing
        std::string errHolds;
    };
    const Case kCases[] = {
        {{"--quiet", "--digits", "6", "-"}, THREE_UNKNOWNS, 0, "2\n3\n-1\n", "", ""},
        {{"-"}, "1 2 3\n2 4 6\n", 1, "", "linsolve: standard input: ", "no unique solution"},
        {{"-"}, "1 2\n3\n", 1, "", "linsolve: standard input:2: ", ""},
        {{"--version"}, "", 0, std::string("linsolve ") + cli_version() + "\n", "", ""},
        {{"--digits", "0", "-"}, THREE_UNKNOWNS, 2, "", "linsolve: ", "--digits"},
    };
    for (const Case& c : kCases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        std::string input = c.input;
        std::FILE* in = fmemopen(input.data(), input.size(), "r");
        ASSERT_NE(in, nullptr);
        test_support::MemoryStream out;
        test_support::MemoryStream err;
        std::vector<std::string> words = {"linsolve"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const int status =
            linsolve_command(static_cast<int>(words.size()), argv.data(), in, out.get(), err.get());
        std::fclose(in);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out.text(), c.out);
        const std::string said = err.text();
        if (c.errBegins.empty()) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(said.rfind(c.errBegins, 0), 0u) << said;
            EXPECT_NE(said.find(c.errHolds), std::string::npos) << said;
        }
    }
}
