#include "evaporator/balance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "steam/saturation.h"
#include "steam/units.h"
#include "tests/linalg/plain_exchange.h"

namespace {

// The published triple-effect example's plant (feed 50000 lb/hr from 10 to
// 50 % solids at 100 deg F, steam 26.7 psia, last effect 1.95 psia), with n
// effects whose coefficients fall from 600 in steps the caller chooses.
EvapDesign make_design(int n, double u_step = 25.0) {
    EvapDesign d;
    d.n_effects = n;
    d.feed_rate = 50000.0;
    d.feed_conc = 0.1;
    d.product_conc = 0.5;
    d.liquid_temp[0] = 100.0;
    d.steam_pressure = 26.7;
    d.last_pressure = 1.95;
    for (int i = 1; i <= n; ++i) d.u_coef[i] = 600.0 - u_step * (i - 1);
    evap_init(d);
    return d;
}

// One pass as the dialogue runs it: temperatures, balance, areas.
void run_pass(EvapDesign& d) {
    evap_set_temperatures(d);
    ASSERT_TRUE(evap_solve_balance(d));
    for (int i = 1; i <= d.n_effects; ++i) evap_area(d, i);
}

double drop_sum(const EvapDesign& d) {
    double sum = 0.0;
    for (int i = 1; i <= d.n_effects; ++i) sum += d.temp_drop[i];
    return sum;
}

// (largest - smallest) / mean of the n areas.
double area_spread(const EvapDesign& d) {
    const double* first = d.area + 1;
    const double* last = d.area + d.n_effects + 1;
    double mean = 0.0;
    for (const double* a = first; a != last; ++a) mean += *a / d.n_effects;
    return (*std::max_element(first, last) - *std::min_element(first, last)) / mean;
}

// Every effect's enthalpy balance, heat in minus heat out, Btu/hr:
// V_{i-1}(H_{i-1} - c_i) + L_{i-1} h_{i-1} - L_i h_i - V_i H_i with the liquor
// L_i = F - (V_1 + ... + V_i); each must vanish against the heat flowing.
void expect_balances_close(const EvapDesign& d) {
    const int n = d.n_effects;
    const double F = d.feed_rate;
    const double P = d.product_rate;
    const double scale = F * d.vapor_enthalpy[0];  // Btu/hr, the size of the terms
    double liquor_in = F;
    double evaporated = 0.0;
    for (int i = 1; i <= n; ++i) {
        SCOPED_TRACE(testing::Message() << "effect " << i << " of " << n);
        const double liquor_out = liquor_in - d.vapor_rate[i];
        const double residual =
            d.vapor_rate[i - 1] * (d.vapor_enthalpy[i - 1] - d.condensate_enthalpy[i]) +
            liquor_in * d.liquor_enthalpy[i - 1] - liquor_out * d.liquor_enthalpy[i] -
            d.vapor_rate[i] * d.vapor_enthalpy[i];
        EXPECT_LT(std::fabs(residual), 1e-12 * scale);
        evaporated += d.vapor_rate[i];
        liquor_in = liquor_out;
    }
    EXPECT_NEAR(liquor_in, P, 1e-9);  // the last liquor is the product
    EXPECT_NEAR(evaporated, F - P, 1e-9);
    EXPECT_NEAR(d.economy, (F - P) / d.vapor_rate[0], 1e-14 * d.economy);
}

// The plant's end temperatures against the book's steam-table readings (244
// and 125 deg F) within the fit's error, and the latent heat of the steam
// against the tables' 949.5 Btu/lb at 244 deg F (between 952.1 at 240 and
// 945.4 at 250): the unit conversions hold.
TEST(EvapInit, SteamSideMatchesSteamTables) {
    EvapDesign d = make_design(3);
    EXPECT_NEAR(d.steam_temp, 244.0, 0.5);
    EXPECT_NEAR(d.vapor_temp[3], 125.0, 0.5);
    EXPECT_EQ(d.steam_temp, kelvin_to_fahrenheit(sat_temperature(26.7 * PA_PER_PSI)));
    EXPECT_EQ(d.total_drop, d.steam_temp - d.vapor_temp[3]);
    EXPECT_EQ(d.product_rate, 10000.0);
    run_pass(d);
    EXPECT_NEAR(d.vapor_enthalpy[0] - d.condensate_enthalpy[1], 949.5, 0.5);
}

TEST(EvapInit, DropsInverseToTheCoefficients) {
    EvapDesign d = make_design(3);
    d.u_coef[1] = 600.0;
    d.u_coef[2] = 250.0;
    d.u_coef[3] = 125.0;
    evap_init(d);
    // 1/600 : 1/250 : 1/125 = 5 : 12 : 24 of the total.
    EXPECT_NEAR(d.temp_drop[1], d.total_drop * 5.0 / 41.0, 1e-12);
    EXPECT_NEAR(d.temp_drop[2], d.total_drop * 12.0 / 41.0, 1e-12);
    EXPECT_NEAR(d.temp_drop[3], d.total_drop * 24.0 / 41.0, 1e-12);
}

TEST(EvapInit, EqualCoefficientsGiveEqualDrops) {
    for (int n = 1; n < EVAP_TABLE_SIZE; ++n) {
        SCOPED_TRACE(n);
        EvapDesign d = make_design(n, 0.0);
        for (int i = 1; i < n; ++i) EXPECT_EQ(d.temp_drop[i], d.temp_drop[1]);
        // The last drop takes the rounding remainder.
        EXPECT_NEAR(d.temp_drop[n], d.total_drop / n, 1e-12);
        EXPECT_NEAR(drop_sum(d), d.total_drop, 1e-12);
    }
}

TEST(EvapSolveBalance, EveryEffectBalancesForEveryCount) {
    for (int n = 1; n < EVAP_TABLE_SIZE; ++n) {
        SCOPED_TRACE(testing::Message() << "n=" << n);
        EvapDesign d = make_design(n, 300.0 / n);
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(testing::Message() << "pass " << pass);
            run_pass(d);
            expect_balances_close(d);
            evap_equalize_areas(d);
        }
    }
}

// The balance rows written out from the heat balances, inverted by the plain
// exchange steps without any row exchange: the design's inverse and streams
// must be exactly these bits, so its matrices never take an exchange.
TEST(EvapSolveBalance, MatchesPlainInversionOfTheBalanceRows) {
    for (int n = 1; n < EVAP_TABLE_SIZE; ++n) {
        SCOPED_TRACE(n);
        EvapDesign d = make_design(n, 300.0 / n);
        d.product_conc = 0.35;  // x_F / x_P not a power of two: its rounding shows
        evap_init(d);
        run_pass(d);
        const double* H = d.vapor_enthalpy;
        const double* h = d.liquor_enthalpy;
        const double* c = d.condensate_enthalpy;
        const double F = d.feed_rate;
        const double ratio_f = d.feed_conc;
        const double ratio_p = d.product_conc;
        double a[EVAP_TABLE_SIZE][EVAP_TABLE_SIZE] = {};
        double b[EVAP_TABLE_SIZE] = {};
        for (int r = 0; r < n; ++r) {
            // Steam or vapour V_r condensing, liquor L_r in, L_{r+1} and
            // V_{r+1} out; L_i = F - V_1 - ... - V_i, V_n = F - P - the rest.
            const bool last = r == n - 1;
            for (int k = 1; k < r; ++k) a[r][k] = last ? h[r] - H[n] : h[r] - h[r + 1];
            if (r == 0) {
                a[0][0] = c[1] - H[0];
                if (!last) a[0][1] = H[1] - h[1];
            } else if (!last) {
                a[r][r] = c[r + 1] + h[r] - H[r] - h[r + 1];
                a[r][r + 1] = H[r + 1] - h[r + 1];
            } else {
                a[r][r] = c[n] + h[n - 1] - H[n - 1] - H[n];
            }
            b[r] = last ? ((H[n] - h[n]) * ratio_f / ratio_p + (h[n - 1] - H[n])) * F
                        : (h[r] - h[r + 1]) * F;
        }
        plain_exchange_invert(a, n);
        for (int m = 0; m < n; ++m) {
            double v = 0.0;
            for (int j = 0; j < n; ++j) {
                EXPECT_EQ(d.coef[m][j], a[m][j]) << "at " << m << "," << j;
                v = b[j] * a[m][j] + v;
            }
            EXPECT_EQ(d.vapor_rate[m], v) << "V_" << m;
        }
    }
}

// V_0 = F ((H_1 - h_1) x_F / x_P + h_0 - H_1) / (c_1 - H_0), V_1 = F - P and
// the area (H_0 - c_1) V_0 / (dT U_1), from the pass's own enthalpies.
TEST(EvapSolveBalance, OneEffectClosedForm) {
    EvapDesign d = make_design(1);
    run_pass(d);
    const double* H = d.vapor_enthalpy;
    const double* h = d.liquor_enthalpy;
    const double* c = d.condensate_enthalpy;
    const double F = d.feed_rate;
    const double steam =
        F * ((H[1] - h[1]) * d.feed_conc / d.product_conc + h[0] - H[1]) / (c[1] - H[0]);
    EXPECT_NEAR(d.vapor_rate[0], steam, 1e-12 * steam);
    EXPECT_EQ(d.vapor_rate[1], F - d.product_rate);
    EXPECT_EQ(d.economy, (F - d.product_rate) / d.vapor_rate[0]);
    const double area = (H[0] - c[1]) * d.vapor_rate[0] / (d.total_drop * d.u_coef[1]);
    EXPECT_DOUBLE_EQ(d.area[1], area);
    EXPECT_DOUBLE_EQ(evap_heat_rate(d, 1), (H[0] - c[1]) * d.vapor_rate[0]);
    // The liquor boils at its vapour's temperature, and the condensate of the
    // steam leaves at the steam's.
    EXPECT_EQ(d.liquid_temp[1], d.vapor_temp[1]);
    EXPECT_EQ(c[1], sat_liquid_enthalpy(fahrenheit_to_kelvin(d.steam_temp)) / JKG_PER_BTULB);
}

// Equalisation keeps the total drop and the end temperatures, and the areas
// draw together pass by pass.
TEST(EvapEqualizeAreas, PassesBringTheAreasTogether) {
    struct Case {
        int n;
        double u_step;
        double spread_after_five;
    };
    // First passes spread the areas by 40 % (3 effects) to 300 % (19);
    // after five equalisations 3 and 6 effects agree to a few parts in a
    // million (4.4e-7 and 5.5e-6 measured), 19 effects to 2e-3.
    constexpr Case kCases[] = {{3, 175.0, 1e-5}, {6, 80.0, 1e-5}, {19, 25.0, 1e-2}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.n);
        EvapDesign d = make_design(c.n, c.u_step);
        const double t0 = d.vapor_temp[0];
        const double tn = d.vapor_temp[c.n];
        run_pass(d);
        double spread = area_spread(d);
        EXPECT_GT(spread, 0.1);
        for (int pass = 1; pass <= 5; ++pass) {
            SCOPED_TRACE(pass);
            evap_equalize_areas(d);
            EXPECT_NEAR(drop_sum(d), d.total_drop, 1e-12 * d.total_drop);
            run_pass(d);
            EXPECT_EQ(d.vapor_temp[0], t0);
            EXPECT_EQ(d.vapor_temp[c.n], tn);
            EXPECT_EQ(d.liquid_temp[c.n], tn);
            EXPECT_EQ(d.liquid_temp[0], 100.0);
            EXPECT_EQ(d.product_rate, 10000.0);
            const double next = area_spread(d);
            EXPECT_LT(next, spread);
            spread = next;
        }
        EXPECT_LT(spread, c.spread_after_five);
    }
}

// A balance that cannot be solved (the steam at the critical point, where it
// gives up no latent heat) is reported, not solved into infinities.
TEST(EvapSolveBalance, ReportsASingularBalance) {
    EvapDesign d = make_design(1);
    run_pass(d);
    const double steam = d.vapor_rate[0];
    // The deg F value that converts to exactly the critical 647.096 K, where
    // the liquid and vapour enthalpies are equal: c_1 - H_0 = 0.
    double critical = (647.096 - 273.15) * 1.8 + 32.0;
    for (int nudge = 0; nudge < 16 && fahrenheit_to_kelvin(critical) != 647.096; ++nudge) {
        critical = std::nextafter(critical, 1000.0);
    }
    ASSERT_EQ(fahrenheit_to_kelvin(critical), 647.096);
    d.steam_temp = critical;
    evap_set_temperatures(d);
    EXPECT_FALSE(evap_solve_balance(d));
    EXPECT_EQ(d.vapor_rate[0], steam);  // the last streams are left alone
}

}  // namespace
