#include "steamtable/dialogue.h"

#include <gtest/gtest.h>

#include "tests/support/dialogue_session.h"

namespace {

// Every transcript of the program, run in this process on memory streams one
// after the other: the same output byte for byte as the program gives through
// a pipe, and status 0. No session may see what an earlier one left behind.
TEST(SteampropsDialogue, GivesEveryTranscriptOnMemoryStreams) {
    const auto transcripts = test_support::read_transcripts(KOV_TRANSCRIPTS);
    ASSERT_FALSE(transcripts.empty());
    for (const test_support::Transcript& t : transcripts) {
        SCOPED_TRACE(t.name);
        const test_support::Session session =
            test_support::run_session(steamprops_dialogue, t.input);
        EXPECT_EQ(session.status, 0);
        EXPECT_EQ(session.output, t.expected);
    }
}

}  // namespace
