#pragma once

// The rules the design data of evapdesign keep, for the dialogue and the
// command line alike. Each check takes the value in the design's units (deg F,
// psia, lb/hr) and returns nullptr when it is acceptable, otherwise the
// one-line reason it is refused. A check that compares with an earlier answer
// takes that answer as an argument. The values are finite: whoever reads them
// refuses infinities and NaN first.

// The unit system a reason is worded in. The rule is the same in both; only
// the bounds a reason names are given in the reader's units.
enum class EvapUnits {
    us,  // deg F, psia, lb/hr (the dialogue's)
    si,  // deg C, kPa, kg/h
};

// The number of effects: 1 to EVAP_TABLE_SIZE - 1.
const char* evap_refuse_count(int count);

// A concentration: a mass fraction strictly between 0 and 1.
const char* evap_refuse_concentration(double value);

// The product's concentration: a concentration above the feed's.
const char* evap_refuse_product_concentration(double value, double feedConc);

// The feed temperature, deg F: where the steam properties hold
// (evap_within_steam_range).
const char* evap_refuse_feed_temperature(double value, EvapUnits words = EvapUnits::us);

// An amount or a coefficient: above 0.
const char* evap_refuse_positive(double value);

// A pressure, psia: above the saturation fit's lower end, 0.0891 psia, and at
// most the critical 22.064 MPa.
const char* evap_refuse_pressure(double value, EvapUnits words = EvapUnits::us);

// The last effect's pressure, psia: a pressure below the steam's whose fitted
// saturation temperature is also lower.
const char* evap_refuse_last_pressure(double value, double steamPressure,
                                      EvapUnits words = EvapUnits::us);
