#pragma once

// IAPWS-IF97 region 4, the saturation line: the saturation-pressure equation
// (Eq. 30) and its exact algebraic inverse, the saturation-temperature
// equation (Eq. 31), both from the implicit quadratic Eq. 29 with the
// coefficients of Table 34. This is the industrial formulation's line; the
// 1992 equations of saturation.h stay the ones the programs print.

namespace kov::steam::if97 {

// Where Eqs. 30 and 31 hold: from 273.15 K (p_s = 611.213 Pa) to the
// critical point.
constexpr double SATURATION_LOWEST_TEMPERATURE = 273.15;  // K
constexpr double CRITICAL_TEMPERATURE = 647.096;          // K
constexpr double CRITICAL_PRESSURE = 22.064;              // MPa

// Saturation pressure in MPa at T (K), Eq. 30, for
// SATURATION_LOWEST_TEMPERATURE <= T <= CRITICAL_TEMPERATURE; NaN for any
// other T (NaN included).
double saturation_pressure(double t);

// Saturation temperature in K at p (MPa), Eq. 31, for
// saturation_pressure(SATURATION_LOWEST_TEMPERATURE) <= p <= CRITICAL_PRESSURE;
// NaN for any other p (NaN included).
double saturation_temperature(double p);

}  // namespace kov::steam::if97
