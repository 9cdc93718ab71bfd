#pragma once

// The console units of the dialogue programs (psia, deg F, Btu/lb) against the
// SI base units of the steam library (Pa, K, J/kg). Each conversion keeps its
// fixed evaluation order, so every program converts to the same bits.

// Pa per psi: a pressure in psia times this gives Pa.
constexpr double PA_PER_PSI = 6894.757;

// J/kg per Btu/lb: an enthalpy in J/kg divided by this gives Btu/lb. The exact
// digits matter (not 2326), they are the factor the tables were printed with.
constexpr double JKG_PER_BTULB = 2326.0003018656002;

// deg F to K: (t - 32) / 1.8 + 273.15, the 32 added as -32.0.
constexpr double fahrenheit_to_kelvin(double t) { return (t + (-32.0)) / 1.8 + 273.15; }

// K to deg F: (t - 273.15) * 1.8 + 32, the 273.15 added as -273.15.
constexpr double kelvin_to_fahrenheit(double t) { return (t + (-273.15)) * 1.8 + 32.0; }
