#include "evaporator/dialogue.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/evaporator/textbook_case.h"
#include "tests/support/dialogue_session.h"

namespace {

// Every transcript of the program, run in this process on memory streams one
// after the other: the same output byte for byte as the program gives through
// a pipe, and status 0. No session may see what an earlier one left behind.
TEST(EvapdesignDialogue, GivesEveryTranscriptOnMemoryStreams) {
    const auto transcripts = test_support::read_transcripts(KOV_TRANSCRIPTS);
    ASSERT_FALSE(transcripts.empty());
    for (const test_support::Transcript& t : transcripts) {
        SCOPED_TRACE(t.name);
        const test_support::Session session =
            test_support::run_session(evapdesign_dialogue, t.input);
        EXPECT_EQ(session.status, 0);
        EXPECT_EQ(session.output, t.expected);
    }
}

}  // namespace

// A case file fed to the dialogue instead of named on the command line:
// standard error says how to pass it, once; what the dialogue prints is what
// it prints without an error stream, byte for byte.
TEST(EvapdesignDialogue, SaysHowToPassACaseFileGivenAsInput) {
    const std::string kHint =
        "evapdesign: the input looks like a case file: name it on the command line to design "
        "from it (evapdesign FILE; see evapdesign --help)\n";
    struct Case {
        std::string input;
        bool hint;
    };
    const Case kCases[] = {
        {"3\n0.1\n100\n0.5\n50000\n26.7\n1.95\n600\n250\n125\nn\ny\n", false},
        {"\n  3 0.1 100\n", false},
        {"n\n1\n", false},  // a letter, but no key = value
        {"", false},
        {textbook_case::TEXT, true},
        {"effects = 3\n", true},
        {"\n\n  feed_rate=50000\n", true},
        {"\xEF\xBB\xBFunits = \"SI\"\n", true},
        {"# a comment first\n3\n", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.input);
        const test_support::Session watched =
            test_support::run_session(evapdesign_dialogue, c.input);
        const test_support::Session plain =
            test_support::run_session(evapdesign_dialogue, c.input, true);
        EXPECT_EQ(watched.status, 0);
        EXPECT_EQ(watched.output, plain.output);
        EXPECT_EQ(watched.errors, c.hint ? kHint : "");
    }
}
