#include "evaporator/verdicts.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Appends printf-style text to line; "%.1f" of any double fits, however long.
[[gnu::format(printf, 2, 3)]] void append(std::string& line, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        const std::size_t start = line.size();
        line.resize(start + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(line.data() + start, static_cast<std::size_t>(length) + 1, format, again);
        line.pop_back();  // the terminating zero
    }
    va_end(again);
}

}  // namespace

std::string evap_singular_line(const EvapDesign& d) {
    // A vapour condensing at the critical point gives up no heat: its row of
    // the balance loses the stream it heats with, which is what makes the
    // system singular there. The heating steam comes first, then each
    // effect's vapour, in the order of the report.
    for (int i = 0; i <= d.n_effects; ++i) {
        const double condensed =
            i < d.n_effects ? d.condensate_enthalpy[i + 1] : d.liquor_enthalpy[i];
        const double latent = d.vapor_enthalpy[i] - condensed;  // Btu/lb at T_i
        if (latent > 0.0) continue;
        std::string line = "No balance: the latent heat of ";
        if (i == 0) {
            append(line, "the steam, at %.1f deg F,", d.vapor_temp[0]);
        } else {
            append(line, "the vapor of effect %d, at %.1f deg F,", i, d.vapor_temp[i]);
        }
        if (latent == 0.0) {
            line += " is zero: it condenses at the critical point and gives up no heat.";
        } else {
            append(line, " is %.1f Btu/lb, not above zero: it gives up no heat as it condenses.",
                   latent);
        }
        return line;
    }
    return "The balance equations are singular: no steam and vapor rates.";
}

std::string evap_outside_steam_range_line(const EvapDesign& d) {
    std::string line;
    for (int i = 0; i <= d.n_effects; ++i) {
        const char* stream = nullptr;
        double t = 0.0;
        if (!evap_within_steam_range(d.vapor_temp[i])) {
            stream = "vapor";
            t = d.vapor_temp[i];
        } else if (!evap_within_steam_range(d.liquid_temp[i])) {
            stream = "liquid";
            t = d.liquid_temp[i];
        }
        if (stream) {
            append(line,
                   "No balance: the temperature of %s[%d], %.1f deg F, lies outside the range of "
                   "the steam properties, above 32.018 and up to 705.1028 deg F.",
                   stream, i, t);
            return line;
        }
    }
    return "No balance: the steam properties give no finite enthalpy at these temperatures.";
}

std::string evap_infeasible_line(const EvapDesign& d, EvapFeasibility at) {
    const int i = at.effect;
    const double F = d.feed_rate;
    const double* H = d.vapor_enthalpy;
    const double* h = d.liquor_enthalpy;
    std::string line = "Not feasible: ";
    switch (at.fault) {
        case EvapFault::none: break;
        case EvapFault::temperature_order:
            if (i == 1) {
                append(line, "effect 1 would boil at %.1f deg F, not below the steam's %.1f deg F",
                       d.vapor_temp[1], d.vapor_temp[0]);
            } else {
                append(line,
                       "effect %d would boil at %.1f deg F, not below the %.1f deg F of effect %d, "
                       "whose vapor heats it",
                       i, d.vapor_temp[i], d.vapor_temp[i - 1], i - 1);
            }
            break;
        case EvapFault::steam_rate: {
            const double steam = d.vapor_rate[0];
            if (!std::isfinite(steam)) {
                append(line, "the steam to effect 1 is not a finite amount (vapor[0] = %.1f lb/hr)",
                       steam);
                break;
            }
            // Effect 1: V_0 (H_0 - c_1) = (F - V_1) h_1 + V_1 H_1 - F h_0,
            // with H_0 > c_1 below the critical point. The feed is the cause
            // only when effect 1 boils off vapor (V_1 >= 0): with H_1 > h_1
            // the feed is then hotter than effect 1. Otherwise effect 1's own
            // vapor is what fails; as the vapors add up to the evaporation
            // F - P, the other effects then boil off more than all of it.
            const double v = d.vapor_rate[1];
            if (!(v >= 0.0) || !std::isfinite(v)) {
                append(line,
                       "effect 1 would evaporate no water (vapor[1] = %.1f lb/hr) and need no "
                       "steam (vapor[0] = %.1f lb/hr)",
                       v, steam);
                double others = 0.0;  // lb/hr, the vapor of effects 2..n
                for (int j = 2; j <= d.n_effects; ++j) others = others + d.vapor_rate[j];
                const double evaporation = F - d.product_rate;
                if (d.n_effects > 1 && std::isfinite(others) && others > evaporation) {
                    append(line,
                           ": the other effects would boil off %.1f lb/hr, more than the %.1f "
                           "lb/hr to be evaporated in all",
                           others, evaporation);
                }
                break;
            }
            append(line, "effect 1 would need no steam (vapor[0] = %.1f lb/hr)", steam);
            if (F * h[0] > (F - v) * h[1] + v * H[1]) {
                append(line,
                       ": the feed, at %.1f deg F, brings in more heat than leaves effect 1 "
                       "with its vapor and liquor",
                       d.liquid_temp[0]);
            }
            break;
        }
        case EvapFault::vapor_rate: {
            const double vapor = d.vapor_rate[i];
            if (!std::isfinite(vapor)) {
                append(line,
                       "the vapor of effect %d is not a finite amount (vapor[%d] = %.1f lb/hr)", i,
                       i, vapor);
                break;
            }
            append(line, "effect %d would evaporate no water (vapor[%d] = %.1f lb/hr)", i, i,
                   vapor);
            if (i != 1) break;
            // Effect 1: V_1 (H_1 - h_1) = q_1 - F (h_1 - h_0).
            const double heat = evap_heat_rate(d, 1);
            if (heat < F * (h[1] - h[0])) {
                append(line,
                       ": the %.1f BTU/hr it takes in would not even warm the feed from %.1f "
                       "to %.1f deg F",
                       heat, d.liquid_temp[0], d.liquid_temp[1]);
            }
            break;
        }
        case EvapFault::heat_rate: {
            const double heat = evap_heat_rate(d, i);
            if (!std::isfinite(heat)) {
                append(line,
                       "the rate of heat transfer at effect %d is not a finite amount "
                       "(%.1f BTU/hr)",
                       i, heat);
            } else {
                append(line, "effect %d would take in no heat (%.1f BTU/hr)", i, heat);
            }
            break;
        }
        case EvapFault::area:
            if (!std::isfinite(d.area[i])) {
                append(line, "the area for effect %d is not a finite amount (%.1f)", i, d.area[i]);
            } else {
                append(line, "effect %d would need no heating surface (area %.1f)", i, d.area[i]);
            }
            break;
    }
    line += ".";
    return line;
}
