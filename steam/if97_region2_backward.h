#pragma once

// IAPWS-IF97 region 2, steam: the backward equations T(p, h) (Eqs. 22-24,
// Tables 20-22) and T(p, s) (Eqs. 25-27, Tables 25-27) for its three
// subregions, and the boundaries between the subregions: 2a/2b at 4 MPa,
// 2b/2c by the B2bc equation (Eqs. 20 and 21, Table 19) for T(p, h) and by
// the isentrope s = 5.85 kJ/(kg K) for T(p, s). Their temperatures agree with
// the basic equation's (region2_properties) within 10 mK in subregions 2a and
// 2b and within 25 mK in 2c, from the saturation pressure at 273.15 K up. The
// metastable-vapour part of region 2 is not covered.
// Region 2 in (p, T): see if97_region2.h.

#include "if97_backward.h"

namespace kov::steam::if97 {

// The pressure, MPa, between subregion 2a (at and below it) and 2b, 2c.
constexpr double REGION2AB_PRESSURE = 4.0;
// The entropy, kJ/(kg K), between subregion 2b (at and above it) and 2c for
// T(p, s) above REGION2AB_PRESSURE.
constexpr double REGION2BC_ENTROPY = 5.85;
// The pressure, MPa, where the B2bc line meets the saturated-vapour line:
// below it, subregion 2b reaches down to saturation.
constexpr double B2BC_LOWEST_PRESSURE = 6.546699678;

// Pressure in MPa on the 2b/2c boundary at h (kJ/kg), Eq. 20. Defined from
// h = 2778.265 kJ/kg (6.5467 MPa, on the saturated-vapour line) to
// 3516.004 kJ/kg (100 MPa); unchecked.
double b2bc_pressure(double h);

// Enthalpy in kJ/kg on the 2b/2c boundary at p (MPa), Eq. 21, the inverse of
// Eq. 20. Defined from B2BC_LOWEST_PRESSURE to 100 MPa; unchecked.
double b2bc_enthalpy(double p);

// The subregions of region 2 for the backward equations.
enum class Region2Part { a, b, c };

// The subregion of a region-2 state at p (MPa), h (kJ/kg): 2a at
// p <= 4 MPa; above, 2b where h >= b2bc_enthalpy(p) (all of it up to
// B2BC_LOWEST_PRESSURE), otherwise 2c. Unchecked.
Region2Part region2_part_ph(double p, double h);

// The subregion of a region-2 state at p (MPa), s (kJ/(kg K)): 2a at
// p <= 4 MPa; above, 2b where s >= 5.85 kJ/(kg K), otherwise 2c. Unchecked.
Region2Part region2_part_ps(double p, double s);

// Temperature in K at p (MPa), h (kJ/kg) by the subregion's equation:
//   2a, Eq. 22: theta = sum n pi^I (eta - 2.1)^J
//   2b, Eq. 23: theta = sum n (pi - 2)^I (eta - 2.6)^J
//   2c, Eq. 24: theta = sum n (pi + 25)^I (eta - 1.8)^J
// with pi = p / 1 MPa, eta = h / 2000 kJ/kg. Unchecked: the caller keeps
// (p, h) inside region 2 (region2_temperature_ph says whether it is).
double region2_temperature_ph_unchecked(double p, double h);

// Temperature in K at p (MPa), s (kJ/(kg K)) by the subregion's equation:
//   2a, Eq. 25: theta = sum n pi^I (sigma - 2)^J,   sigma = s / 2
//   2b, Eq. 26: theta = sum n pi^I (10 - sigma)^J,  sigma = s / 0.7853
//   2c, Eq. 27: theta = sum n pi^I (2 - sigma)^J,   sigma = s / 2.9251
// (s in kJ/(kg K), 2a's exponents I are multiples of 1/4). Unchecked.
double region2_temperature_ps_unchecked(double p, double s);

// The temperature at p (MPa), h (kJ/kg) when the state belongs to region 2:
// 0 < p <= 100 MPa and h between the basic equation's h at the region's
// lower edge at p (273.15 K below 611.213 Pa, the saturation temperature up
// to 16.529 MPa, the B23 temperature above) and at 1073.15 K, both edges
// included; otherwise the edge the state lies beyond.
BackwardT region2_temperature_ph(double p, double h);

// The same for p (MPa), s (kJ/(kg K)).
BackwardT region2_temperature_ps(double p, double s);

}  // namespace kov::steam::if97
