#include "evaporator/dialogue.h"

#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "evaporator/balance.h"

namespace {

// The design record of the run, filled by the questions and kept until the
// program ends.
EvapDesign design;

// Pressures the steam properties cover with a saturation temperature below the
// critical point, psia (exclusive bounds; the fit itself runs from 614 Pa, and
// above about 3191.1 psia its temperature passes the critical one).
constexpr double LOWEST_PRESSURE = 0.0891;
constexpr double HIGHEST_PRESSURE = 3191.0;

// A check returns nullptr for an acceptable answer, otherwise the one-line
// reason why it is refused.
using Check = const char* (*)(double value);

const char* any_value(double) { return nullptr; }

const char* concentration(double value) {
    if (!(value > 0.0 && value < 1.0)) return "A concentration is a fraction between 0 and 1.";
    return nullptr;
}

const char* product_concentration(double value) {
    if (const char* reason = concentration(value)) return reason;
    if (!(value > design.feed_conc)) return "The product must be more concentrated than the feed.";
    return nullptr;
}

const char* positive(double value) {
    if (!(value > 0.0)) return "The value must be more than 0.";
    return nullptr;
}

const char* steam_pressure(double value) {
    if (!(value > LOWEST_PRESSURE && value < HIGHEST_PRESSURE)) {
        return "The pressure must lie between 0.0891 and 3191 psia.";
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
    if (!ask("Enter feed temperature in deg F: ", any_value, &d.liquid_temp[0])) return 0;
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

// One design pass on a cleared screen. Returns 0 when the balance is singular
// (reported), 1 when the report is complete.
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
    if (!evap_solve_balance(d)) {
        std::fputs("The balance equations are singular: no steam and vapor rates.\r\n", stdout);
        return 0;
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
