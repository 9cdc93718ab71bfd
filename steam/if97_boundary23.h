#pragma once

// IAPWS-IF97's boundary between regions 2 and 3 (the B23 equation): a
// quadratic pressure-temperature relation (Eq. 5) and its inverse (Eq. 6),
// with the coefficients of Table 1. Defined from 623.15 K (16.5292 MPa) to
// 863.15 K (100 MPa).

namespace kov::steam::if97 {

constexpr double B23_LOWEST_TEMPERATURE = 623.15;   // K
constexpr double B23_HIGHEST_TEMPERATURE = 863.15;  // K

// Pressure in MPa on the boundary at T (K), Eq. 5. Unchecked: the caller
// keeps T within the boundary's range.
double b23_pressure(double t);

// Temperature in K on the boundary at p (MPa), Eq. 6. Unchecked: the caller
// keeps p within b23_pressure(623.15 K) .. 100 MPa.
double b23_temperature(double p);

}  // namespace kov::steam::if97
