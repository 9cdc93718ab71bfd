#pragma once

// IAPWS-IF97 region 2, steam: the basic equation (Eq. 15, ideal-gas part
// Eq. 16, residual part Eq. 17) for the dimensionless Gibbs free energy
// gamma(pi, tau), pi = p / 1 MPa, tau = 540 K / T, and the supplementary
// equation for metastable vapour (Eq. 18), with the properties from each
// (Table 12). Range of validity of Eq. 15:
//   273.15 K <= T <= 623.15 K:   0 < p <= p_s(T)
//   623.15 K <  T <= 863.15 K:   0 < p <= p_B23(T)
//   863.15 K <  T <= 1073.15 K:  0 < p <= 100 MPa.
// Eq. 18 covers supercooled vapour from the saturated-vapour line to the 5 %
// equilibrium-moisture line at pressures up to 10 MPa. No function here checks
// its arguments: region_pt (if97_regions.h) says whether a state is in region 2.

#include "if97_gibbs.h"

namespace kov::steam::if97 {

// gamma and its derivatives at p (MPa), T (K) (Eq. 15, Tables 10, 11, 13, 14).
Gibbs region2_gibbs(double p, double t);

// v, rho, u, h, s, cp, cv, w at p (MPa), T (K) from Eq. 15.
Properties region2_properties(double p, double t);

// gamma and its derivatives of the metastable-vapour equation at p (MPa), T (K)
// (Eq. 18, Tables 10 and 16).
Gibbs region2_metastable_gibbs(double p, double t);

// v, rho, u, h, s, cp, cv, w of supercooled vapour at p (MPa), T (K) from
// Eq. 18; the caller decides the state is metastable vapour (wet by the
// equilibrium, up to 5 % moisture, p <= 10 MPa).
Properties region2_metastable_properties(double p, double t);

}  // namespace kov::steam::if97
