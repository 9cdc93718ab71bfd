#pragma once

// The computation of the evaporator designer: a forward-feed chain of effects
// without boiling-point elevation. From a distribution of temperature drops it
// derives every effect's temperature, solves the enthalpy balances for the
// steam and vapour streams, gives each effect's heat-transfer rate and area,
// and between passes redistributes the drops so that the areas draw together.
// Console units throughout: deg F, psia, lb/hr, Btu/lb, Btu/hr.

constexpr int EVAP_TABLE_SIZE = 20;  // entries per table; index 0 is the steam and feed side

// The one design record of a run. The dialogue sets the inputs (n_effects,
// feed_rate, feed_conc, product_conc, steam_pressure, last_pressure,
// liquid_temp[0], u_coef[1..n]); everything else is the computation's.
struct EvapDesign {
    int n_effects = 0;            // n, 1 to EVAP_TABLE_SIZE - 1
    double feed_rate = 0.0;       // F, lb/hr
    double feed_conc = 0.0;       // x_F, mass fraction
    double product_conc = 0.0;    // x_P, mass fraction
    double steam_pressure = 0.0;  // psia
    double last_pressure = 0.0;   // psia, in effect n
    double steam_temp = 0.0;      // deg F, saturation at steam_pressure
    double product_rate = 0.0;    // P = F x_F / x_P, lb/hr
    double total_drop = 0.0;      // deg F, steam_temp - T_n
    double economy = 0.0;         // lb evaporated per lb of steam

    double vapor_temp[EVAP_TABLE_SIZE] = {};           // T_i, deg F; 0 is the steam
    double liquid_temp[EVAP_TABLE_SIZE] = {};          // t_i, deg F; 0 is the feed
    double temp_drop[EVAP_TABLE_SIZE] = {};            // dT_i = T_{i-1} - t_i, deg F
    double u_coef[EVAP_TABLE_SIZE] = {};               // U_i, the user's unit
    double vapor_enthalpy[EVAP_TABLE_SIZE] = {};       // H_i, Btu/lb, saturated vapour at T_i
    double liquor_enthalpy[EVAP_TABLE_SIZE] = {};      // h_i, Btu/lb, saturated liquid at t_i
    double condensate_enthalpy[EVAP_TABLE_SIZE] = {};  // c_i, Btu/lb, saturated liquid at T_{i-1}
    double vapor_rate[EVAP_TABLE_SIZE] = {};           // V_i, lb/hr; 0 is the steam
    double area[EVAP_TABLE_SIZE] = {};                 // A_i, the coefficient's area unit

    // The balance system of the last pass: row r is effect r+1's balance,
    // column k the factor of V_k; after solving, the block holds its inverse.
    double coef[EVAP_TABLE_SIZE][EVAP_TABLE_SIZE] = {};
    double rhs[EVAP_TABLE_SIZE] = {};
};

// Saturation temperature in deg F for a pressure in psia, as the design uses
// it (the steam library's fit); 0 K converted (-459.67) outside the fit.
double evap_saturation_temperature(double pressure);

// Once, after the inputs are set: steam and last-effect temperatures, product
// amount, total drop, and initial drops in inverse proportion to U_i.
void evap_init(EvapDesign& design);

// First in every pass: every effect's temperatures from the current drops.
void evap_set_temperatures(EvapDesign& design);

// Enthalpies, then the balances solved for V_0..V_n, then the economy.
// Returns false when the balance matrix is singular; the streams and the
// economy are then left as they were.
bool evap_solve_balance(EvapDesign& design);

// Heat given up by the heating vapour of effect i (1..n), Btu/hr.
double evap_heat_rate(const EvapDesign& design, int i);

// Heat-transfer area of effect i (1..n); also stored in area[i].
double evap_area(EvapDesign& design, int i);

// After all n areas of a pass: new drops dT_i x A_i / A_mean, which still add
// up to the total drop and give larger drops to effects above the mean.
void evap_equalize_areas(EvapDesign& design);
