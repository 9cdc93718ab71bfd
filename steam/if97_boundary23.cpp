#include "steam/if97_boundary23.h"

#include <cmath>

namespace kov::steam::if97 {

namespace {

// Table 1: n1 .. n5 of Eqs. 5 and 6 (index 0 unused).
constexpr double n[6] = {
    0.0,
    0.34805185628969e3,   // n1
    -0.11671859879975e1,  // n2
    0.10192970039326e-2,  // n3
    0.57254459862746e3,   // n4
    0.13918839778870e2,   // n5
};

}  // namespace

double b23_pressure(double t) { return n[1] + n[2] * t + n[3] * t * t; }  // p* = 1 MPa, T* = 1 K

double b23_temperature(double p) { return n[4] + std::sqrt((p - n[5]) / n[3]); }

}  // namespace kov::steam::if97
