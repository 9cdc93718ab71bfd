#include "evaporator/dialogue.h"

#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "evaporator/balance.h"
#include "steam/units.h"

namespace {

// The design record of the run, filled by the questions and kept until the
// program ends.
EvapDesign design;

// The pressures the saturation-temperature fit covers: above its lower end,
// 614 Pa, with the printed 0.0891 psia (614.3 Pa) as the bound, and up to the
// critical pressure, compared in Pa after the conversion every pass uses.
constexpr double LOWEST_PRESSURE = 0.0891;        // psia, excluded
constexpr double CRITICAL_PRESSURE = 22064000.0;  // Pa, included

// A check returns nullptr for an acceptable answer, otherwise the one-line
// reason why it is refused.
using Check = const char* (*)(double value);

const char* concentration(double value) {
    if (!(value > 0.0 && value < 1.0)) return "A concentration is a fraction between 0 and 1.";
    return nullptr;
}

const char* product_concentration(double value) {
    if (const char* reason = concentration(value)) return reason;
    if (!(value > design.feed_conc)) return "The product must be more concentrated than the feed.";
    return nullptr;
}

// The range of evap_within_steam_range in deg F. The triple point, 273.16 K,
// is 32.018 deg F, but 32.018 converts to a hair below it, so the words say
// "above"; 705.1028 converts to exactly the critical 647.096 K.
const char* feed_temperature(double value) {
    if (!evap_within_steam_range(value)) {
        return "The feed temperature must be above 32.018 and at most 705.1028 deg F, where the "
               "steam properties hold.";
    }
    return nullptr;
}

const char* positive(double value) {
    if (!(value > 0.0)) return "The value must be more than 0.";
    return nullptr;
}

const char* steam_pressure(double value) {
    if (!(value > LOWEST_PRESSURE && value * PA_PER_PSI <= CRITICAL_PRESSURE)) {
        return "The pressure must be above 0.0891 psia and at most the critical 22.064 MPa "
               "(about 3200.11 psia).";
    }
    return nullptr;
}

const char* last_pressure(double value) {
    if (const char* reason = steam_pressure(value)) return reason;
    if (!(value < design.steam_pressure)) return "The pressure must be below the steam pressure.";
    // The temperature fit steps down by up to 0.9 deg F at its range bounds,
    // so a slightly lower pressure can still give no temperature drop.
    if (!(evap_saturation_temperature(value) <
          evap_saturation_temperature(design.steam_pressure))) {
        return "Too close to the steam pressure: no temperature drop is left.";
    }
    return nullptr;
}

// Asks until an answer is a finite number that passes the check. Returns 0
// at the end of input.
int ask(const char* prompt, Check check, double* value) {
    for (;;) {
        if (!console_read_double(prompt, value)) return 0;
        const char* reason = std::isfinite(*value) ? check(*value) : "Please type a finite number.";
        if (!reason) return 1;
        std::printf("%s\n", reason);
    }
}

// The count, from 1 to the tables' capacity. Returns 0 at the end of input.
int ask_count(int* count) {
    for (;;) {
        if (!console_read_int("\nEnter number of evaporators: ", count)) return 0;
        if (*count >= 1 && *count <= EVAP_TABLE_SIZE - 1) return 1;
        std::printf("The number of evaporators must be from 1 to %d.\n", EVAP_TABLE_SIZE - 1);
    }
}

// The design data, once. Returns 0 when the input ended first.
int ask_design() {
    EvapDesign& d = design;
    std::fputs("Solving Problems on Multiple Effect Evaporators - Assuming no BPE\n", stdout);
    if (!ask_count(&d.n_effects)) return 0;
    if (!ask("Enter feed concentration in fraction: ", concentration, &d.feed_conc)) return 0;
    if (!ask("Enter feed temperature in deg F: ", feed_temperature, &d.liquid_temp[0])) return 0;
    if (!ask("Enter product concentration in fraction: ", product_concentration, &d.product_conc)) {
        return 0;
    }
    if (!ask("Enter amount of feed in lb/hr: ", positive, &d.feed_rate)) return 0;
    if (!ask("Enter steam pressure in psia: ", steam_pressure, &d.steam_pressure)) return 0;
    char prompt[64];
    std::snprintf(prompt, sizeof prompt,
                  "Enter pressure (psia) at evaporator no. %d : ", d.n_effects);
    if (!ask(prompt, last_pressure, &d.last_pressure)) return 0;
    for (int i = 1; i <= d.n_effects; ++i) {
        std::snprintf(prompt, sizeof prompt, "Enter OHT Coefficient for evaporator no. %d : ", i);
        if (!ask(prompt, positive, &d.u_coef[i])) return 0;
    }
    return 1;
}

// The line that ends a pass whose temperatures the steam properties do not
// cover: the first such temperature in the order of the report.
void report_outside_steam_range(const EvapDesign& d) {
    for (int i = 0; i <= d.n_effects; ++i) {
        const char* stream = nullptr;
        double t = 0.0;
        if (!evap_within_steam_range(d.vapor_temp[i])) {
            stream = "vapor";
            t = d.vapor_temp[i];
        } else if (!evap_within_steam_range(d.liquid_temp[i])) {
            stream = "liquid";
            t = d.liquid_temp[i];
        }
        if (stream) {
            std::printf(
                "No balance: the temperature of %s[%d], %.1f deg F, lies outside the range of "
                "the steam properties, above 32.018 and up to 705.1028 deg F.\r\n",
                stream, i, t);
            return;
        }
    }
    std::fputs(
        "No balance: the steam properties give no finite enthalpy at these temperatures.\r\n",
        stdout);
}

// A flow, heat rate or area that is not finite is named with its value; one
// that is finite is at or below zero, and the words say what that means.
// A cause follows only where the effect's own balance, in the pass's own
// figures, proves it.
void report_infeasible(const EvapDesign& d, EvapFeasibility at) {
    const int i = at.effect;
    const double F = d.feed_rate;
    const double* H = d.vapor_enthalpy;
    const double* h = d.liquor_enthalpy;
    std::fputs("Not feasible: ", stdout);
    switch (at.fault) {
        case EvapFault::none: break;
        case EvapFault::temperature_order:
            if (i == 1) {
                std::printf("effect 1 would boil at %.1f deg F, not below the steam's %.1f deg F",
                            d.vapor_temp[1], d.vapor_temp[0]);
            } else {
                std::printf(
                    "effect %d would boil at %.1f deg F, not below the %.1f deg F of effect %d, "
                    "whose vapor heats it",
                    i, d.vapor_temp[i], d.vapor_temp[i - 1], i - 1);
            }
            break;
        case EvapFault::steam_rate: {
            const double steam = d.vapor_rate[0];
            if (!std::isfinite(steam)) {
                std::printf("the steam to effect 1 is not a finite amount (vapor[0] = %.1f lb/hr)",
                            steam);
                break;
            }
            std::printf("effect 1 would need no steam (vapor[0] = %.1f lb/hr)", steam);
            // Effect 1: V_0 (H_0 - c_1) = (F - V_1) h_1 + V_1 H_1 - F h_0,
            // with H_0 > c_1 below the critical point.
            const double v = d.vapor_rate[1];
            if (F * h[0] > (F - v) * h[1] + v * H[1]) {
                std::printf(
                    ": the feed, at %.1f deg F, brings in more heat than leaves effect 1 "
                    "with its vapor and liquor",
                    d.liquid_temp[0]);
            }
            break;
        }
        case EvapFault::vapor_rate: {
            const double vapor = d.vapor_rate[i];
            if (!std::isfinite(vapor)) {
                std::printf(
                    "the vapor of effect %d is not a finite amount (vapor[%d] = %.1f lb/hr)", i, i,
                    vapor);
                break;
            }
            std::printf("effect %d would evaporate no water (vapor[%d] = %.1f lb/hr)", i, i, vapor);
            if (i != 1) break;
            // Effect 1: V_1 (H_1 - h_1) = q_1 - F (h_1 - h_0).
            const double heat = evap_heat_rate(d, 1);
            if (heat < F * (h[1] - h[0])) {
                std::printf(
                    ": the %.1f BTU/hr it takes in would not even warm the feed from %.1f "
                    "to %.1f deg F",
                    heat, d.liquid_temp[0], d.liquid_temp[1]);
            }
            break;
        }
        case EvapFault::heat_rate: {
            const double heat = evap_heat_rate(d, i);
            if (!std::isfinite(heat)) {
                std::printf(
                    "the rate of heat transfer at effect %d is not a finite amount "
                    "(%.1f BTU/hr)",
                    i, heat);
            } else {
                std::printf("effect %d would take in no heat (%.1f BTU/hr)", i, heat);
            }
            break;
        }
        case EvapFault::area:
            if (!std::isfinite(d.area[i])) {
                std::printf("the area for effect %d is not a finite amount (%.1f)", i, d.area[i]);
            } else {
                std::printf("effect %d would need no heating surface (area %.1f)", i, d.area[i]);
            }
            break;
    }
    std::fputs(".\r\n", stdout);
}

// One design pass on a cleared screen. Returns 1 when the report is complete
// and the pass feasible; 0 when the run ends with the pass: the steam
// properties do not cover its temperatures, its balance is singular, or it is
// not feasible, each told in one line after what the pass printed.
int report_pass() {
    EvapDesign& d = design;
    const int n = d.n_effects;
    evap_set_temperatures(d);
    console_clear_screen();
    for (int i = 0; i <= n; ++i) {
        std::printf("temperature of vapor[%d] in deg F = %lf \r\n", i, d.vapor_temp[i]);
        std::printf("temperature of liquid[%d] in deg F= %lf \r\n", i, d.liquid_temp[i]);
    }
    std::printf("product in lb/hr = %lf \r\n", d.product_rate);
    switch (evap_solve_balance(d)) {
        case EvapSolve::solved: break;
        case EvapSolve::singular:
            std::fputs("The balance equations are singular: no steam and vapor rates.\r\n", stdout);
            return 0;
        case EvapSolve::outside_steam_range: report_outside_steam_range(d); return 0;
    }
    for (int i = 0; i <= n; ++i) std::printf("vapor[%d]= %lf\r\n", i, d.vapor_rate[i]);
    for (int i = 1; i <= n; ++i) {
        std::printf("Rate of heat transfer at Evaporator %d is %lf BTU/hr\r\n", i,
                    evap_heat_rate(d, i));
    }
    std::printf("Steam economy = %lf\r\n", d.economy);
    for (int i = 1; i <= n; ++i) {
        std::printf("Area for evaporator no. %d = %lf\r\n", i, evap_area(d, i));
    }
    const EvapFeasibility check = evap_check_feasibility(d);
    if (check.fault != EvapFault::none) {
        report_infeasible(d, check);
        return 0;
    }
    return 1;
}

}  // namespace

int evapdesign_dialogue() {
    design = {};
    if (!ask_design()) {
        std::fputs("\n", stdout);  // finish the unanswered prompt's line
        return 0;
    }
    evap_init(design);
    for (;;) {
        if (!report_pass()) return 0;
        if (design.n_effects == 1) {
            console_read_key();  // any key, or the end of input, ends the run
            return 0;
        }
        std::fputs("Are the areas OK ?(y/n)\n", stdout);
        // Only a lower-case n asks for another pass; the end of input stops,
        // so a closed input never loops through passes.
        if (console_read_key() != 'n') return 0;
        evap_equalize_areas(design);
    }
}
