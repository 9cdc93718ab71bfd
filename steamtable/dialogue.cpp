#include "steamtable/dialogue.h"

#include <cstdio>

#include "console/console.h"
#include "steam/saturation.h"
#include "steam/units.h"

namespace {

// The table shows states on the saturation curve only. Pressures: the fit's
// lower end (614 Pa) up to the critical pressure. Temperatures: from the
// freezing point, 0.01 K below the triple point where the equations still
// agree with measurement, up to the critical temperature. Outside, the
// equations give no state (or no number at all), so a line says so instead.
constexpr double LOWEST_TEMPERATURE = 32.0;  // deg F
constexpr const char* PRESSURE_RANGE =
    "No saturated state: the table covers pressures above 0.08905 psia up to the critical "
    "pressure, 3200.1127 psia.\n";
constexpr const char* TEMPERATURE_RANGE =
    "No saturated state: the table covers temperatures from 32 deg F up to the critical "
    "temperature, 705.1028 deg F.\n";

// The input ended at a prompt: close the line the prompt left open and stop.
int end_of_input(Console& io) {
    std::fputs("\n", io.out);
    std::fflush(io.out);
    return 0;
}

}  // namespace

int steamprops_dialogue(Console& io) {
    for (;;) {
        console_clear_screen(io);
        std::fputs("Input: Pressure or Temperature? (P/T)\n", io.out);
        int choice = console_read_key(io);
        if (choice == CONSOLE_KEY_EOF) return end_of_input(io);
        bool pressurePath = choice == 'p' || choice == 'P';

        // Always set by the read: a line without a number repeats the prompt.
        double number = 0.0;
        double t = 0.0;                 // K, later deg F
        const char* outside = nullptr;  // why there is no saturation state to show
        if (pressurePath) {
            if (!console_read_double(io, "\nEnter pressure in psia: ", &number)) {
                return end_of_input(io);
            }
            t = sat_temperature(number * PA_PER_PSI);
            // 0 K: outside the fit; above Tc: beyond the critical pressure.
            if (!(t > 0.0 && t <= SAT_CRITICAL_TEMPERATURE)) outside = PRESSURE_RANGE;
        } else {
            // Every key but 'p' and 'P' takes the temperature path.
            if (!console_read_double(io, "\nEnter temperature in deg F: ", &number)) {
                return end_of_input(io);
            }
            t = fahrenheit_to_kelvin(number);
            if (!(number >= LOWEST_TEMPERATURE && t <= SAT_CRITICAL_TEMPERATURE)) {
                outside = TEMPERATURE_RANGE;
            }
        }

        std::fputs("\n", io.out);
        if (outside) {
            std::fputs(outside, io.out);
        } else {
            double hLiquid = sat_liquid_enthalpy(t) / JKG_PER_BTULB;  // Btu/lb
            double hVapour = sat_vapor_enthalpy(t) / JKG_PER_BTULB;   // Btu/lb
            t = kelvin_to_fahrenheit(t);
            if (pressurePath) std::fprintf(io.out, "Saturation temperature is  %lf deg F\n", t);
            std::fprintf(io.out, "Enthalpy (liquid) is %lf Btu/lb\n", hLiquid);
            std::fprintf(io.out, "Enthalpy (vapor) is %lf Btu/lb\n", hVapour);
        }
        std::fputs("\nTry again? (Y/N)\n", io.out);
        int answer = console_read_key(io);
        if (answer == CONSOLE_KEY_EOF) return end_of_input(io);
        if (answer != 'y' && answer != 'Y') return 0;
    }
}
