#pragma once

// Saturation properties of ordinary water substance on the vapour-liquid
// coexistence curve (IAPWS revised supplementary release, 1992, ITS-90), and
// an empirical fit of the saturation temperature from the pressure.
// Stateless functions in SI base units: K, Pa, kg/m3, m3/kg, J/kg, J/(kg K).
// No function checks its argument; outside the triple point .. critical point
// the results are whatever the math library gives (infinities, NaNs).

// Vapour pressure at T (K), in Pa.
double sat_pressure(double t);
// Density of the saturated liquid at T (K), in kg/m3.
double sat_liquid_density(double t);
// Density of the saturated vapour at T (K), in kg/m3.
double sat_vapor_density(double t);
// Specific volumes, m3/kg: exactly 1 / the matching density.
double sat_liquid_volume(double t);
double sat_vapor_volume(double t);
// The auxiliary quantity alpha at T (K), in J/kg.
double sat_alpha(double t);
// The auxiliary quantity phi at T (K), in J/(kg K).
double sat_phi(double t);
// dp/dT along the saturation curve, Pa/K. p is the vapour pressure at T as
// the caller computed it with sat_pressure; it is not recomputed here.
double sat_pressure_slope(double p, double t);
// Enthalpies of the saturated liquid and vapour at T (K), in J/kg.
double sat_liquid_enthalpy(double t);
double sat_vapor_enthalpy(double t);
// Entropies of the saturated liquid and vapour at T (K), in J/(kg K).
double sat_liquid_entropy(double t);
double sat_vapor_entropy(double t);

// The end points of the saturation curve, where the correlations above hold.
constexpr double SAT_TRIPLE_TEMPERATURE = 273.16;     // K
constexpr double SAT_CRITICAL_TEMPERATURE = 647.096;  // K
constexpr double SAT_CRITICAL_PRESSURE = 22064000.0;  // Pa

// Where sat_temperature stops taking the fit: above this pressure (3096.12
// psia) the latent heat at the fit's temperature would depart from the one at
// the vapour-pressure equation's by more than 1 %, and the fit passes the
// critical temperature from about 3191.12 psia on.
constexpr double SAT_FIT_HIGHEST_PRESSURE = 21347000.0;  // Pa

// Saturation temperature in K for a pressure p in Pa, from a piecewise cubic
// fit over 614 Pa < p <= 22070000 Pa; 0.0 for any other p (NaN included).
// Not the inverse of sat_pressure: the two disagree by up to about 1.3 K.
// Above SAT_FIT_HIGHEST_PRESSURE up to the critical pressure the result is
// sat_pressure_inverse(p) instead, so it stays on the saturation curve and
// the latent heat near the critical point is the equations' own; above the
// critical pressure the fit's value, above the critical temperature, stands.
double sat_temperature(double p);

// The temperature in K at which sat_pressure gives p (Pa): the vapour-pressure
// equation solved by bisection down to adjacent doubles, the nearer of the two
// taken. Defined from sat_pressure(SAT_TRIPLE_TEMPERATURE) to
// SAT_CRITICAL_PRESSURE; NaN for any other p.
double sat_pressure_inverse(double p);
