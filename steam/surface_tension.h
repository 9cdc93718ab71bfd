#pragma once

// Surface tension of water against its own vapour by the IAPWS revised
// release of 2014 on the surface tension of ordinary water substance (Eq. 1):
// sigma = B tau^mu (1 + b tau), tau = 1 - T/Tc, B = 235.8e-3 N/m,
// b = -0.625, mu = 1.256, Tc = 647.096 K.
//
// Range: along the saturation line from the triple point (273.16 K) to the
// critical point; this function accepts 273.15 K, the lowest temperature of
// IAPWS-IF97, where the release's extrapolation to supercooled water (sound
// to at least -25 C) applies. sigma falls to zero at the critical point.

#include "transport.h"

namespace kov::steam::transport {

// Surface tension in N/m at T (K), 273.15 K <= T <= 647.096 K; 0 at the
// critical temperature. Refuses NaN, T below 273.15 K and T above 647.096 K
// (above_critical_temperature: there is no liquid surface).
TransportValue surface_tension(double t);

}  // namespace kov::steam::transport
