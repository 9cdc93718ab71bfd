#pragma once

// IAPWS-IF97 region 3, near the critical point: the basic equation (Eq. 28)
// for the dimensionless Helmholtz free energy phi(delta, tau) = f/(RT),
// delta = rho / 322 kg/m3, tau = 647.096 K / T, and the properties from it
// at density and temperature (Table 31).
// Range of validity: 623.15 K <= T <= T_B23(p), p_B23(T) <= p <= 100 MPa,
// with reasonable values for metastable states close to the saturation line.
// The functions take (rho, T), not (p, T): no function here checks its
// arguments or finds the density of a given pressure.

#include "if97_gibbs.h"

namespace kov::steam::if97 {

// phi and its partial derivatives phi_delta, phi_deltadelta, phi_tau,
// phi_tautau, phi_deltatau.
struct Helmholtz {
    double f = 0.0;
    double f_d = 0.0;
    double f_dd = 0.0;
    double f_t = 0.0;
    double f_tt = 0.0;
    double f_dt = 0.0;
};

// phi and its derivatives at rho (kg/m3), T (K) (Eq. 28, Tables 30 and 32).
Helmholtz region3_helmholtz(double rho, double t);

// Pressure in MPa at rho (kg/m3), T (K).
double region3_pressure(double rho, double t);

// v, rho, u, h, s, cp, cv, w at rho (kg/m3), T (K).
Properties region3_properties(double rho, double t);

}  // namespace kov::steam::if97
