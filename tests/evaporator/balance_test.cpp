#include "evaporator/balance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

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

// The published example itself: three effects with U = 600, 250, 125.
EvapDesign book_example() {
    EvapDesign d = make_design(3);
    d.u_coef[2] = 250.0;
    d.u_coef[3] = 125.0;
    evap_init(d);
    return d;
}

// One pass as the dialogue runs it: temperatures, balance, areas.
void run_pass(EvapDesign& d) {
    evap_set_temperatures(d);
    ASSERT_EQ(evap_solve_balance(d), EvapSolve::solved);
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
    // million, 19 effects to a few parts in a thousand.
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
    EXPECT_EQ(evap_solve_balance(d), EvapSolve::singular);
    EXPECT_EQ(d.vapor_rate[0], steam);  // the last streams are left alone
}

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// The ends of the saturation line as typed in deg F: 32.018 is the triple
// point's exact value but converts a hair below 273.16 K, which the feed
// refusal's "above 32.018" states; 705.1028 converts to the critical 647.096 K.
TEST(EvapWithinSteamRange, HoldsFromTheTripleToTheCriticalPoint) {
    struct Case {
        double t;  // deg F
        bool within;
    };
    const Case kCases[] = {
        {100.0, true},
        {kelvin_to_fahrenheit(273.16), true},
        {32.0181, true},
        {32.018, false},
        {31.0, false},
        {-459.67, false},
        {-2081.1, false},
        {705.1028, true},
        {kelvin_to_fahrenheit(647.096), true},
        {705.1029, false},
        {705.2, false},
        {INF, false},
        {-INF, false},
        {NOT_A_NUMBER, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(evap_within_steam_range(c.t), c.within);
    }
}

// Every pressure the dialogue takes, from just above 0.0891 psia up to the
// critical 22.064 MPa (p * PA_PER_PSI <= 22064000), gives a saturation
// temperature where the steam properties hold.
TEST(EvapSaturationTemperature, StaysInTheSteamRangeUpToTheCriticalPressure) {
    double top = 22064000.0 / PA_PER_PSI;  // the largest accepted pressure, psia
    while (top * PA_PER_PSI > 22064000.0) top = std::nextafter(top, 0.0);
    ASSERT_GT(std::nextafter(top, INF) * PA_PER_PSI, 22064000.0);
    const double bottom = std::nextafter(0.0891, INF);
    constexpr int STEPS = 20000;
    for (int k = 0; k <= STEPS; ++k) {
        // Evenly spread in log p over the whole range, and evenly in p from
        // 3100 psia to the top.
        const double p = k == STEPS ? top : bottom * std::pow(top / bottom, double(k) / STEPS);
        const double near_top = top - (top - 3100.0) * k / STEPS;
        for (double pressure : {p, near_top}) {
            const double t = evap_saturation_temperature(pressure);
            if (!evap_within_steam_range(t)) {
                ADD_FAILURE() << pressure << " psia gives " << t << " deg F";
                return;
            }
        }
    }
}

// A design whose temperatures leave the saturation line is turned back
// before the balance is filled: the system, the streams and the economy keep
// the marks put into them.
TEST(EvapSolveBalance, TemperaturesOutsideTheSteamRangeNeverReachTheSolver) {
    struct Case {
        const char* what;
        void (*spoil)(EvapDesign& d);  // before the temperatures are set
    };
    const Case kCases[] = {
        {"feed below absolute zero", [](EvapDesign& d) { d.liquid_temp[0] = -460.0; }},
        // 273.15 K: the formulas still give finite enthalpies there.
        {"feed at 32 deg F, below the triple point",
         [](EvapDesign& d) { d.liquid_temp[0] = 32.0; }},
        {"feed above the critical point", [](EvapDesign& d) { d.liquid_temp[0] = 705.2; }},
        {"feed NaN", [](EvapDesign& d) { d.liquid_temp[0] = NOT_A_NUMBER; }},
        {"effect 2 at -2081 deg F",
         [](EvapDesign& d) { d.temp_drop[3] = -2081.1 - d.vapor_temp[3]; }},
        {"effect 1 above the critical point", [](EvapDesign& d) { d.temp_drop[2] = 600.0; }},
        {"steam above the critical point", [](EvapDesign& d) { d.steam_temp = 800.0; }},
        {"a drop NaN", [](EvapDesign& d) { d.temp_drop[2] = NOT_A_NUMBER; }},
        {"a drop infinite", [](EvapDesign& d) { d.temp_drop[3] = INF; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EvapDesign d = book_example();
        c.spoil(d);
        evap_set_temperatures(d);
        for (int r = 0; r < EVAP_TABLE_SIZE; ++r) {
            for (int k = 0; k < EVAP_TABLE_SIZE; ++k) d.coef[r][k] = 7.0;
            d.vapor_rate[r] = 13.0;
        }
        d.economy = 17.0;
        const EvapDesign before = d;
        EXPECT_EQ(evap_solve_balance(d), EvapSolve::outside_steam_range);
        EXPECT_EQ(std::memcmp(d.coef, before.coef, sizeof d.coef), 0);
        EXPECT_EQ(std::memcmp(d.vapor_rate, before.vapor_rate, sizeof d.vapor_rate), 0);
        EXPECT_EQ(d.economy, 17.0);
    }
}

// Designs that turn infeasible, each with the first effect at fault and what
// is wrong there: from the inputs, from drops set by hand, and from a solved
// pass of the published example spoilt by hand, which pins the order of the
// checks: effect by effect, and within one the drop, the steam (effect 1),
// the heat rate, the area, then the effect's own vapour.
TEST(EvapCheckFeasibility, NamesTheFirstEffectAtFault) {
    struct Case {
        const char* what;
        EvapDesign (*make)();  // a solved pass with its areas
        int effect;
        EvapFault fault;
    };
    const Case kCases[] = {
        {"the published example",
         [] {
             EvapDesign d = book_example();
             run_pass(d);
             return d;
         },
         0, EvapFault::none},
        // The liquor flashing down effects 2 and 3 gives more vapour than
        // the 2381 lb/hr to evaporate, so effect 1 gets too little steam to
        // bring the cold feed to the boil.
        {"product of 10.5 %",
         [] {
             EvapDesign d = book_example();
             d.product_conc = 0.105;
             evap_init(d);
             run_pass(d);
             return d;
         },
         1, EvapFault::vapor_rate},
        // The feed's flash alone evaporates more than the product allows.
        {"one effect, feed at 400 deg F, product of 10.5 %",
         [] {
             EvapDesign d = make_design(1);
             d.liquid_temp[0] = 400.0;
             d.product_conc = 0.105;
             evap_init(d);
             run_pass(d);
             return d;
         },
         1, EvapFault::steam_rate},
        {"three effects, feed at 700 deg F",
         [] {
             EvapDesign d = book_example();
             d.liquid_temp[0] = 700.0;
             run_pass(d);
             return d;
         },
         1, EvapFault::steam_rate},
        {"one effect, a feed too large for doubles",
         [] {
             EvapDesign d = make_design(1);
             d.feed_rate = 1e306;
             evap_init(d);
             run_pass(d);
             return d;
         },
         1, EvapFault::steam_rate},
        {"effect 1 above the steam",
         [] {
             EvapDesign d = book_example();
             d.temp_drop[2] = 60.0;
             run_pass(d);
             return d;
         },
         1, EvapFault::temperature_order},
        {"effects 1 and 2 at one temperature",
         [] {
             EvapDesign d = book_example();
             d.temp_drop[2] = 0.0;
             run_pass(d);
             return d;
         },
         2, EvapFault::temperature_order},
        {"effect 2 above effect 1",
         [] {
             EvapDesign d = book_example();
             d.temp_drop[2] = -10.0;
             run_pass(d);
             return d;
         },
         2, EvapFault::temperature_order},
        {"effects 2 and 3 at one temperature",
         [] {
             EvapDesign d = book_example();
             d.temp_drop[3] = 0.0;
             run_pass(d);
             return d;
         },
         3, EvapFault::temperature_order},
        {"steam infinite",
         [] {
             EvapDesign d = book_example();
             run_pass(d);
             d.vapor_rate[0] = INF;
             return d;
         },
         1, EvapFault::steam_rate},
        {"effect 2 gives off no heat",
         [] {
             EvapDesign d = book_example();
             run_pass(d);
             d.condensate_enthalpy[2] = d.vapor_enthalpy[1];
             return d;
         },
         2, EvapFault::heat_rate},
        {"area 2 infinite",
         [] {
             EvapDesign d = book_example();
             run_pass(d);
             d.area[2] = INF;
             return d;
         },
         2, EvapFault::area},
        {"area 3 zero",
         [] {
             EvapDesign d = book_example();
             run_pass(d);
             d.area[3] = 0.0;
             return d;
         },
         3, EvapFault::area},
        {"vapour 2 NaN, which heats effect 3",
         [] {
             EvapDesign d = book_example();
             run_pass(d);
             d.vapor_rate[2] = NOT_A_NUMBER;
             return d;
         },
         2, EvapFault::vapor_rate},
        {"last vapour -0",
         [] {
             EvapDesign d = book_example();
             run_pass(d);
             d.vapor_rate[3] = -0.0;
             return d;
         },
         3, EvapFault::vapor_rate},
        {"area 1 NaN before vapour 1 negative",
         [] {
             EvapDesign d = book_example();
             run_pass(d);
             d.area[1] = NOT_A_NUMBER;
             d.vapor_rate[1] = -1.0;
             return d;
         },
         1, EvapFault::area},
        {"vapour 1 negative before area 3 NaN",
         [] {
             EvapDesign d = book_example();
             run_pass(d);
             d.vapor_rate[1] = -1.0;
             d.area[3] = NOT_A_NUMBER;
             return d;
         },
         1, EvapFault::vapor_rate},
        {"effect 3 out of order before area 3 negative",
         [] {
             EvapDesign d = book_example();
             d.temp_drop[3] = -1.0;
             run_pass(d);
             return d;
         },
         3, EvapFault::temperature_order},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const EvapDesign d = c.make();
        const EvapFeasibility found = evap_check_feasibility(d);
        EXPECT_EQ(found.effect, c.effect);
        EXPECT_EQ(found.fault, c.fault);
    }
}

// The published example with a product of 10.5 %: its first pass, checked
// value by value, is what the dialogue reports as not feasible.
TEST(EvapCheckFeasibility, BarelyConcentratedProductStopsAtPassOne) {
    EvapDesign d = book_example();
    d.product_conc = 0.105;
    evap_init(d);
    run_pass(d);
    EXPECT_GT(d.vapor_rate[0], 0.0);
    EXPECT_LT(d.vapor_rate[1], 0.0);
    EXPECT_LT(d.area[2], 0.0);
    // Effect 1 takes in less heat than warming the feed to its boiling point
    // needs, F (h_1 - h_0).
    EXPECT_LT(evap_heat_rate(d, 1), d.feed_rate * (d.liquor_enthalpy[1] - d.liquor_enthalpy[0]));
}

// Every flow, heat rate and area finite and above zero, and the temperatures
// falling from the steam to the last effect: the plain statement the check
// stands for.
bool effect_usable(const EvapDesign& d, int i) {
    const auto usable = [](double v) { return std::isfinite(v) && v > 0.0; };
    return d.vapor_temp[i - 1] > d.vapor_temp[i] && usable(d.vapor_rate[i - 1]) &&
           usable(evap_heat_rate(d, i)) && usable(d.area[i]) && usable(d.vapor_rate[i]);
}

bool fault_present(const EvapDesign& d, EvapFeasibility at) {
    const auto usable = [](double v) { return std::isfinite(v) && v > 0.0; };
    const int i = at.effect;
    switch (at.fault) {
        case EvapFault::none: return false;
        case EvapFault::temperature_order: return !(d.vapor_temp[i - 1] > d.vapor_temp[i]);
        case EvapFault::steam_rate: return i == 1 && !usable(d.vapor_rate[0]);
        case EvapFault::vapor_rate: return !usable(d.vapor_rate[i]);
        case EvapFault::heat_rate: return !usable(evap_heat_rate(d, i));
        case EvapFault::area: return !usable(d.area[i]);
    }
    return false;
}

// Random realistic plants, 2 to 19 effects, run as the dialogue runs them:
// up to 50 passes, stopping at the first that is not feasible. Every pass
// reaches the solver with temperatures on the saturation line and finite
// enthalpies and is never singular; it either holds every flow, heat rate and
// area finite and above zero with the temperatures in order, or it is
// reported at an effect where a fault is present and before which every
// effect is sound.
TEST(EvapCheckFeasibility, RandomDesignsStayFeasibleOrStopAtTheirFirstFault) {
    std::mt19937 random(20240607u);
    // From the generator's raw 32-bit output, the same on every platform.
    const auto uniform = [&random](double lo, double hi) {
        return lo + (hi - lo) * (double(random()) / 4294967296.0);
    };
    constexpr int DESIGNS = 150;
    constexpr int PASSES = 50;
    int stopped = 0;    // designs that ended at an infeasible pass
    int completed = 0;  // designs feasible in all their passes
    for (int k = 0; k < DESIGNS; ++k) {
        EvapDesign d;
        d.n_effects = 2 + int(random() % 18);
        d.feed_conc = uniform(0.02, 0.3);
        d.product_conc = uniform(1.05 * d.feed_conc, 0.7);
        d.liquid_temp[0] = uniform(40.0, 300.0);
        d.feed_rate = uniform(1000.0, 100000.0);
        d.steam_pressure = uniform(10.0, 200.0);
        d.last_pressure = uniform(0.5, std::min(15.0, 0.5 * d.steam_pressure));
        for (int i = 1; i <= d.n_effects; ++i) d.u_coef[i] = uniform(100.0, 1000.0);
        evap_init(d);
        const int n = d.n_effects;
        bool feasible = true;
        for (int pass = 0; pass < PASSES && feasible; ++pass) {
            SCOPED_TRACE(testing::Message() << "design " << k << " (n=" << n << ") pass " << pass);
            evap_set_temperatures(d);
            ASSERT_EQ(evap_solve_balance(d), EvapSolve::solved);
            for (int i = 0; i <= n; ++i) {
                ASSERT_TRUE(std::isfinite(d.vapor_enthalpy[i]));
                ASSERT_TRUE(std::isfinite(d.liquor_enthalpy[i]));
                if (i >= 1) {
                    ASSERT_TRUE(std::isfinite(d.condensate_enthalpy[i]));
                }
            }
            for (int i = 1; i <= n; ++i) evap_area(d, i);
            const EvapFeasibility found = evap_check_feasibility(d);
            if (found.fault == EvapFault::none) {
                for (int i = 1; i <= n; ++i) ASSERT_TRUE(effect_usable(d, i)) << "effect " << i;
                evap_equalize_areas(d);
                continue;
            }
            ASSERT_GE(found.effect, 1);
            ASSERT_LE(found.effect, n);
            EXPECT_TRUE(fault_present(d, found));
            for (int i = 1; i < found.effect; ++i) EXPECT_TRUE(effect_usable(d, i)) << i;
            feasible = false;
        }
        (feasible ? completed : stopped) += 1;
    }
    // Both ways out occur, so neither branch above goes untried.
    EXPECT_GT(stopped, 0);
    EXPECT_GT(completed, 0);
}

}  // namespace
