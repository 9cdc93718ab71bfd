#include "steam/surface_tension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace transport = kov::steam::transport;
using transport::Outside;

namespace {

struct TensionCheck {
    double celsius;  // the release tabulates against Celsius temperature
    double sigma;    // mN/m, two decimals as tabulated
};

}  // namespace

// The release's table of sigma against temperature, to the printed 0.01 mN/m.
TEST(SurfaceTension, ReproducesTheReleaseTable) {
    const TensionCheck kTable[] = {
        {0.01, 75.65}, {25.0, 71.97},  {50.0, 67.94},  {100.0, 58.91}, {150.0, 48.74},
        {200.0, 37.67}, {250.0, 26.04}, {300.0, 14.36}, {350.0, 3.67},  {370.0, 0.39},
    };
    for (const TensionCheck& row : kTable) {
        const transport::TransportValue sigma = transport::surface_tension(row.celsius + 273.15);
        ASSERT_TRUE(sigma.available()) << row.celsius;
        EXPECT_NEAR(sigma.value * 1e3, row.sigma, 0.005) << row.celsius << " C";
    }
}

// The equation's ends: B tau^mu (1 + b tau) at the lowest accepted
// temperature, exactly zero at the critical point and falling towards it.
TEST(SurfaceTension, FallsToZeroAtTheCriticalPoint) {
    EXPECT_EQ(transport::surface_tension(647.096).value, 0.0);
    const double tau = 1.0 - 273.15 / 647.096;
    EXPECT_DOUBLE_EQ(transport::surface_tension(273.15).value,
                     235.8e-3 * std::pow(tau, 1.256) * (1.0 - 0.625 * tau));
    double previous = transport::surface_tension(273.15).value;
    for (double t = 283.15; t < 647.096; t += 10.0) {
        const double sigma = transport::surface_tension(t).value;
        EXPECT_LT(sigma, previous) << t;
        EXPECT_GT(sigma, 0.0) << t;
        previous = sigma;
    }
}

TEST(SurfaceTension, RefusesTemperaturesOutsideWithAReason) {
    const struct {
        double t;
        Outside why;
    } kCases[] = {
        {std::numeric_limits<double>::quiet_NaN(), Outside::not_a_number},
        {-std::numeric_limits<double>::infinity(), Outside::not_a_number},
        {273.14, Outside::temperature_too_low},
        {std::nextafter(647.096, 700.0), Outside::above_critical_temperature},
        {1000.0, Outside::above_critical_temperature},
    };
    for (const auto& c : kCases) {
        const transport::TransportValue sigma = transport::surface_tension(c.t);
        EXPECT_EQ(sigma.why, c.why) << c.t;
        EXPECT_TRUE(std::isnan(sigma.value)) << c.t;
        EXPECT_FALSE(std::string(transport::outside_reason(sigma)).empty()) << c.t;
    }
}
