#pragma once

// IAPWS-IF97 region 1, compressed water: the basic equation (Eq. 7) for the
// dimensionless Gibbs free energy gamma(pi, tau), pi = p / 16.53 MPa,
// tau = 1386 K / T, and the properties from it (Table 3).
// Range of validity: 273.15 K <= T <= 623.15 K, p_s(T) <= p <= 100 MPa; the
// equation also gives reasonable values for metastable (superheated) liquid
// close to the saturation line. No function here checks its arguments:
// region_pt (if97_regions.h) says whether a state belongs to region 1.

#include "if97_gibbs.h"

namespace kov::steam::if97 {

// gamma and its derivatives at p (MPa), T (K) (Eq. 7 and Table 4).
Gibbs region1_gibbs(double p, double t);

// v, rho, u, h, s, cp, cv, w at p (MPa), T (K).
Properties region1_properties(double p, double t);

}  // namespace kov::steam::if97
