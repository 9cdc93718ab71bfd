#include "plot/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/plot/plot_test_support.h"

namespace {

using plot_test::read_file;
using plot_test::ScratchFolder;

void write_text(const char* name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

TEST(KovFileAppendText, AppendsTheTextAndOneNewline) {
    ScratchFolder scratch;
    const char* name = "append_test.txt";
    EXPECT_EQ(kovFile_AppendText(name, "ab\ncd"), 0);  // created
    EXPECT_EQ(kovFile_AppendText(name, ""), 0);
    EXPECT_EQ(read_file(name), "ab\ncd\n\n");
}

// Each addition keeps what the file held, its mode and, through a link, the
// link itself; a dangling link gets its file; only the file itself remains.
TEST(KovFileAppendText, KeepsTheEarlierContentModeAndLinks) {
    ScratchFolder scratch;
    write_text("boxes.txt", "first box\n");
    chmod("boxes.txt", 0640);
    EXPECT_EQ(kovFile_AppendText("boxes.txt", "second box"), 0) << kovFile_FailureReason();
    EXPECT_EQ(read_file("boxes.txt"), "first box\nsecond box\n");
    struct stat info {};
    ASSERT_EQ(stat("boxes.txt", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    ASSERT_EQ(symlink("boxes.txt", "link.txt"), 0);
    EXPECT_EQ(kovFile_AppendText("link.txt", "third box"), 0) << kovFile_FailureReason();
    EXPECT_EQ(read_file("boxes.txt"), "first box\nsecond box\nthird box\n");
    ASSERT_EQ(lstat("link.txt", &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));

    ASSERT_EQ(symlink("made.txt", "dangling.txt"), 0);
    EXPECT_EQ(kovFile_AppendText("dangling.txt", "box"), 0) << kovFile_FailureReason();
    EXPECT_EQ(read_file("made.txt"), "box\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++entries;
    EXPECT_EQ(entries, 4);  // boxes, link, dangling, made: no hidden file left
}

struct Unwritable {
    const char* what;
    void (*prepare)();
    const char* name;
    const char* reason;  // kovFile_FailureReason()
};

// A file that cannot take the text: -1, nothing printed, the reason names the
// output file and the system's cause, and an earlier file keeps its content.
TEST(KovFileAppendText, FailureNamesTheOutputFileAndWhy) {
    const Unwritable kCases[] = {
        {"missing folder", [] {}, "no_such_directory/report.txt",
         "cannot write output file no_such_directory/report.txt: No such file or directory"},
        {"a folder", [] { std::filesystem::create_directory("folder.txt"); }, "folder.txt",
         "cannot write output file folder.txt: Is a directory"},
        {"a link to a full device", [] { symlink("/dev/full", "full.txt"); }, "full.txt",
         "cannot write output file full.txt: No space left on device"},
    };
    for (const Unwritable& c : kCases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        c.prepare();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(kovFile_AppendText(c.name, "x"), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_STREQ(kovFile_FailureReason(), c.reason);
    }
}

}  // namespace
