#include "linsolve/dialogue.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/dialogue_session.h"

namespace {

// Every transcript of the program, run in this process on memory streams one
// after the other: the same output byte for byte as the program gives through
// a pipe, and status 0. No session may see what an earlier one left behind.
TEST(LinsolveDialogue, GivesEveryTranscriptOnMemoryStreams) {
    const auto transcripts = test_support::read_transcripts(KOV_TRANSCRIPTS);
    ASSERT_FALSE(transcripts.empty());
    for (const test_support::Transcript& t : transcripts) {
        SCOPED_TRACE(t.name);
        const test_support::Session session = test_support::run_session(linsolve_dialogue, t.input);
        EXPECT_EQ(session.status, 0);
        EXPECT_EQ(session.output, t.expected);
    }
}

}  // namespace

// A system file fed to the dialogue instead of named on the command line:
// standard error says how to pass it, once; what the dialogue prints is what
// it prints without an error stream, byte for byte.
TEST(LinsolveDialogue, SaysHowToPassASystemFileGivenAsInput) {
    const std::string kHint =
        "linsolve: the input looks like a system file: name it on the command line to solve it "
        "(linsolve FILE, or linsolve - to read it from standard input; see linsolve --help)\n";
    struct Case {
        const char* input;
        bool hint;
    };
    const Case kCases[] = {
        {"3\n2 1 -1 8\n-3 -1 2 -11\n-2 1 2 -3\n", false},
        {"3 2 1 -1 8\n-3 -1 2 -11\n-2 1 2 -3\n", false},  // the count, then the first row
        {"2.5\n1\n4 8\n", false},                         // a refused count
        {"", false},
        {"\n\n# x + y = 3, x - y = 1\n1 1 3\n1 -1 1\n", true},
        {"1, 1, 3\n1, -1, 1\n", true},
        {"\xEF\xBB\xBF# with a byte-order mark\n1 1 3\n1 -1 1\n", true},
        {"0.5 1 3\n1 -1 1\n", true},  // a row that is no count
        {"25 1 26\n1 -1 0\n", true},  // a first coefficient beyond 20 unknowns
        {"# one\n# two\n# three\n1 2\n", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.input);
        const test_support::Session watched = test_support::run_session(linsolve_dialogue, c.input);
        const test_support::Session plain =
            test_support::run_session(linsolve_dialogue, c.input, true);
        EXPECT_EQ(watched.status, 0);
        EXPECT_EQ(watched.output, plain.output);
        EXPECT_EQ(watched.errors, c.hint ? kHint : "");
    }
}
