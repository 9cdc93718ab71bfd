#include "steam/thermal_conductivity.h"

#include <cmath>
#include <numbers>

#include "steam/if97_regions.h"
#include "steam/transport_range.h"
#include "steam/viscosity.h"

namespace kov::steam::transport {

namespace {

constexpr double kConductivityStar = 1e-3;  // W/(m K)
constexpr double kPressureStar = 22.064;    // MPa, the critical pressure
constexpr double kGasConstant = 0.46151805; // kJ/(kg K), the release's R (Eq. 6)

// Table 1: L_k of the dilute-gas term, Eq. (16).
constexpr double kL[5] = {2.443221e-3, 1.323095e-2, 6.770357e-3, -3.454586e-3, 4.096266e-4};

// Table 2: L_ij of the residual term, Eq. (17), row i (powers of
// 1/Tbar - 1), column j (powers of rhobar - 1).
constexpr double kLij[5][6] = {
    {1.60397357, -0.646013523, 0.111443906, 0.102997357, -0.0504123634, 0.00609859258},
    {2.33771842, -2.78843778, 1.53616167, -0.463045512, 0.0832827019, -0.00719201245},
    {2.19650529, -4.54580785, 3.55777244, -1.40944978, 0.275418278, -0.0205938816},
    {-1.21051378, 1.60812989, -0.621178141, 0.0716373224, 0.0, 0.0},
    {-2.7203370, 4.57586331, -3.18369245, 1.1168348, -0.19268305, 0.012913842},
};

// Table 3: the critical-region constants.
constexpr double kLambda = 177.8514;
constexpr double kInverseWaveNumber = 0.40;  // nm, 1/qD
constexpr double kNu = 0.630;
constexpr double kGamma = 1.239;
constexpr double kXi0 = 0.13;                // nm
constexpr double kGamma0 = 0.06;
constexpr double kReferenceTbar = 1.5;       // TR / Tc

// Table 6: A_ij of Eq. (25), 1/zeta(TR, rhobar) = sum_i A_ij rhobar^i, one
// row for each density range j, bounded above by kDensityLimits.
constexpr double kDensityLimits[4] = {0.310559006, 0.776397516, 1.242236025, 1.863354037};
constexpr double kA[5][6] = {
    {6.53786807199516, -5.61149954923348, 3.39624167361325, -2.27492629730878,
     10.2631854662709, 1.97815050331519},
    {6.52717759281799, -6.30816983387575, 8.08379285492595, -9.82240510197603,
     12.1358413791395, -5.54349664571295},
    {5.35500529896124, -3.96415689925446, 8.91990208918795, -12.0338729505790,
     9.19494865194302, -2.16866274479712},
    {1.55225959906681, 0.464621290821181, 8.93237374861479, -11.0321960061126,
     6.16780999933360, -0.965458722086812},
    {1.11999926419994, 0.595748562571649, 9.88952565078920, -10.3255051147040,
     4.66861294457414, -0.503243546373828},
};

// lambda0 lambda1 (dimensionless), Eqs. (16) and (17).
double background(double tbar, double rhobar) {
    double sum = 0.0;
    for (int k = 4; k >= 0; --k) sum = sum / tbar + kL[k];
    const double lambda0 = std::sqrt(tbar) / sum;
    const double x = 1.0 / tbar - 1.0;
    const double y = rhobar - 1.0;
    double outer = 0.0;
    for (int i = 4; i >= 0; --i) {
        double inner = 0.0;
        for (int j = 5; j >= 0; --j) inner = inner * y + kLij[i][j];
        outer = outer * x + inner;
    }
    return lambda0 * std::exp(rhobar * outer);
}

// zeta(TR, rhobar) for industrial use, Eq. (25).
double reference_zeta(double rhobar) {
    int row = 4;
    for (int j = 0; j < 4; ++j) {
        if (rhobar <= kDensityLimits[j]) {
            row = j;
            break;
        }
    }
    double sum = 0.0;
    for (int i = 5; i >= 0; --i) sum = sum * rhobar + kA[row][i];
    return 1.0 / sum;
}

// What the critical enhancement takes from the thermodynamic surface at one
// state: cp and cv in kJ/(kg K), (d rho / d p)_T in kg/(m3 MPa), mu in Pa s.
struct EnhancementInputs {
    double cp = 0.0;
    double cv = 0.0;
    double drho_dp = 0.0;
    double mu = 0.0;
};

// lambda2 (dimensionless), Eqs. (18)-(24), zeta(TR) from Eq. (25). It
// vanishes where the correlation length y falls below 1.2e-7 (Eq. 19's
// limit) and where Delta chi is negative (Eq. 21's rule).
double critical_enhancement(double tbar, double rhobar, const EnhancementInputs& in) {
    double cpbar = in.cp / kGasConstant;
    if (cpbar < 0.0 || cpbar > 1e13) cpbar = 1e13;
    const double kappa = in.cp / in.cv;
    const double mubar = in.mu / 1e-6;
    const double zeta = kPressureStar / detail::kDensityStar * in.drho_dp;
    const double delta_chi =
        rhobar * (zeta - reference_zeta(rhobar) * kReferenceTbar / tbar);
    if (!(delta_chi > 0.0)) return 0.0;
    const double xi = kXi0 * std::pow(delta_chi / kGamma0, kNu / kGamma);
    const double y = xi / kInverseWaveNumber;
    if (y < 1.2e-7) return 0.0;
    const double z = 2.0 / (std::numbers::pi * y) *
                     ((1.0 - 1.0 / kappa) * std::atan(y) + y / kappa -
                      (1.0 - std::exp(-1.0 / (1.0 / y + y * y / (3.0 * rhobar * rhobar)))));
    return kLambda * rhobar * cpbar * tbar / mubar * z;
}

}  // namespace

TransportValue thermal_conductivity_background(double rho, double t) {
    const Outside why = detail::check_rho_t(rho, t);
    if (why != Outside::inside) return detail::refused(why);
    TransportValue value;
    value.value = kConductivityStar *
                  background(t / detail::kTemperatureStar, rho / detail::kDensityStar);
    return value;
}

TransportValue thermal_conductivity_pt(double p, double t) {
    const TransportValue rho = detail::density_pt(p, t);
    if (!rho.available()) return rho;
    const if97::Properties props = if97::properties_pt(p, t).properties;
    const TransportValue mu = viscosity_rho_t(props.rho, t);
    if (!mu.available()) return mu;
    // (d rho / d p)_T = (cp / cv) / w^2: the isothermal compressibility is the
    // isentropic one, 1 / (rho w^2), times cp / cv. w^2 is in Pa m3/kg, so
    // 1e6 turns kg/(m3 Pa) into kg/(m3 MPa).
    const EnhancementInputs in{props.cp, props.cv, props.cp / (props.cv * props.w * props.w) * 1e6,
                               mu.value};
    const double tbar = t / detail::kTemperatureStar;
    const double rhobar = props.rho / detail::kDensityStar;
    TransportValue value;
    value.value = kConductivityStar * (background(tbar, rhobar) +
                                       critical_enhancement(tbar, rhobar, in));
    return value;
}

}  // namespace kov::steam::transport
