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

// SI units for the programs that offer them beside the console units. The
// pound and the foot are exact by definition; the Btu is the one the
// enthalpies are converted with (JKG_PER_BTULB), so that a heat rate in kW is
// what the same balance gives in J/kg and kg/s.

// kg per lb: a mass (or mass flow per hour) in lb times this gives kg.
constexpr double KG_PER_LB = 0.45359237;

// m2 per ft2 (0.3048 m squared): an area in ft2 times this gives m2.
constexpr double M2_PER_FT2 = 0.09290304;

// J per Btu, JKG_PER_BTULB x KG_PER_LB = 1055.05599 J, 1.3e-7 above the
// International Table Btu (1055.05585 J).
constexpr double J_PER_BTU = JKG_PER_BTULB * KG_PER_LB;

// W per Btu/hr: a heat rate in Btu/hr times this gives W.
constexpr double W_PER_BTUHR = J_PER_BTU / 3600.0;

// W/(m2 K) per Btu/(hr ft2 deg F), about 5.678264: a heat-transfer
// coefficient in Btu/(hr ft2 deg F) times this gives W/(m2 K).
constexpr double WM2K_PER_BTUHRFT2F = W_PER_BTUHR * 1.8 / M2_PER_FT2;

// deg C to deg F: t x 1.8 + 32.
constexpr double celsius_to_fahrenheit(double t) { return t * 1.8 + 32.0; }

// deg F to deg C: (t - 32) / 1.8, the 32 added as -32.0 as in fahrenheit_to_kelvin.
constexpr double fahrenheit_to_celsius(double t) { return (t + (-32.0)) / 1.8; }

// kPa to psia: p x 1000 / PA_PER_PSI, in this order, so that the critical
// 22064 kPa gives the psia that converts back to 22064000 Pa.
constexpr double kpa_to_psia(double p) { return p * 1000.0 / PA_PER_PSI; }

// psia to kPa: p x PA_PER_PSI / 1000.
constexpr double psia_to_kpa(double p) { return p * PA_PER_PSI / 1000.0; }

// The rest of the units of steamprops' tables: kPa, kJ/kg, kJ/(kg K) and deg C
// in SI, Btu/(lb R) and ft3/lb in US customary units.

// Pa per kPa, and J/kg per kJ/kg (the same for J/(kg K) per kJ/(kg K)).
constexpr double PA_PER_KPA = 1000.0;
constexpr double JKG_PER_KJKG = 1000.0;

// J/(kg K) per Btu/(lb R): JKG_PER_BTULB per 1/1.8 K (a degree Rankine), so
// that entropies convert with the same Btu as the enthalpies.
constexpr double JKGK_PER_BTULBR = JKG_PER_BTULB * 1.8;

// kg/m3 per lb/ft3, from the exact pound and foot (0.3048 m): a density in
// kg/m3 divided by this gives lb/ft3; a specific volume in m3/kg times this
// gives ft3/lb.
constexpr double KGM3_PER_LBFT3 = KG_PER_LB / (0.3048 * 0.3048 * 0.3048);

// deg C to K: t + 273.15.
constexpr double celsius_to_kelvin(double t) { return t + 273.15; }

// K to deg C: t - 273.15.
constexpr double kelvin_to_celsius(double t) { return t - 273.15; }
