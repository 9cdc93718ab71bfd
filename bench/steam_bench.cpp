// The steam calls as the two programs make them: one per lookup in steamprops,
// several per effect and pass in evapdesign.
#include <benchmark/benchmark.h>

#include <iterator>
#include <vector>

#include "steam/if97_region1.h"
#include "steam/if97_region1_backward.h"
#include "steam/if97_region2.h"
#include "steam/if97_region2_backward.h"
#include "steam/if97_region5.h"
#include "steam/if97_regions.h"
#include "steam/saturation.h"
#include "steam/surface_tension.h"
#include "steam/thermal_conductivity.h"
#include "steam/viscosity.h"
#include "steam/units.h"

namespace {

// Pressures across all seven ranges of the fit, Pa.
constexpr double kPressures[] = {1000.0,   5000.0,    30000.0,   101325.0,
                                 800000.0, 4000000.0, 15000000.0};
// Temperatures from the triple point to near the critical point, K.
constexpr double kTemperatures[] = {273.16, 300.0, 373.1243, 450.0, 550.0, 640.0};

void BM_SatTemperature(benchmark::State& state) {
    for (auto _ : state) {
        for (double p : kPressures) benchmark::DoNotOptimize(sat_temperature(p));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(kPressures)));
}
BENCHMARK(BM_SatTemperature);

void BM_SatLiquidEnthalpy(benchmark::State& state) {
    for (auto _ : state) {
        for (double t : kTemperatures) benchmark::DoNotOptimize(sat_liquid_enthalpy(t));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(kTemperatures)));
}
BENCHMARK(BM_SatLiquidEnthalpy);

void BM_SatVaporEnthalpy(benchmark::State& state) {
    for (auto _ : state) {
        for (double t : kTemperatures) benchmark::DoNotOptimize(sat_vapor_enthalpy(t));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(kTemperatures)));
}
BENCHMARK(BM_SatVaporEnthalpy);

// One steamprops pressure lookup: psia in, deg F and two enthalpies in Btu/lb out.
void BM_PressureLookup(benchmark::State& state) {
    double psia = 14.696;
    for (auto _ : state) {
        benchmark::DoNotOptimize(psia);
        double t = sat_temperature(psia * PA_PER_PSI);
        double hLiquid = sat_liquid_enthalpy(t) / JKG_PER_BTULB;
        double hVapour = sat_vapor_enthalpy(t) / JKG_PER_BTULB;
        double fahrenheit = kelvin_to_fahrenheit(t);
        benchmark::DoNotOptimize(hLiquid);
        benchmark::DoNotOptimize(hVapour);
        benchmark::DoNotOptimize(fahrenheit);
    }
}
BENCHMARK(BM_PressureLookup);

// Industrial-formulation states at (p, T): a grid of 100 x 100 states over the
// (p, T) rectangle given, every one inside the region the benchmark names.
struct StatePT {
    double p;  // MPa
    double t;  // K
};

std::vector<StatePT> grid(double pLow, double pHigh, double tLow, double tHigh) {
    std::vector<StatePT> states;
    constexpr int kSide = 100;
    for (int i = 0; i < kSide; ++i) {
        for (int j = 0; j < kSide; ++j) {
            states.push_back({pLow + (pHigh - pLow) * i / (kSide - 1),
                              tLow + (tHigh - tLow) * j / (kSide - 1)});
        }
    }
    return states;
}

// Compressed water: 20 .. 100 MPa, 273.15 .. 623.15 K (all above saturation).
const std::vector<StatePT> kRegion1States = grid(20.0, 100.0, 273.15, 623.15);
// Steam: 1 kPa .. 5 MPa, 550 .. 1073.15 K (all below saturation and B23).
const std::vector<StatePT> kRegion2States = grid(0.001, 5.0, 550.0, 1073.15);
// High-temperature steam: 1 kPa .. 50 MPa, 1073.16 .. 2273.15 K.
const std::vector<StatePT> kRegion5States = grid(0.001, 50.0, 1073.16, 2273.15);

// h and s of each state from one region's equation, as a table of that
// region would ask for them.
using RegionProperties = kov::steam::if97::Properties (*)(double, double);

void BM_If97EnthalpyEntropy(benchmark::State& state, RegionProperties properties,
                            const std::vector<StatePT>* states) {
    for (auto _ : state) {
        for (const StatePT& at : *states) {
            const kov::steam::if97::Properties props = properties(at.p, at.t);
            benchmark::DoNotOptimize(props.h);
            benchmark::DoNotOptimize(props.s);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(states->size()));
}
BENCHMARK_CAPTURE(BM_If97EnthalpyEntropy, region1, kov::steam::if97::region1_properties,
                  &kRegion1States);
BENCHMARK_CAPTURE(BM_If97EnthalpyEntropy, region2, kov::steam::if97::region2_properties,
                  &kRegion2States);
BENCHMARK_CAPTURE(BM_If97EnthalpyEntropy, region5, kov::steam::if97::region5_properties,
                  &kRegion5States);

// The same states of all three regions in turn through the region finder,
// as a lookup that does not know the region beforehand makes them.
void BM_If97PropertiesPT(benchmark::State& state) {
    std::vector<StatePT> mixed;
    for (const auto* states : {&kRegion1States, &kRegion2States, &kRegion5States}) {
        mixed.insert(mixed.end(), states->begin(), states->end());
    }
    for (auto _ : state) {
        for (const StatePT& at : mixed) {
            const kov::steam::if97::StatePT found = kov::steam::if97::properties_pt(at.p, at.t);
            benchmark::DoNotOptimize(found.properties.h);
            benchmark::DoNotOptimize(found.properties.s);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(mixed.size()));
}
BENCHMARK(BM_If97PropertiesPT);

// Transport properties at (p, T) over the compressed-water and steam grids,
// region finder and IF97 density included, as a heat-transfer table asks for
// them. Every state has a value.
using TransportPT = kov::steam::transport::TransportValue (*)(double, double);

void BM_TransportPT(benchmark::State& state, TransportPT property) {
    std::vector<StatePT> mixed;
    for (const auto* states : {&kRegion1States, &kRegion2States}) {
        mixed.insert(mixed.end(), states->begin(), states->end());
    }
    for (auto _ : state) {
        for (const StatePT& at : mixed) {
            const kov::steam::transport::TransportValue value = property(at.p, at.t);
            benchmark::DoNotOptimize(value.value);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(mixed.size()));
}
BENCHMARK_CAPTURE(BM_TransportPT, viscosity, kov::steam::transport::viscosity_pt);
BENCHMARK_CAPTURE(BM_TransportPT, thermal_conductivity,
                  kov::steam::transport::thermal_conductivity_pt);

// Surface tension along the saturation line, 10,000 temperatures from the
// lowest to the critical one.
void BM_SurfaceTension(benchmark::State& state) {
    std::vector<double> temperatures;
    for (int i = 0; i < 10000; ++i) temperatures.push_back(273.15 + (647.096 - 273.15) * i / 9999.0);
    for (auto _ : state) {
        for (double t : temperatures) {
            benchmark::DoNotOptimize(kov::steam::transport::surface_tension(t).value);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(temperatures.size()));
}
BENCHMARK(BM_SurfaceTension);

// (p, h) -> T as a throttling or heat-balance calculation asks for it: the
// same region 1 and region 2 grids turned into (p, h) pairs by the basic
// equations beforehand, then the checked backward function per state (its
// edge checks included) and the bare equation.
struct StatePH {
    double p;  // MPa
    double h;  // kJ/kg
};

std::vector<StatePH> to_ph(const std::vector<StatePT>& states, RegionProperties properties) {
    std::vector<StatePH> out;
    out.reserve(states.size());
    for (const StatePT& at : states) out.push_back({at.p, properties(at.p, at.t).h});
    return out;
}

const std::vector<StatePH> kRegion1PH = to_ph(kRegion1States, kov::steam::if97::region1_properties);
const std::vector<StatePH> kRegion2PH = to_ph(kRegion2States, kov::steam::if97::region2_properties);

using CheckedBackward = kov::steam::if97::BackwardT (*)(double, double);
using BareBackward = double (*)(double, double);

void BM_If97TemperaturePH(benchmark::State& state, CheckedBackward backward,
                          const std::vector<StatePH>* states) {
    for (auto _ : state) {
        for (const StatePH& at : *states) benchmark::DoNotOptimize(backward(at.p, at.h).t);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(states->size()));
}
BENCHMARK_CAPTURE(BM_If97TemperaturePH, region1, kov::steam::if97::region1_temperature_ph,
                  &kRegion1PH);
BENCHMARK_CAPTURE(BM_If97TemperaturePH, region2, kov::steam::if97::region2_temperature_ph,
                  &kRegion2PH);

void BM_If97TemperaturePHUnchecked(benchmark::State& state, BareBackward backward,
                                   const std::vector<StatePH>* states) {
    for (auto _ : state) {
        for (const StatePH& at : *states) benchmark::DoNotOptimize(backward(at.p, at.h));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(states->size()));
}
BENCHMARK_CAPTURE(BM_If97TemperaturePHUnchecked, region1,
                  kov::steam::if97::region1_temperature_ph_unchecked, &kRegion1PH);
BENCHMARK_CAPTURE(BM_If97TemperaturePHUnchecked, region2,
                  kov::steam::if97::region2_temperature_ph_unchecked, &kRegion2PH);

}  // namespace

BENCHMARK_MAIN();
