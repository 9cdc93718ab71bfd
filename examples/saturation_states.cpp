// saturation_states: a few states of saturated water and steam, from the
// pressure: the saturation temperature and the enthalpies of the liquid and
// the vapour, in the table's units.

#include <kovtools/steam/saturation.h>
#include <kovtools/steam/units.h>

#include <cstdio>

int main() {
    // Pressures in psia; 14.696 psia is one standard atmosphere.
    const double pressures_psia[] = {1.0, 14.696, 100.0, 500.0, 1000.0, 3000.0};

    std::printf("%10s %10s %10s %10s %12s %12s %12s\n", "p psia", "p kPa", "T deg F", "T K",
                "hf kJ/kg", "hg kJ/kg", "hfg kJ/kg");
    for (double psia : pressures_psia) {
        // The library works in SI base units: Pa in, K and J/kg out.
        const double pa = psia * PA_PER_PSI;
        // The temperature at which the vapour-pressure equation gives this
        // pressure, so that the enthalpies below are those of the same state.
        // (sat_temperature is the programs' faster fit, up to about 1.3 K off.)
        const double t = sat_pressure_inverse(pa);
        const double hf = sat_liquid_enthalpy(t);
        const double hg = sat_vapor_enthalpy(t);
        std::printf("%10.3f %10.3f %10.2f %10.3f %12.2f %12.2f %12.2f\n", psia, pa / PA_PER_KPA,
                    kelvin_to_fahrenheit(t), t, hf / JKG_PER_KJKG, hg / JKG_PER_KJKG,
                    (hg - hf) / JKG_PER_KJKG);
    }
    return 0;
}
