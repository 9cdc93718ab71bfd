#include <gtest/gtest.h>

#include <vector>

#include "evaporator/balance.h"

namespace {

struct Spread {
    std::vector<double> areas;  // A_1..A_n
    double expected;            // (max - min) / mean
};

// Areas whose spread is exact in binary, in orders that put the largest and
// the smallest first, last and between. Entries 0 and n + 1 hold sentinels
// that would change every result if they were read.
TEST(EvapAreaSpread, IsTheRangeOverTheMeanOfAreasOneToN) {
    const Spread kCases[] = {
        {{1534.4}, 0.0},
        {{2.0, 2.0, 2.0}, 0.0},
        {{1.0, 2.0, 3.0}, 1.0},
        {{3.0, 1.0, 2.0}, 1.0},
        {{2.0, 3.0, 1.0}, 1.0},
        {{4.0, 1.0, 1.0, 2.0}, 1.5},
        {{0.5, 0.25}, 0.25 / 0.375},
    };
    for (const Spread& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.areas.size() << " areas, first " << c.areas[0]);
        EvapDesign d;
        d.n_effects = static_cast<int>(c.areas.size());
        d.area[0] = 1e6;
        d.area[d.n_effects + 1] = -1e6;
        for (int i = 1; i <= d.n_effects; ++i) d.area[i] = c.areas[i - 1];
        EXPECT_EQ(evap_area_spread(d), c.expected);
    }
}

}  // namespace
