#include "evaporator/answers.h"

#include "evaporator/balance.h"
#include "steam/units.h"

namespace {

// The pressures the saturation-temperature fit covers: above its lower end,
// 614 Pa, with the printed 0.0891 psia (614.3 Pa) as the bound, and up to the
// critical pressure, compared in Pa after the conversion every pass uses.
constexpr double LOWEST_PRESSURE = 0.0891;        // psia, excluded
constexpr double CRITICAL_PRESSURE = 22064000.0;  // Pa, included

// The count's reason names the largest count in its words.
static_assert(EVAP_TABLE_SIZE - 1 == 19, "the count's reason says 19");

}  // namespace

const char* evap_refuse_count(int count) {
    if (!(count >= 1 && count <= EVAP_TABLE_SIZE - 1)) {
        return "The number of evaporators must be from 1 to 19.";
    }
    return nullptr;
}

const char* evap_refuse_concentration(double value) {
    if (!(value > 0.0 && value < 1.0)) return "A concentration is a fraction between 0 and 1.";
    return nullptr;
}

const char* evap_refuse_product_concentration(double value, double feedConc) {
    if (const char* reason = evap_refuse_concentration(value)) return reason;
    if (!(value > feedConc)) return "The product must be more concentrated than the feed.";
    return nullptr;
}

// The range of evap_within_steam_range in deg F. The triple point, 273.16 K,
// is 32.018 deg F, but 32.018 converts to a hair below it, so the words say
// "above"; 705.1028 converts to exactly the critical 647.096 K. In deg C the
// same holds for 0.01 and 373.946 after celsius_to_fahrenheit.
const char* evap_refuse_feed_temperature(double value, EvapUnits words) {
    if (!evap_within_steam_range(value)) {
        if (words == EvapUnits::si) {
            return "The feed temperature must be above 0.01 and at most 373.946 deg C, where the "
                   "steam properties hold.";
        }
        return "The feed temperature must be above 32.018 and at most 705.1028 deg F, where the "
               "steam properties hold.";
    }
    return nullptr;
}

const char* evap_refuse_positive(double value) {
    if (!(value > 0.0)) return "The value must be more than 0.";
    return nullptr;
}

// 0.0891 psia is 0.6143228487 kPa exactly in decimals; 22064 kPa passes
// after kpa_to_psia.
const char* evap_refuse_pressure(double value, EvapUnits words) {
    if (!(value > LOWEST_PRESSURE && value * PA_PER_PSI <= CRITICAL_PRESSURE)) {
        if (words == EvapUnits::si) {
            return "The pressure must be above 0.6143228487 kPa (0.0891 psia) and at most the "
                   "critical 22064 kPa.";
        }
        return "The pressure must be above 0.0891 psia and at most the critical 22.064 MPa "
               "(about 3200.11 psia).";
    }
    return nullptr;
}

const char* evap_refuse_last_pressure(double value, double steamPressure, EvapUnits words) {
    if (const char* reason = evap_refuse_pressure(value, words)) return reason;
    if (!(value < steamPressure)) return "The pressure must be below the steam pressure.";
    // The temperature fit steps down by up to 0.9 deg F at its range bounds,
    // so a slightly lower pressure can still give no temperature drop.
    if (!(evap_saturation_temperature(value) < evap_saturation_temperature(steamPressure))) {
        return "Too close to the steam pressure: no temperature drop is left.";
    }
    return nullptr;
}
