#include "steam/if97_region5.h"

#include <gtest/gtest.h>

#include "steam/if97_region2.h"
#include "tests/steam/if97_check.h"

namespace if97 = kov::steam::if97;
using if97::testing::TableRow;

// Table 42 of the release (region 5 as revised in 2007), to all nine digits.
TEST(If97Region5, ReproducesVerificationTable) {
    const TableRow kRows[] = {
        {0.5, 1500.0, 0.138455090e1, 0.521976855e4, 0.452749310e4, 0.965408875e1, 0.261609445e1,
         0.917068690e3},
        {30.0, 1500.0, 0.230761299e-1, 0.516723514e4, 0.447495124e4, 0.772970133e1, 0.272724317e1,
         0.928548002e3},
        {30.0, 2000.0, 0.311385219e-1, 0.657122604e4, 0.563707038e4, 0.853640523e1, 0.288569882e1,
         0.106736948e4},
    };
    for (const TableRow& row : kRows) {
        SCOPED_TRACE(::testing::Message() << "p = " << row.p << " MPa, T = " << row.t << " K");
        if97::testing::expect_table_row(if97::region5_properties(row.p, row.t), row);
    }
}

// The release tabulates no cv; these are python3-iapws 1.5.3's figures at the
// Table 42 states (its own code, from the same release), to nine digits.
TEST(If97Region5, IsochoricHeatCapacityMatchesIndependentProgram) {
    const if97::testing::CvCheck kChecks[] = {
        {0.5, 1500.0, 2.153377835}, {30.0, 1500.0, 2.192748294}, {30.0, 2000.0, 2.395894362}};
    for (const auto& check : kChecks) {
        SCOPED_TRACE(::testing::Message() << "p = " << check.p << " MPa, T = " << check.t << " K");
        if97::testing::expect_nine_digits("cv", if97::region5_properties(check.p, check.t).cv,
                                          check.cv);
    }
}

// Regions 2 and 5 meet at 1073.15 K from the lowest pressures to 50 MPa
// within the release's consistency requirements for region boundaries:
// 0.05 % in v, 0.2 kJ/kg in h, 0.2 J/(kg K) in s, 1 % in cp.
TEST(If97Region5, MeetsRegion2At1073K) {
    constexpr double kT = 1073.15;
    for (double p : {0.001, 0.1, 1.0, 5.0, 10.0, 20.0, 30.0, 40.0, 50.0}) {
        SCOPED_TRACE(::testing::Message() << "p = " << p << " MPa");
        const if97::Properties two = if97::region2_properties(p, kT);
        const if97::Properties five = if97::region5_properties(p, kT);
        EXPECT_NEAR(five.v / two.v, 1.0, 0.05e-2);
        EXPECT_NEAR(five.h, two.h, 0.2);
        EXPECT_NEAR(five.s, two.s, 0.2e-3);
        EXPECT_NEAR(five.cp / two.cp, 1.0, 1e-2);
    }
}
