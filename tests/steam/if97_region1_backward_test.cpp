#include "steam/if97_region1_backward.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "steam/if97_region1.h"
#include "steam/if97_saturation.h"
#include "tests/steam/if97_check.h"

namespace if97 = kov::steam::if97;
using if97::OffRegion;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The release's consistency between the backward and the basic equation in
// region 1, K.
constexpr double kConsistency = 0.025;

struct Check {
    double p;  // MPa
    double x;  // h in kJ/kg or s in kJ/(kg K)
    double t;  // K, as the release prints it
};

}  // namespace

// Table 7 of the release: T(p, h), each temperature to all nine printed digits.
TEST(If97Region1Backward, ReproducesTemperatureFromEnthalpyTable) {
    const Check kChecks[] = {
        {3.0, 500.0, 0.391798509e3}, {80.0, 500.0, 0.378108626e3}, {80.0, 1500.0, 0.611041229e3}};
    for (const Check& c : kChecks) {
        SCOPED_TRACE(::testing::Message() << "p = " << c.p << " MPa, h = " << c.x << " kJ/kg");
        if97::testing::expect_nine_digits("T", if97::region1_temperature_ph_unchecked(c.p, c.x),
                                          c.t);
        const if97::BackwardT checked = if97::region1_temperature_ph(c.p, c.x);
        EXPECT_EQ(checked.why, OffRegion::inside);
        if97::testing::expect_nine_digits("checked T", checked.t, c.t);
    }
}

// Table 9 of the release: T(p, s).
TEST(If97Region1Backward, ReproducesTemperatureFromEntropyTable) {
    const Check kChecks[] = {
        {3.0, 0.5, 0.307842258e3}, {80.0, 0.5, 0.309979785e3}, {80.0, 3.0, 0.565899909e3}};
    for (const Check& c : kChecks) {
        SCOPED_TRACE(::testing::Message() << "p = " << c.p << " MPa, s = " << c.x << " kJ/(kg K)");
        if97::testing::expect_nine_digits("T", if97::region1_temperature_ps_unchecked(c.p, c.x),
                                          c.t);
        const if97::BackwardT checked = if97::region1_temperature_ps(c.p, c.x);
        EXPECT_EQ(checked.why, OffRegion::inside);
        if97::testing::expect_nine_digits("checked T", checked.t, c.t);
    }
}

// T -> h(p, T), s(p, T) by the basic equation -> T by the backward equations,
// over a grid covering region 1 edge to edge: 273.15 .. 623.15 K, from just
// above the saturation pressure (or 611.213 Pa) to 100 MPa.
TEST(If97Region1Backward, RoundTripsWithinTheReleasesConsistency) {
    constexpr int kTemperatures = 71;
    constexpr int kPressures = 41;
    double worstH = 0.0;
    double worstS = 0.0;
    for (int i = 0; i < kTemperatures; ++i) {
        const double t = 273.15 + (623.15 - 273.15) * i / (kTemperatures - 1);
        const double pLow = if97::saturation_pressure(t) * (1.0 + 1e-9);
        for (int j = 0; j < kPressures; ++j) {
            // Logarithmic steps: the low pressures near saturation matter as much as 100 MPa.
            const double p = j == kPressures - 1
                                 ? 100.0
                                 : pLow * std::pow(100.0 / pLow, double(j) / (kPressures - 1));
            SCOPED_TRACE(::testing::Message() << "p = " << p << " MPa, T = " << t << " K");
            const if97::Properties props = if97::region1_properties(p, t);
            const if97::BackwardT fromH = if97::region1_temperature_ph(p, props.h);
            const if97::BackwardT fromS = if97::region1_temperature_ps(p, props.s);
            ASSERT_EQ(fromH.why, OffRegion::inside);
            ASSERT_EQ(fromS.why, OffRegion::inside);
            worstH = std::fmax(worstH, std::fabs(fromH.t - t));
            worstS = std::fmax(worstS, std::fabs(fromS.t - t));
        }
    }
    EXPECT_LE(worstH, kConsistency);
    EXPECT_LE(worstS, kConsistency);
}

// States outside region 1 come back with the edge they lie beyond and no
// temperature; states on an edge belong to the region.
TEST(If97Region1Backward, RefusesStatesOutsideTheRegion) {
    const double hCold = if97::region1_properties(50.0, 273.15).h;
    const double sCold = if97::region1_properties(50.0, 273.15).s;
    const double tSat = if97::saturation_temperature(3.0);
    const double hBoil = if97::region1_properties(3.0, tSat).h;
    const double sBoil = if97::region1_properties(3.0, tSat).s;
    const double hHot = if97::region1_properties(50.0, 623.15).h;
    const double sHot = if97::region1_properties(50.0, 623.15).s;
    struct Case {
        double p, h, s;
        OffRegion why;
    };
    const Case kCases[] = {
        {50.0, hCold, sCold, OffRegion::inside},
        {3.0, hBoil, sBoil, OffRegion::inside},
        {50.0, hHot, sHot, OffRegion::inside},
        {100.0, 1000.0, 2.5, OffRegion::inside},
        {50.0, hCold - 0.01, sCold - 1e-4, OffRegion::too_cold},
        {3.0, hBoil + 0.01, sBoil + 1e-4, OffRegion::boiling},
        {3.0, 2800.0, 6.2, OffRegion::boiling},
        {50.0, hHot + 0.01, sHot + 1e-4, OffRegion::above_623},
        {0.0006, 0.5, 0.001, OffRegion::pressure_too_low},
        {100.001, 1000.0, 2.5, OffRegion::pressure_too_high},
        {0.0, 100.0, 0.3, OffRegion::pressure_not_positive},
        {-3.0, 100.0, 0.3, OffRegion::pressure_not_positive},
        {kNaN, 500.0, 1.0, OffRegion::not_a_number},
        {3.0, kNaN, kNaN, OffRegion::not_a_number},
        {3.0, kInf, -kInf, OffRegion::not_a_number},
        {kInf, 500.0, 1.0, OffRegion::not_a_number},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "p = " << c.p << " MPa, h = " << c.h
                                          << " kJ/kg, s = " << c.s << " kJ/(kg K)");
        for (const if97::BackwardT found :
             {if97::region1_temperature_ph(c.p, c.h), if97::region1_temperature_ps(c.p, c.s)}) {
            EXPECT_EQ(found.why, c.why);
            EXPECT_EQ(std::isnan(found.t), c.why != OffRegion::inside);
            EXPECT_EQ(std::string(if97::off_region_reason(found.why)).empty(),
                      c.why == OffRegion::inside);
        }
    }
}
