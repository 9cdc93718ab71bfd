#include "cli/cli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"

namespace {

// Runs fn with a memory stream and returns what it wrote there.
template <typename Fn>
std::string written(Fn fn) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    fn(out);
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

// A command line with one number option, parsed with streams of its own;
// returns the status and leaves what went to them in out and err.
struct Parsed {
    int status = 0;
    double value = -1.0;
    std::string out;
    std::string err;
};

Parsed parse(std::vector<std::string> args) {
    CLI::App app{"Test program."};
    cli_setup(app, "tool", "tool --value 2");
    Parsed p;
    app.add_option("--value", p.value, "A value")->check(cli_finite());
    std::vector<char*> argv;
    std::string name = "tool";
    argv.push_back(name.data());
    for (std::string& a : args) argv.push_back(a.data());
    test_support::MemoryStream out;
    test_support::MemoryStream err;
    p.status = cli_parse(app, static_cast<int>(argv.size()), argv.data(), out.get(), err.get());
    p.out = out.text();
    p.err = err.text();
    return p;
}

}  // namespace

TEST(CliParse, EndsWithTheConventionalStatuses) {
    struct Case {
        std::vector<std::string> args;
        int status;
        bool printsOut;
        bool printsErr;
    };
    const Case kCases[] = {
        {{}, CLI_CONTINUE, false, false},
        {{"--value", "2.5"}, CLI_CONTINUE, false, false},
        {{"--help"}, CLI_SUCCESS, true, false},
        {{"-h"}, CLI_SUCCESS, true, false},
        {{"--version"}, CLI_SUCCESS, true, false},
        {{"--unknown"}, CLI_USAGE, false, true},
        {{"extra"}, CLI_USAGE, false, true},
        {{"--value"}, CLI_USAGE, false, true},
        {{"--value", "2.5x"}, CLI_USAGE, false, true},
        {{"--value", "1,5"}, CLI_USAGE, false, true},
        {{"--value", "nan"}, CLI_USAGE, false, true},
        {{"--value", "inf"}, CLI_USAGE, false, true},
        {{""}, CLI_USAGE, false, true},
        {{"--value", ""}, CLI_USAGE, false, true},
        {{"--value", "2", "", "-a"}, CLI_USAGE, false, true},
        {{"", "--help"}, CLI_USAGE, false, true},
    };
    for (const Case& c : kCases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(!p.out.empty(), c.printsOut) << p.out;
        EXPECT_EQ(!p.err.empty(), c.printsErr) << p.err;
    }
    EXPECT_EQ(parse({"--value", "2.5"}).value, 2.5);
    EXPECT_EQ(parse({"--version"}).out, std::string("tool ") + cli_version() + "\n");
    const Parsed help = parse({"--help"});
    EXPECT_NE(help.out.find("--value"), std::string::npos);
    EXPECT_NE(help.out.find("Example:\n  tool --value 2"), std::string::npos);
    EXPECT_NE(parse({"--bogus"}).err.find("--help"), std::string::npos);
    EXPECT_EQ(parse({"--value", "2", ""}).err,
              "tool: argument 3 is empty\nRun with --help for more information.\n");
    EXPECT_EQ(parse({"--value", ""}).err,
              "tool: --value: the value is empty\nRun with --help for more information.\n");
    EXPECT_EQ(parse({"--help", ""}).err,
              "tool: argument 2 is empty\nRun with --help for more information.\n");
}

// The options of a program with long and short names and a group, as the
// programs declare them.
struct Program {
    CLI::App app{"Test program."};
    std::string size;
    std::string file;
    int digits = 0;
    bool quiet = false;
    std::vector<std::string> pressures;
    std::string range;

    Program() {
        cli_setup(app, "tool", "tool --size 2x2 FILE");
        app.add_option("FILE", file, "A file");
        app.add_option("--size", size, "A size");
        app.add_option("--digits", digits, "Digits");
        app.add_flag("-q,--quiet", quiet, "Quiet");
        CLI::Option_group* lookups = app.add_option_group("Lookups", "One of these");
        lookups->require_option(0, 1);
        lookups->add_option("-p,--pressure", pressures, "Pressures");
        lookups->add_option("--pressure-range", range, "A range");
    }
};

// An unknown option is named first, whatever else the command line holds,
// with the nearest known option when one is near.
TEST(CliParse, NamesAnUnknownOptionAndTheNearestKnownOne) {
    struct Case {
        std::vector<std::string> args;
        const char* says;  // the first line on err
    };
    const Case kCases[] = {
        {{"--sise", "800x600"}, "tool: --sise: no such option (did you mean --size?)"},
        {{"--siez", "800x600"}, "tool: --siez: no such option (did you mean --size?)"},
        {{"--Size=800x600"}, "tool: --Size: no such option (did you mean --size?)"},
        {{"-d", "6", "ok.txt"}, "tool: -d: no such option (did you mean --digits?)"},
        {{"ok.txt", "--digts", "6"}, "tool: --digts: no such option (did you mean --digits?)"},
        {{"--qiuet", "ok.txt"}, "tool: --qiuet: no such option (did you mean --quiet?)"},
        {{"--presure", "1", "ok.txt"},
         "tool: --presure: no such option (did you mean --pressure?)"},
        {{"--pressure-rnge", "1:2:1"},
         "tool: --pressure-rnge: no such option (did you mean --pressure-range?)"},
        {{"--pres", "1"}, "tool: --pres: no such option"},  // begins two, near none
        {{"-x", "ok.txt"}, "tool: -x: no such option"},
        {{"--colour", "red", "ok.txt"}, "tool: --colour: no such option"},
        {{"ok.txt", "--size", "2x2", "-z"}, "tool: -z: no such option"},
        {{"ok.txt", "other.txt"}, "tool: The following argument was not expected: other.txt"},
        {{"-", "-5"}, "tool: The following argument was not expected: -5"},
    };
    for (const Case& c : kCases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        Program program;
        std::vector<std::string> words = {"tool"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        test_support::MemoryStream out;
        test_support::MemoryStream err;
        EXPECT_EQ(cli_parse(program.app, static_cast<int>(argv.size()), argv.data(), out.get(),
                            err.get()),
                  CLI_USAGE);
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(err.text(), std::string(c.says) + "\nRun with --help for more information.\n");
    }
}

// An option group is a list of its own under its name and description,
// without the option library's notes on it.
TEST(CliParse, HelpShowsAnOptionGroupAsAListOfItsOwn) {
    Program program;
    std::string name = "tool";
    std::string option = "--help";
    char* argv[] = {name.data(), option.data(), nullptr};
    test_support::MemoryStream out;
    test_support::MemoryStream err;
    EXPECT_EQ(cli_parse(program.app, 2, argv, out.get(), err.get()), CLI_SUCCESS);
    const std::string help = out.text();
    EXPECT_NE(help.find("\nLookups (one of these):\n  -p,--pressure TEXT ..."), std::string::npos)
        << help;
    EXPECT_EQ(help.find("--pressure-range"), help.rfind("--pressure-range")) << help;
    EXPECT_EQ(help.find("Option Group"), std::string::npos) << help;
    EXPECT_EQ(help.find("At most"), std::string::npos) << help;
    EXPECT_EQ(help.find("-h,--help"), help.rfind("-h,--help")) << help;
    EXPECT_EQ(err.text(), "");
}

// Help and version that cannot be written end with status 1 and say so.
TEST(CliParse, HelpOrVersionThatCannotBeWrittenFails) {
    for (const char* flag : {"--help", "--version"}) {
        SCOPED_TRACE(flag);
        Program program;
        std::string name = "tool";
        std::string option = flag;
        char* argv[] = {name.data(), option.data(), nullptr};
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        test_support::MemoryStream err;
        EXPECT_EQ(cli_parse(program.app, 2, argv, full, err.get()), CLI_FAILED);
        std::fclose(full);
        const std::string what = std::string(flag) == "--help" ? "help" : "version";
        EXPECT_EQ(err.text(), "tool: cannot write the " + what + ": No space left on device\n");
    }
}

TEST(CliParseNumbers, TakeTheWholeTextOrNothing) {
    struct DoubleCase {
        const char* text;
        bool ok;
        double value;
    };
    const DoubleCase kDoubles[] = {
        {"1", true, 1.0},  {"-2.5e3", true, -2500.0}, {"+4", true, 4.0}, {"0.1", true, 0.1},
        {"", false, 0},    {" 1", false, 0},          {"1 ", false, 0},  {"1.5x", false, 0},
        {"1,5", false, 0}, {"nan", false, 0},         {"inf", false, 0}, {"1e999", false, 0},
        {"+", false, 0},   {"--1", false, 0},         {"+-5", false, 0}, {"++5", false, 0},
    };
    for (const DoubleCase& c : kDoubles) {
        SCOPED_TRACE(c.text);
        double value = -7.0;
        EXPECT_EQ(cli_parse_double(c.text, &value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -7.0);
    }
    struct IntCase {
        const char* text;
        bool ok;
        int value;
    };
    const IntCase kInts[] = {{"12", true, 12},         {"-3", true, -3},  {"+7", true, 7},
                             {"2.5", false, 0},        {"1e2", false, 0}, {"", false, 0},
                             {"9999999999", false, 0}, {"12a", false, 0},
                             {"+-5", false, 0}};
    for (const IntCase& c : kInts) {
        SCOPED_TRACE(c.text);
        int value = -7;
        EXPECT_EQ(cli_parse_int(c.text, &value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -7);
    }
}

TEST(CliTables, PrintAlignedAndAsCsv) {
    CliTable table;
    table.header = {"p", "T, deg F", "note"};
    table.rows = {{"14.696", "211.95", "one atmosphere"}, {"100", "327.8", "a, \"quoted\" cell"}};
    EXPECT_EQ(written([&](std::FILE* out) { cli_print_table(out, table); }),
              "     p  T, deg F              note\n"
              "------  --------  ----------------\n"
              "14.696    211.95    one atmosphere\n"
              "   100     327.8  a, \"quoted\" cell\n");
    EXPECT_EQ(written([&](std::FILE* out) { cli_print_csv(out, table); }),
              "p,\"T, deg F\",note\n"
              "14.696,211.95,one atmosphere\n"
              "100,327.8,\"a, \"\"quoted\"\" cell\"\n");
    EXPECT_EQ(cli_format("%.3f", 2.0), "2.000");
    EXPECT_EQ(cli_format("%lf", 1e300).size(), 301u + 7u);
}
