#include "demo/fontfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FontFileCandidates, WorkingDirectoryFirstThenBesideTheProgramThenShare) {
    const std::vector<std::string> expected{
        "kovMSDOS.fon",
        "/opt/kov/bin/kovMSDOS.fon",
        "/opt/kov/bin/../share/kovtools/kovMSDOS.fon",
    };
    EXPECT_EQ(FontFileCandidates("/opt/kov/bin/surfplot"), expected);
}

TEST(FontFileCandidates, UnknownExecutableLeavesOnlyTheWorkingDirectory) {
    EXPECT_EQ(FontFileCandidates(""), std::vector<std::string>{"kovMSDOS.fon"});
}

TEST(CurrentExecutablePath, NamesThisTestProgram) {
    const std::string path = CurrentExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_NE(path.find("demo_tests"), std::string::npos) << path;
}

}  // namespace
