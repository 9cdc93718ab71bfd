#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "plot/canvas.h"
#include "plot/testing.h"
#include "plot/view.h"
#include "plot_test_support.h"

namespace {

// A refused request of each kind of message that can be provoked without
// ending the process (the fatal kind is in memory_test.cpp), and its words.
struct MessageCase {
    const char* kind;
    void (*provoke)();
    const char* message;
};

const MessageCase kMessageCases[] = {
    {"notice",
     [] {
         plot_test::TestCanvas canvas = plot_test::make_canvas(4, 4);
         kov3D_InitializePrism(0, 0, 1, 1, 1, 1, 1, 7.0, 33.0, 44.0, -1.0, 2.0);  // a flat box
     },
     "kov3D_InitializePrism: Prism must have volume.\n"},
    {"failure", [] { kov2D_InitializeCanvas(-1, 4, nullptr); },
     "kov2D_InitializeCanvas: a canvas of -1 x 4 pixels is refused (at most 65536 rows and "
     "2147483647 bytes).\n"},
};

// What provoke() printed on standard output and on standard error.
struct Printed {
    std::string out;
    std::string err;
};

Printed printed_by(void (*provoke)()) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    provoke();
    Printed p;
    p.out = testing::internal::GetCapturedStdout();
    p.err = testing::internal::GetCapturedStderr();
    return p;
}

class PlotMessages : public plot_test::PlotTest {
   protected:
    void TearDown() override {
        plot_testing::redirect_messages(nullptr);
        PlotTest::TearDown();
    }
};

// Routed to a stream, every kind lands there and nowhere else, also after a
// reset of the component; routed back, each kind is on its standard stream
// again (the notice on standard output, the failure on standard error).
TEST_F(PlotMessages, RedirectTakesEveryKindUntilRoutedBack) {
    for (const MessageCase& c : kMessageCases) {
        SCOPED_TRACE(c.kind);
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* to = open_memstream(&text, &size);
        ASSERT_NE(to, nullptr);
        plot_testing::redirect_messages(to);
        const Printed first = printed_by(c.provoke);
        plot_testing::reset_all();
        const Printed second = printed_by(c.provoke);
        plot_testing::redirect_messages(nullptr);
        std::fclose(to);
        EXPECT_EQ(std::string(text, size), std::string(c.message) + c.message);
        std::free(text);
        EXPECT_EQ(first.out + first.err + second.out + second.err, "");

        const Printed back = printed_by(c.provoke);
        const bool notice = std::string(c.kind) == "notice";
        EXPECT_EQ(back.out, notice ? c.message : "");
        EXPECT_EQ(back.err, notice ? "" : c.message);
    }
}

}  // namespace
