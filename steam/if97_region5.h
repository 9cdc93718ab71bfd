#pragma once

// IAPWS-IF97 region 5, high-temperature steam: the basic equation (Eq. 32,
// ideal-gas part Eq. 33, residual part Eq. 34, as revised in 2007) for the
// dimensionless Gibbs free energy gamma(pi, tau), pi = p / 1 MPa,
// tau = 1000 K / T, and the properties from it (Table 39).
// Range of validity: 1073.15 K <= T <= 2273.15 K, 0 < p <= 50 MPa. No function
// here checks its arguments: region_pt (if97_regions.h) says whether a state
// belongs to region 5.

#include "if97_gibbs.h"

namespace kov::steam::if97 {

// gamma and its derivatives at p (MPa), T (K) (Eq. 32, Tables 37, 38, 40, 41).
Gibbs region5_gibbs(double p, double t);

// v, rho, u, h, s, cp, cv, w at p (MPa), T (K).
Properties region5_properties(double p, double t);

}  // namespace kov::steam::if97
