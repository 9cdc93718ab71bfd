// The steam calls as the two programs make them: one per lookup in steamprops,
// several per effect and pass in evapdesign.
#include <benchmark/benchmark.h>

#include <iterator>

#include "steam/saturation.h"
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

}  // namespace

BENCHMARK_MAIN();
