#include "plot/lines.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plot/canvas.h"
#include "plot_test_support.h"

namespace {

using plot_test::make_canvas;
using plot_test::Pixels;
using plot_test::row_span;
using plot_test::sorted;

struct LineCase {
    int x1, y1, x2, y2;
    Pixels expected;
};

std::string describe(const LineCase& l) {
    return (testing::Message() << "(" << l.x1 << ", " << l.y1 << ") - (" << l.x2 << ", " << l.y2
                               << ")")
        .GetString();
}

// 400 lines with endpoints drawn from the given ranges, the same on every run.
std::vector<LineCase> random_lines(unsigned seed, int xLow, int xHigh, int yLow, int yHigh) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> xs(xLow, xHigh);
    std::uniform_int_distribution<int> ys(yLow, yHigh);
    std::vector<LineCase> lines(400);
    for (LineCase& l : lines) {
        l.x1 = xs(random);
        l.y1 = ys(random);
        l.x2 = xs(random);
        l.y2 = ys(random);
    }
    return lines;
}

Pixels concat(Pixels a, const Pixels& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// (0, 0), (1, 1), ... (last, last).
Pixels diagonal(int last) {
    Pixels p;
    for (int i = 0; i <= last; ++i) p.push_back({i, i});
    return p;
}

// (last, 0), (last - 1, 1), ... (0, last).
Pixels antidiagonal(int last) {
    Pixels p;
    for (int i = 0; i <= last; ++i) p.push_back({last - i, i});
    return p;
}

Pixels column_span(int x, int from, int to) {
    Pixels p;
    for (int y = from; y <= to; ++y) p.push_back({x, y});
    return p;
}

// The 16.16 stepping rule worked by hand: the start point is exact, the minor
// coordinate is floored, so a positive fractional step falls one pixel short at
// the far end and a negative one moves on at the first step.
const LineCase kLines[] = {
    {5, 5, 5, 5, {{5, 5}}},
    {-1, 5, -1, 5, {}},
    {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    {3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    {0, 1, 3, 0, {{0, 1}, {1, 0}, {2, 0}, {3, 0}}},
    {0, 0, 3, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},  // step 43690 stays short of 2 after 3
    {0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},  // y-major
    {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},  // a diagonal is y-major
    {1, 0, 0, 3, {{1, 0}, {0, 1}, {0, 2}, {0, 3}}},  // y-major, negative step floors at once
    {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},  // exact negative step
    {7, 2, 2, 2, row_span(2, 2, 7)},
    {4, 9, 4, 6, column_span(4, 6, 9)},
    {-10, 5, 10, 5, row_span(5, 0, 10)},  // clipped at the left edge
    {-10, -1, 10, -3, {}},                // wholly above
    {-5, -5, -1, 100, {}},                // both endpoints left of the canvas
    {11, -3, 11, 30, column_span(11, 0, 11)},
    {-2, 13, 13, -2, antidiagonal(11)},  // x = 11 - y
    // Beyond +-32767 the 16.16 products need more than 32 bits.
    {-40000, 5, 40000, 5, row_span(5, 0, 11)},
    {-40000, -40000, 40000, 40000, diagonal(11)},
    {INT_MIN, 3, INT_MAX, 3, row_span(3, 0, 11)},
    {INT_MIN, INT_MIN, INT_MAX, INT_MAX, diagonal(11)},
    // Step 65535, one short of a diagonal: near x = 0 the line runs at y = x - 32768.
    {INT_MIN, INT_MIN, INT_MAX, INT_MAX - 1, {}},
};

TEST(Kov2DDrawLine, FollowsTheSteppingRule) {
    for (const LineCase& l : kLines) {
        SCOPED_TRACE(describe(l));
        plot_test::TestCanvas c = make_canvas(12, 12);
        kov2D_DrawLine(l.x1, l.y1, l.x2, l.y2);
        EXPECT_EQ(c.painted(), sorted(l.expected));
        EXPECT_TRUE(c.guards_intact());
    }
}

TEST(Kov2DDrawLine, PenSizeOneDrawsThreeByThreeDots) {
    plot_test::TestCanvas c = make_canvas(10, 10);
    kov2D_SetPenSize(1);
    kov2D_DrawLine(0, 5, 2, 5);
    // Dots at x = 0, 1, 2 of row 5 cover x = 0 ... 3 of rows 4 to 6, and the
    // dot at x = 0 wraps its left column to x = 9 one row lower.
    const Pixels expected =
        concat(concat(concat(row_span(4, 0, 3), row_span(5, 0, 3)), row_span(6, 0, 3)),
               {{9, 5}, {9, 6}, {9, 7}});
    EXPECT_EQ(c.painted(), sorted(expected));
}

// A line from 100 pixels left of a canvas to 1000 right of it draws, in every
// column, the row that the stepping rule gives for the whole line.
TEST(Kov2DDrawLine, ClippedLineKeepsTheWholeLinesStepping) {
    constexpr int kWidth = 600;
    constexpr int kHeight = 480;
    plot_test::TestCanvas c = make_canvas(kWidth, kHeight);
    const int x1 = -100, y1 = 7, x2 = kWidth + 1000, y2 = 400;
    kov2D_DrawLine(x1, y1, x2, y2);
    const std::int64_t step = std::int64_t{y2 - y1} * 65536 / (x2 - x1);  // truncated
    Pixels expected;
    for (int x = 0; x < kWidth; ++x) {
        const std::int64_t k = x - x1;
        expected.push_back({x, static_cast<int>((y1 * std::int64_t{65536} + k * step) >> 16)});
    }
    EXPECT_EQ(c.painted(), sorted(expected));
}

// A line that crosses the border, drawn on a small canvas through the clipped
// path, gives the same pixels as the same line moved inside a larger canvas
// (where both endpoints are inside and the fast path runs), cut to the small
// canvas's window. Moving by whole pixels moves every stepped pixel alike.
TEST(Kov2DDrawLine, ClippedPathMatchesFastPath) {
    constexpr int kSmallW = 40, kSmallH = 30, kShift = 60, kLargeW = 160, kLargeH = 150;
    for (const LineCase& l : random_lines(12345, -kShift, kSmallW + 40, -kShift, kSmallH + 40)) {
        const int x1 = l.x1, y1 = l.y1, x2 = l.x2, y2 = l.y2;
        SCOPED_TRACE(describe(l));
        plot_test::TestCanvas large = make_canvas(kLargeW, kLargeH);
        kov2D_DrawLine(x1 + kShift, y1 + kShift, x2 + kShift, y2 + kShift);
        Pixels expected;
        for (auto [x, y] : large.painted()) {
            x -= kShift;
            y -= kShift;
            if (x >= 0 && x < kSmallW && y >= 0 && y < kSmallH) expected.push_back({x, y});
        }
        plot_test::TestCanvas small = make_canvas(kSmallW, kSmallH);
        kov2D_DrawLine(x1, y1, x2, y2);
        ASSERT_EQ(small.painted(), sorted(expected));
    }
}

// Inside the canvas the fast path and the clipped path give the same bytes,
// also with a brush that wraps at the edges: short lines on a small canvas and
// long lines on a larger one.
TEST(Kov2DClippedLine, EqualsFastPathInsideTheCanvas) {
    struct Sweep {
        int width, height;
        unsigned seed;
        int wideBrushEvery;
    };
    constexpr Sweep kSweeps[] = {{50, 40, 777, 3}, {300, 220, 4242, 4}};
    for (const Sweep& sweep : kSweeps) {
        int trial = 0;
        for (const LineCase& l :
             random_lines(sweep.seed, 0, sweep.width - 1, 0, sweep.height - 1)) {
            const int pen = trial++ % sweep.wideBrushEvery == 0 ? 1 : 0;
            SCOPED_TRACE(testing::Message() << sweep.width << "x" << sweep.height << " "
                                            << describe(l) << " pen " << pen);
            plot_test::TestCanvas fast = make_canvas(sweep.width, sweep.height);
            kov2D_SetPenSize(pen);
            kov2D_DrawLine(l.x1, l.y1, l.x2, l.y2);
            plot_test::TestCanvas clipped = make_canvas(sweep.width, sweep.height);
            kov2D_SetPenSize(pen);
            kov2D_ClippedLine(l.x1, l.y1, l.x2, l.y2);
            ASSERT_EQ(fast.bytes, clipped.bytes);
        }
    }
}

// The four fast paths called directly: n + 1 pixels from the start, to the
// right or downward, the minor axis stepped in 16.16 and floored (worked out
// by hand).
TEST(Kov2DFastPaths, DrawTheirPixelsFromTheStart) {
    struct FastCase {
        const char* name;
        void (*draw)();
        Pixels expected;
    };
    const FastCase kCases[] = {
        {"horizontal", [] { kov2D_HorizontalRun(2, 3, 4); }, row_span(3, 2, 6)},
        {"vertical", [] { kov2D_VerticalRun(5, 1, 2); }, {{5, 1}, {5, 2}, {5, 3}}},
        // step = -2 x 65536 / 5: y = 4 + floor(-0.4 k) for k = 0..5
        {"shallow up", [] { kov2D_ShallowLine(1, 4, 5, 5, -2); },
         {{1, 4}, {2, 3}, {3, 3}, {4, 2}, {5, 2}, {6, 2}}},
        // step = 65536 / 3 truncates to 21845: 3 steps make 65535, one short
        // of the next column, so the end pixel stays at x = 0
        {"steep right", [] { kov2D_SteepLine(0, 0, 3, 1, 3); }, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        // step = -65536 / 2: x = 4 + floor(-k / 2) for k = 0..2
        {"steep left", [] { kov2D_SteepLine(4, 2, 2, -1, 2); }, {{3, 3}, {3, 4}, {4, 2}}},
    };
    for (const FastCase& c : kCases) {
        SCOPED_TRACE(c.name);
        plot_test::TestCanvas canvas = make_canvas(10, 8);
        c.draw();
        EXPECT_EQ(canvas.painted(), sorted(c.expected));
    }
}

// A fast path whose pixels leave the buffer (a caller's mistake) writes
// nothing outside it: the pixels that do not fit are skipped.
TEST(Kov2DFastPaths, NeverWriteOutsideTheBuffer) {
    for (int pen : {0, 2}) {
        SCOPED_TRACE(pen);
        plot_test::TestCanvas canvas = make_canvas(6, 5);
        kov2D_SetPenSize(pen);
        kov2D_HorizontalRun(3, 4, 40);   // runs off the last row's end
        kov2D_VerticalRun(1, 2, 30);     // runs below the first row
        kov2D_ShallowLine(0, 0, 50, 50, -49);
        kov2D_SteepLine(5, 0, 50, 49, 50);
        EXPECT_TRUE(canvas.guards_intact());
    }
}

}  // namespace
