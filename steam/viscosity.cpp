#include "steam/viscosity.h"

#include <cmath>

#include "steam/transport_range.h"

namespace kov::steam::transport {

namespace {

constexpr double kViscosityStar = 1e-6;  // Pa s

// Table 1: H_i of the dilute-gas term, Eq. (11).
constexpr double kH[4] = {1.67752, 2.20462, 0.6366564, -0.241605};

// Table 2: H_ij of the residual term, Eq. (12), row i (powers of 1/Tbar - 1),
// column j (powers of rhobar - 1); the release lists only the nonzero ones.
constexpr double kHij[6][7] = {
    {5.20094e-1, 2.22531e-1, -2.81378e-1, 1.61913e-1, -3.25372e-2, 0.0, 0.0},
    {8.50895e-2, 9.99115e-1, -9.06851e-1, 2.57399e-1, 0.0, 0.0, 0.0},
    {-1.08374, 1.88797, -7.72479e-1, 0.0, 0.0, 0.0, 0.0},
    {-2.89555e-1, 1.26613, -4.89837e-1, 0.0, 6.98452e-2, 0.0, -4.35673e-3},
    {0.0, 0.0, -2.57040e-1, 0.0, 0.0, 8.72102e-3, 0.0},
    {0.0, 1.20573e-1, 0.0, 0.0, 0.0, 0.0, -5.93264e-4},
};

// mu0 = 100 sqrt(Tbar) / sum H_i / Tbar^i, Eq. (11).
double dilute_gas(double tbar) {
    double sum = 0.0;
    for (int i = 3; i >= 0; --i) sum = sum / tbar + kH[i];
    return 100.0 * std::sqrt(tbar) / sum;
}

// mu1 = exp(rhobar sum_i (1/Tbar - 1)^i sum_j H_ij (rhobar - 1)^j), Eq. (12).
double residual(double tbar, double rhobar) {
    const double x = 1.0 / tbar - 1.0;
    const double y = rhobar - 1.0;
    double outer = 0.0;
    for (int i = 5; i >= 0; --i) {
        double inner = 0.0;
        for (int j = 6; j >= 0; --j) inner = inner * y + kHij[i][j];
        outer = outer * x + inner;
    }
    return std::exp(rhobar * outer);
}

}  // namespace

TransportValue viscosity_rho_t(double rho, double t) {
    const Outside why = detail::check_rho_t(rho, t);
    if (why != Outside::inside) return detail::refused(why);
    const double tbar = t / detail::kTemperatureStar;
    const double rhobar = rho / detail::kDensityStar;
    TransportValue value;
    value.value = kViscosityStar * dilute_gas(tbar) * residual(tbar, rhobar);
    return value;
}

TransportValue viscosity_pt(double p, double t) {
    const TransportValue rho = detail::density_pt(p, t);
    if (!rho.available()) return rho;
    return viscosity_rho_t(rho.value, t);
}

}  // namespace kov::steam::transport
