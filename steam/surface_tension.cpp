#include "steam/surface_tension.h"

#include <cmath>

namespace kov::steam::transport {

namespace {

constexpr double kCriticalTemperature = 647.096;  // K
constexpr double kLowestTemperature = 273.15;     // K
constexpr double kB = 235.8e-3;                   // N/m
constexpr double kSmallB = -0.625;
constexpr double kMu = 1.256;

TransportValue refused(Outside why) {
    TransportValue value;
    value.why = why;
    return value;
}

}  // namespace

TransportValue surface_tension(double t) {
    if (!std::isfinite(t)) return refused(Outside::not_a_number);
    if (t < kLowestTemperature) return refused(Outside::temperature_too_low);
    if (t > kCriticalTemperature) return refused(Outside::above_critical_temperature);
    const double tau = 1.0 - t / kCriticalTemperature;
    TransportValue value;
    value.value = kB * std::pow(tau, kMu) * (1.0 + kSmallB * tau);
    return value;
}

}  // namespace kov::steam::transport
