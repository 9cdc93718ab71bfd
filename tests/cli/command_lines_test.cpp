// What every program's command line shares, checked on the four programs run
// as children: help and version that cannot be written, and unknown options
// named with the nearest known one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/child_run.h"

namespace {

using test_support::ChildRun;

// Runs program with args, standard input from /dev/null, standard output to
// outPath (read back unless it is a device) and standard error to a file.
ChildRun run(const std::string& program, const std::vector<std::string>& args,
             const std::string& outPath = "child.out") {
    return test_support::run_child(program, args, "/dev/null", outPath, "child.err");
}

struct Program {
    const char* name;
    const char* path;
};

const Program kPrograms[] = {
    {"surfplot", KOV_SURFPLOT},
    {"steamprops", KOV_STEAMPROPS},
    {"evapdesign", KOV_EVAPDESIGN},
    {"linsolve", KOV_LINSOLVE},
};

}  // namespace

// A full disk or a closed output loses the help: status 1 and the reason,
// never a status 0 for text nobody got.
TEST(CommandLines, HelpAndVersionThatCannotBeWrittenEndWithStatusOne) {
    for (const Program& p : kPrograms) {
        for (const char* flag : {"--help", "-h", "--version"}) {
            SCOPED_TRACE(std::string(p.name) + " " + flag);
            const ChildRun r = run(p.path, {flag}, "/dev/full");
            EXPECT_EQ(r.status, 1);
            const std::string what = std::string(flag) == "--version" ? "version" : "help";
            EXPECT_EQ(r.err, std::string(p.name) + ": cannot write the " + what +
                                 ": No space left on device\n");
            const ChildRun written = run(p.path, {flag});
            EXPECT_EQ(written.status, 0);
            EXPECT_NE(written.out, "");
            EXPECT_EQ(written.err, "");
        }
    }
}

// A mistyped option is named first, with the option meant, whatever follows
// it; nothing goes to standard output.
TEST(CommandLines, UnknownOptionsNameThemselvesAndTheNearestOption) {
    std::ofstream("ok.txt") << "1 1 3\n1 -1 1\n";
    struct Case {
        const char* program;
        std::vector<std::string> args;
        const char* says;
    };
    const Case kCases[] = {
        {KOV_SURFPLOT,
         {"--sise", "800x600"},
         "surfplot: --sise: no such option (did you mean --size?)"},
        {KOV_SURFPLOT,
         {"--function", "x", "--grd", "3x3"},
         "surfplot: --grd: no such option (did you mean --grid?)"},
        {KOV_LINSOLVE,
         {"-d", "6", "ok.txt"},
         "linsolve: -d: no such option (did you mean --digits?)"},
        {KOV_LINSOLVE,
         {"ok.txt", "--quite"},
         "linsolve: --quite: no such option (did you mean --quiet?)"},
        {KOV_STEAMPROPS,
         {"--temprature", "100"},
         "steamprops: --temprature: no such option (did you mean --temperature?)"},
        {KOV_STEAMPROPS,
         {"-p", "100", "--CSV"},
         "steamprops: --CSV: no such option (did you mean --csv?)"},
        {KOV_EVAPDESIGN,
         {"--tolerence", "1e-5", "ok.case"},
         "evapdesign: --tolerence: no such option (did you mean --tolerance?)"},
        {KOV_EVAPDESIGN, {"--colour", "ok.case"}, "evapdesign: --colour: no such option"},
    };
    for (const Case& c : kCases) {
        std::string line = c.program;
        for (const std::string& a : c.args) line += " " + a;
        SCOPED_TRACE(line);
        const ChildRun r = run(c.program, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string(c.says) + "\nRun with --help for more information.\n");
    }
}
