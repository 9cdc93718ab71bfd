#include "plot/timer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "plot/testing.h"
#include "tests/plot/plot_test_support.h"
#include "tests/support/statistics_box.h"

namespace {

using plot_test::read_file;
using plot_test::ScratchFolder;

constexpr const char* kReportFile = "___output_statistics.txt";
// The demo's title, 57 characters: 12 spaces of its 69-column field stay in front.
constexpr const char* kDemoTitle = "3D Equation Plot -- 12 -- Mandelbrot Set : f(z) = z^2 + c";

class KovTimer : public plot_test::PlotTest {
   protected:
    // Runs kovTimer_PrintStatistics and returns the report as filed (without
    // the extra newline that ends each filed report).
    static std::string print_report() {
        testing::internal::CaptureStdout();
        const int result = kovTimer_PrintStatistics();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, 0);
        std::string filed = read_file(kReportFile);
        EXPECT_EQ(printed, "\n" + filed);  // "\n%s\n" on the console, "%s\n" in the file
        if (!filed.empty()) filed.pop_back();
        return filed;
    }

    ScratchFolder scratch;

    // Starts a timer at tick 5000 of a 100-tick-per-second counter, counts
    // `frames` frames and stops `ticks` later.
    static void time_frames(int frames, double ticks) {
        plot_testing::set_timer_clock(100.0, 5000.0);
        ASSERT_EQ(kovTimer_Start("t", -1), 1);
        for (int i = 0; i < frames; ++i) kovTimer_FrameDone();
        plot_testing::set_timer_clock(100.0, 5000.0 + ticks);
        kovTimer_MarkStop();
    }
};

struct FrameTarget {
    int target;
    int stopsAfter;  // frames counted when the flag first shows; -1: never within 6
};
constexpr FrameTarget kFrameTargets[] = {{1, 0}, {3, 3}, {2, 2}, {-1, -1}, {0, -1}, {-5, -1}};

TEST_F(KovTimer, StopFlagFollowsTheFrameTarget) {
    for (const FrameTarget& c : kFrameTargets) {
        SCOPED_TRACE(c.target);
        plot_testing::reset_timer();
        plot_testing::set_timer_clock(1000.0, 0.0);
        ASSERT_EQ(kovTimer_Start("t", c.target), 1);
        int firstSeen = kovTimer_GetStopFlag() ? 0 : -1;
        for (int frame = 1; frame <= 6 && firstSeen < 0; ++frame) {
            kovTimer_FrameDone();
            EXPECT_EQ(kovTimer_GetFrameCount(), frame);
            if (kovTimer_GetStopFlag()) firstSeen = frame;
        }
        EXPECT_EQ(firstSeen, c.stopsAfter);
    }
}

TEST_F(KovTimer, StartResetsTheFrameCountAndKeepsTheFlagRaised) {
    plot_testing::set_timer_clock(1000.0, 0.0);
    ASSERT_EQ(kovTimer_Start("t", 2), 1);
    kovTimer_FrameDone();
    kovTimer_FrameDone();
    ASSERT_EQ(kovTimer_GetStopFlag(), 1);
    ASSERT_EQ(kovTimer_Start("t", 5), 1);
    EXPECT_EQ(kovTimer_GetFrameCount(), 0);
    EXPECT_EQ(kovTimer_GetStopFlag(), 1);  // flags are never cleared
}

TEST_F(KovTimer, StartFailsWithoutACounter) {
    plot_testing::set_timer_clock(0.0, 0.0);
    double frequency = 42.0;
    EXPECT_EQ(kovTimer_GetFrequency(&frequency), 0);
    EXPECT_EQ(frequency, 42.0);
    EXPECT_EQ(kovTimer_Start("t", 1), 0);
}

TEST_F(KovTimer, SteadyClockMovesForwardAtANanosecondRate) {
    double frequency = 0.0;
    ASSERT_EQ(kovTimer_GetFrequency(&frequency), 1);
    EXPECT_EQ(frequency, 1e9);  // steady_clock counts nanoseconds on this platform
    ASSERT_EQ(kovTimer_Start("t", 1), 1);
    kovTimer_MarkStop();
    EXPECT_GE(kovTimer_Elapsed(), 0.0);
}

TEST_F(KovTimer, FramesPerSecondMeasuresSinceThePreviousCall) {
    plot_testing::set_timer_clock(1000.0, 1000.0);
    ASSERT_EQ(kovTimer_Start("t", -1), 1);
    plot_testing::set_timer_clock(1000.0, 3000.0);
    EXPECT_EQ(kovTimer_FramesPerSecond(4), 2.0);  // 4 frames in 2 s since the start mark
    plot_testing::set_timer_clock(1000.0, 3500.0);
    EXPECT_EQ(kovTimer_FramesPerSecond(1), 2.0);  // 1 frame in 0.5 s since the last call
}

struct TimeText {
    double ticks;  // at 100 ticks per second: hundredths of a second
    const char* text;
};
constexpr TimeText kTimeTexts[] = {
    {0.0, "  0:00:00.00"},
    {100.0, "  0:00:01.00"},
    {360000.0, "  1:00:00.00"},
    {12345678.0, " 34:17:36.78"},  // 34 h, 2057 min -> 17, 123456 s -> 36, 78
};

TEST_F(KovTimer, TimeTextSplitsHundredthsIntoHoursMinutesSeconds) {
    for (const TimeText& c : kTimeTexts) {
        SCOPED_TRACE(c.text);
        plot_testing::reset_timer();
        std::remove(kReportFile);
        time_frames(1, c.ticks);
        const std::string report = print_report();
        ASSERT_EQ(report.size(), 640u);
        // Line 4 starts at 3 x 80; the time text is right-aligned in 14 columns after " |   ".
        EXPECT_EQ(report.substr(240 + 5, 14), std::string("  ") + c.text);
    }
}

TEST_F(KovTimer, ReportForOneFrameInTwoSeconds) {
    plot_testing::set_timer_clock(1000.0, 7000.0);
    ASSERT_EQ(kovTimer_Start(kDemoTitle, 1), 1);
    kovTimer_MarkStart();
    kovTimer_FrameDone();
    plot_testing::set_timer_clock(1000.0, 9000.0);
    kovTimer_MarkStop();
    EXPECT_EQ(kovTimer_Elapsed(), 2000.0);

    const std::string border =
        " *----------------------------------------------------------------------------*\n";
    const std::string expected =
        border +
        " |        Statistics         |                         1 frames               |\n" +
        border +
        " |       0:00:02.00 main-loop time      |              0.50 frames/s (avg)    |\n" +
        " |                                      |           2000.00 ms/frame (avg)    |\n" +
        border + " |               " + kDemoTitle + "    |\n" + border;
    ASSERT_EQ(expected.size(), 640u);
    // Formatting alone gives the same box and neither prints nor files it.
    char box[kovTimer_StatisticsBoxSize];
    testing::internal::CaptureStdout();
    kovTimer_FormatStatistics(box);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(std::string(box), expected);
    EXPECT_FALSE(std::ifstream(kReportFile).good());
    EXPECT_EQ(print_report(), expected);

    // A second report appends 641 more bytes: the box and one newline.
    testing::internal::CaptureStdout();
    EXPECT_EQ(kovTimer_PrintStatistics(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_file(kReportFile), expected + "\n" + expected + "\n");
}

TEST_F(KovTimer, ShortElapsedTimeReportsZeroRates) {
    time_frames(3, 0.5);  // half a hundredth of a second
    const std::string report = print_report();
    ASSERT_EQ(report.size(), 640u);
    EXPECT_NE(report.find("  0:00:00.00 main-loop time      |              0.00 frames/s"),
              std::string::npos);
    EXPECT_NE(report.find("|              0.00 ms/frame"), std::string::npos);
}

TEST_F(KovTimer, ReportWithoutStopMarkShowsZeroTime) {
    // The start-up failure path files a report before any stop mark is taken.
    plot_testing::set_timer_clock(1000.0, 123456.0);
    ASSERT_EQ(kovTimer_Start("t", 1), 1);
    const std::string report = print_report();
    ASSERT_EQ(report.size(), 640u);
    EXPECT_EQ(report.substr(80, 80),
              " |        Statistics         |                         0 frames               |\n");
    EXPECT_EQ(report.substr(240, 80),
              " |       0:00:00.00 main-loop time      |              0.00 frames/s (avg)    |\n");
}

TEST_F(KovTimer, LongTitleIsCutNotOverflowed) {
    const std::string title(2000, 'x');
    time_frames(1, 100.0);
    ASSERT_EQ(kovTimer_Start(title.c_str(), -1), 1);
    const std::string report = print_report();
    EXPECT_LE(report.size(), 1023u);
    EXPECT_EQ(report.substr(0, 240).find('x'), std::string::npos);  // the lines before are whole
}

// The statistics-box check that the whole-program tests use takes a box the
// timer printed and refuses it with any one character changed, in each line.
TEST_F(KovTimer, StatisticsBoxCheckTakesThePrintedBoxOnly) {
    plot_testing::set_timer_clock(100.0, 5000.0);
    ASSERT_EQ(kovTimer_Start(kDemoTitle, 1), 1);
    kovTimer_FrameDone();
    plot_testing::set_timer_clock(100.0, 5123.0);
    kovTimer_MarkStop();
    std::string box(1, '\n');
    box += print_report();
    box += '\n';
    EXPECT_EQ(test_support::statistics_box_fault(box, 1), "");
    EXPECT_NE(test_support::statistics_box_fault(box, 2), "");
    EXPECT_NE(test_support::statistics_box_fault(box.substr(1), 1), "");
    for (std::size_t line = 0; line < 8; ++line) {
        for (std::size_t column : {1u, 20u, 60u, 77u}) {
            std::string changed = box;
            char& c = changed[1 + line * 80 + column];
            c = c == 'x' ? 'y' : 'x';
            EXPECT_NE(test_support::statistics_box_fault(changed, 1), "")
                << "line " << line << " column " << column;
        }
    }
}

}  // namespace
