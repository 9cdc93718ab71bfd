#include "steamtable/dialogue.h"

#include <cstdio>

#include "console/console.h"
#include "steam/saturation.h"
#include "steam/units.h"

namespace {

// The input ended at a prompt: close the line the prompt left open and stop.
int end_of_input() {
    std::fputs("\n", stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int steamprops_dialogue() {
    for (;;) {
        console_clear_screen();
        std::fputs("Input: Pressure or Temperature? (P/T)\n", stdout);
        int choice = console_read_key();
        if (choice == CONSOLE_KEY_EOF) return end_of_input();
        bool pressurePath = choice == 'p' || choice == 'P';

        // Always set by the read: a line without a number repeats the prompt.
        double number = 0.0;
        double t = 0.0;  // K, later deg F
        if (pressurePath) {
            if (!console_read_double("\nEnter pressure in psia: ", &number)) return end_of_input();
            t = sat_temperature(number * PA_PER_PSI);
        } else {
            // Every key but 'p' and 'P' takes the temperature path.
            if (!console_read_double("\nEnter temperature in deg F: ", &number)) {
                return end_of_input();
            }
            t = fahrenheit_to_kelvin(number);
        }
        double hLiquid = sat_liquid_enthalpy(t) / JKG_PER_BTULB;  // Btu/lb
        double hVapour = sat_vapor_enthalpy(t) / JKG_PER_BTULB;   // Btu/lb
        t = kelvin_to_fahrenheit(t);

        std::printf("\n");
        if (pressurePath) std::printf("Saturation temperature is  %lf deg F\n", t);
        std::printf("Enthalpy (liquid) is %lf Btu/lb\n", hLiquid);
        std::printf("Enthalpy (vapor) is %lf Btu/lb\n", hVapour);
        std::printf("\nTry again? (Y/N)\n");
        int answer = console_read_key();
        if (answer == CONSOLE_KEY_EOF) return end_of_input();
        if (answer != 'y' && answer != 'Y') return 0;
    }
}
