#include "steam/units.h"

#include <gtest/gtest.h>

TEST(ConsoleUnits, ConstantsKeepAllTheirDigits) {
    EXPECT_EQ(PA_PER_PSI, 6894.757);
    EXPECT_EQ(JKG_PER_BTULB, 2326.0003018656002);
    EXPECT_NE(JKG_PER_BTULB, 2326.0);
}

// Expected bits come from evaluating the fixed order by hand (32 and 212 F,
// 273.15 K: exact steps) or in an independent double-precision script; the
// hex values are chosen where the algebraically equal forms (t - 32) * 5 / 9,
// (t + 459.67) / 1.8, t * 1.8 - 459.67 give different bits.
struct Conversion {
    double in;
    double out;
};

TEST(FahrenheitToKelvin, FollowsTheFixedEvaluationOrder) {
    constexpr Conversion kCases[] = {
        {32.0, 273.15},   // 0 / 1.8 + 273.15
        {212.0, 373.15},  // 180 / 1.8 rounds to exactly 100
        {-40.0, 0x1.d24ccccccccccp+7},
        {60.0, 0x1.20b49f49f49f4p+8},
        {1000.0, 0x1.9576c16c16c16p+9},
    };
    for (const Conversion& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(fahrenheit_to_kelvin(c.in), c.out);
    }
}

TEST(KelvinToFahrenheit, FollowsTheFixedEvaluationOrder) {
    constexpr Conversion kCases[] = {
        {273.15, 32.0},                  // 0 * 1.8 + 32
        {0.0, -0x1.cbab851eb851ep+8},    // -459.66999999999996, what 0 K prints as
        {373.15, 0x1.a800000000000p+7},  // 212
        {647.096, 0x1.608d288ce703cp+9},
    };
    for (const Conversion& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(kelvin_to_fahrenheit(c.in), c.out);
    }
}
