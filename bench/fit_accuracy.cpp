// Prints how far the saturation-temperature fit lies from the vapour-pressure
// equation it stands beside: the largest deviation per decade of pressure (in
// psia, the console unit) and the step at every bound between the fit's
// ranges. The table in docs is this program's output.
#include <cmath>
#include <cstdio>
#include <iterator>

#include "steam/saturation.h"
#include "steam/units.h"

namespace {

// deg F difference of two temperatures in K.
double fahrenheit_difference(double a, double b) { return (a - b) * 1.8; }

}  // namespace

int main() {
    constexpr double kLowest = 614.0 / PA_PER_PSI;  // psia, the fit's lower end
    const double kHighest = SAT_CRITICAL_PRESSURE / PA_PER_PSI;
    const double decades[] = {kLowest, 0.1, 1.0, 10.0, 100.0, 1000.0, kHighest};
    constexpr int kSamples = 20000;  // per decade, evenly in log p
    // The deviation peaks at the top of a range, so every bound is a sample.
    const double bounds[] = {2250.0, 12500.0, 68500.0, 355000.0, 1700000.0, 7350000.0};

    std::printf("| pressure, psia | largest deviation, deg F | at psia | fit minus equation |\n");
    std::printf("|---|---|---|---|\n");
    for (int d = 0; d + 1 < static_cast<int>(std::size(decades)); ++d) {
        const double lo = decades[d], hi = decades[d + 1];
        double worst = 0.0, worstAt = lo, worstSigned = 0.0;
        for (int i = 0; i <= kSamples + static_cast<int>(std::size(bounds)); ++i) {
            double psia = i <= kSamples ? lo * std::pow(hi / lo, static_cast<double>(i) / kSamples)
                                        : bounds[i - kSamples - 1] / PA_PER_PSI;
            if (i == 0) psia = std::nextafter(lo, hi);
            if (!(psia >= lo && psia <= hi)) continue;
            const double p = i <= kSamples ? psia * PA_PER_PSI : bounds[i - kSamples - 1];
            if (!(p > 614.0 && p <= SAT_CRITICAL_PRESSURE)) continue;
            const double dev = fahrenheit_difference(sat_temperature(p), sat_pressure_inverse(p));
            if (std::fabs(dev) > worst) {
                worst = std::fabs(dev);
                worstAt = psia;
                worstSigned = dev;
            }
        }
        std::printf("| %.5g to %.5g | %.3f | %.4g | %+.3f |\n", lo, hi, worst, worstAt, worstSigned);
    }

    std::printf("\n| step at, psia | from the range below, deg F | just above, deg F | step, deg F |\n");
    std::printf("|---|---|---|---|\n");
    for (double pa : bounds) {
        const double below = kelvin_to_fahrenheit(sat_temperature(pa));
        const double above = kelvin_to_fahrenheit(sat_temperature(std::nextafter(pa, 1e9)));
        std::printf("| %.4f | %.3f | %.3f | %+.3f |\n", pa / PA_PER_PSI, below, above, above - below);
    }
    // Above its highest pressure the fit gives way to the equation.
    const double top = SAT_FIT_HIGHEST_PRESSURE;
    const double below = kelvin_to_fahrenheit(sat_temperature(top));
    const double above = kelvin_to_fahrenheit(sat_temperature(std::nextafter(top, 1e9)));
    std::printf("| %.4f (fit to equation) | %.3f | %.3f | %+.3f |\n", top / PA_PER_PSI, below, above,
                above - below);
    return 0;
}
