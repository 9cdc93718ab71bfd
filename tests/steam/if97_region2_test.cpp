#include "steam/if97_region2.h"

#include <gtest/gtest.h>

#include <cmath>

#include "steam/if97_saturation.h"
#include "tests/steam/if97_check.h"

namespace if97 = kov::steam::if97;
using if97::testing::TableRow;

// Table 15 of the release, to all nine printed digits.
TEST(If97Region2, ReproducesVerificationTable) {
    const TableRow kRows[] = {
        {0.0035, 300.0, 0.394913866e2, 0.254991145e4, 0.241169160e4, 0.852238967e1,
         0.191300162e1, 0.427920172e3},
        {0.0035, 700.0, 0.923015898e2, 0.333568375e4, 0.301262819e4, 0.101749996e2,
         0.208141274e1, 0.644289068e3},
        {30.0, 700.0, 0.542946619e-2, 0.263149474e4, 0.246861076e4, 0.517540298e1,
         0.103505092e2, 0.480386523e3},
    };
    for (const TableRow& row : kRows) {
        SCOPED_TRACE(::testing::Message() << "p = " << row.p << " MPa, T = " << row.t << " K");
        if97::testing::expect_table_row(if97::region2_properties(row.p, row.t), row);
    }
}

// Table 18 of the release (metastable vapour, Eq. 18), to all nine digits.
TEST(If97Region2Metastable, ReproducesVerificationTable) {
    const TableRow kRows[] = {
        {1.0, 450.0, 0.192516540, 0.276881115e4, 0.257629461e4, 0.656660377e1, 0.276349265e1,
         0.498408101e3},
        {1.0, 440.0, 0.186212297, 0.274015123e4, 0.255393894e4, 0.650218759e1, 0.298166443e1,
         0.489363295e3},
        {1.5, 450.0, 0.121685206, 0.272134539e4, 0.253881758e4, 0.629170440e1, 0.362795578e1,
         0.481941819e3},
    };
    for (const TableRow& row : kRows) {
        SCOPED_TRACE(::testing::Message() << "p = " << row.p << " MPa, T = " << row.t << " K");
        if97::testing::expect_table_row(if97::region2_metastable_properties(row.p, row.t), row);
    }
}

// The release tabulates no cv; these are python3-iapws 1.5.3's figures at the
// Table 15 states (its own code, from the same release), to nine digits.
TEST(If97Region2, IsochoricHeatCapacityMatchesIndependentProgram) {
    const if97::testing::CvCheck kChecks[] = {
        {0.0035, 300.0, 1.441326619}, {0.0035, 700.0, 1.619783326}, {30.0, 700.0, 2.975538369}};
    for (const auto& check : kChecks) {
        SCOPED_TRACE(::testing::Message() << "p = " << check.p << " MPa, T = " << check.t << " K");
        if97::testing::expect_nine_digits("cv", if97::region2_properties(check.p, check.t).cv,
                                          check.cv);
    }
}

// Eq. 18 meets Eq. 15 on the saturated-vapour line within the maximum
// inconsistencies the release states for it: 0.014 % in v, 0.043 kJ/kg in h,
// 0.78 % in cp, 0.082 J/(kg K) in s, 0.051 % in w, each as printed plus half
// a unit of its last digit (the largest differences here round to the printed
// figures); checked from 273.15 K to 10 MPa, where Eq. 18 ends.
TEST(If97Region2Metastable, MeetsBasicEquationOnSaturatedVapourLine) {
    for (double t = 273.15; t <= if97::saturation_temperature(10.0); t += 0.25) {
        const double p = if97::saturation_pressure(t);
        SCOPED_TRACE(::testing::Message() << "T = " << t << " K, p = " << p << " MPa");
        const if97::Properties stable = if97::region2_properties(p, t);
        const if97::Properties metastable = if97::region2_metastable_properties(p, t);
        EXPECT_NEAR(metastable.v / stable.v, 1.0, 0.0145e-2);
        EXPECT_NEAR(metastable.h, stable.h, 0.0435);
        EXPECT_NEAR(metastable.cp / stable.cp, 1.0, 0.785e-2);
        EXPECT_NEAR(metastable.s, stable.s, 0.0825e-3);
        EXPECT_NEAR(metastable.w / stable.w, 1.0, 0.0515e-2);
    }
}
