#pragma once

// IAPWS-IF97 region 1, compressed water: the backward equations T(p, h)
// (Eq. 11, Table 6) and T(p, s) (Eq. 13, Table 8), which give the temperature
// without iterating on the basic equation. Their temperatures agree with the
// basic equation's (region1_properties) within 25 mK over the whole region,
// the release's consistency requirement.
// Region 1 in (p, T): 273.15 K <= T <= 623.15 K, p_s(T) <= p <= 100 MPa.

#include "if97_backward.h"

namespace kov::steam::if97 {

// Temperature in K at p (MPa), h (kJ/kg), Eq. 11: theta = sum n pi^I (eta + 1)^J
// with pi = p / 1 MPa, eta = h / 2500 kJ/kg. Unchecked: the caller keeps
// (p, h) inside region 1 (region1_temperature_ph says whether it is).
double region1_temperature_ph_unchecked(double p, double h);

// Temperature in K at p (MPa), s (kJ/(kg K)), Eq. 13: theta = sum n pi^I
// (sigma + 2)^J with pi = p / 1 MPa, sigma = s / 1 kJ/(kg K). Unchecked.
double region1_temperature_ps_unchecked(double p, double s);

// The temperature at p (MPa), h (kJ/kg) when the state belongs to region 1:
// h between the basic equation's h at 273.15 K and at the region's upper
// edge at p (the saturation temperature below 16.529 MPa, 623.15 K above),
// both edges included; otherwise the edge the state lies beyond.
BackwardT region1_temperature_ph(double p, double h);

// The same for p (MPa), s (kJ/(kg K)) with Eq. 13.
BackwardT region1_temperature_ps(double p, double s);

}  // namespace kov::steam::if97
