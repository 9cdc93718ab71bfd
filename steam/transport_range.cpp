#include "steam/transport_range.h"

#include <cmath>

namespace kov::steam::transport::detail {

namespace {

constexpr double kLowestTemperature = 273.15;    // K
constexpr double kHighestTemperature = 1173.15;  // K

}  // namespace

Outside check_rho_t(double rho, double t) {
    if (!std::isfinite(rho) || !std::isfinite(t)) return Outside::not_a_number;
    if (rho < 0.0) return Outside::density_negative;
    if (t < kLowestTemperature) return Outside::temperature_too_low;
    if (t > kHighestTemperature) return Outside::temperature_too_high;
    return Outside::inside;
}

TransportValue refused(Outside why, if97::Outside if97_why) {
    TransportValue value;
    value.why = why;
    value.if97_why = if97_why;
    return value;
}

TransportValue density_pt(double p, double t) {
    const if97::StatePT state = if97::properties_pt(p, t);
    if (state.where.why != if97::Outside::inside) {
        return refused(Outside::outside_if97, state.where.why);
    }
    // IF97 reaches 2273.15 K; the transport correlations stop at 1173.15 K.
    if (t > kHighestTemperature) return refused(Outside::temperature_too_high);
    if (!state.available) return refused(Outside::near_critical_density);
    TransportValue value;
    value.value = state.properties.rho;
    return value;
}

}  // namespace kov::steam::transport::detail
