#include "steam/if97_region1.h"

#include <gtest/gtest.h>

#include "tests/steam/if97_check.h"

namespace if97 = kov::steam::if97;
using if97::testing::TableRow;

// Table 5 of the release: the three states printed for checking a program,
// each property to all nine printed digits.
TEST(If97Region1, ReproducesVerificationTable) {
    const TableRow kRows[] = {
        {3.0, 300.0, 0.100215168e-2, 0.115331273e3, 0.112324818e3, 0.392294792, 0.417301218e1,
         0.150773921e4},
        {80.0, 300.0, 0.971180894e-3, 0.184142828e3, 0.106448356e3, 0.368563852, 0.401008987e1,
         0.163469054e4},
        {3.0, 500.0, 0.120241800e-2, 0.975542239e3, 0.971934985e3, 0.258041912e1, 0.465580682e1,
         0.124071337e4},
    };
    for (const TableRow& row : kRows) {
        SCOPED_TRACE(::testing::Message() << "p = " << row.p << " MPa, T = " << row.t << " K");
        if97::testing::expect_table_row(if97::region1_properties(row.p, row.t), row);
    }
}

// The release tabulates no cv; these are python3-iapws 1.5.3's figures at the
// same states (its own code, written from the same release), to nine digits.
TEST(If97Region1, IsochoricHeatCapacityMatchesIndependentProgram) {
    const if97::testing::CvCheck kChecks[] = {
        {3.0, 300.0, 4.121201604}, {80.0, 300.0, 3.917366062}, {3.0, 500.0, 3.221392229}};
    for (const auto& check : kChecks) {
        SCOPED_TRACE(::testing::Message() << "p = " << check.p << " MPa, T = " << check.t << " K");
        if97::testing::expect_nine_digits("cv", if97::region1_properties(check.p, check.t).cv,
                                          check.cv);
    }
}
