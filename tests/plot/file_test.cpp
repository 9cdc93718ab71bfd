#include "plot/file.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/plot/plot_test_support.h"

namespace {

using plot_test::read_file;
using plot_test::ScratchFolder;

TEST(KovFileAppendText, AppendsTheTextAndOneNewline) {
    ScratchFolder scratch;
    const char* name = "append_test.txt";
    std::remove(name);
    EXPECT_EQ(kovFile_AppendText(name, "ab\ncd"), 0);  // created
    EXPECT_EQ(kovFile_AppendText(name, ""), 0);
    EXPECT_EQ(read_file(name), "ab\ncd\n\n");
}

TEST(KovFileAppendText, UnopenableFileIsReportedOnStandardError) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(kovFile_AppendText("no_such_directory/report.txt", "x"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot open input file.\n");
}

}  // namespace
