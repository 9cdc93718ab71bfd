#pragma once

#include <string>

#include "evaporator/balance.h"

// Why a design pass ends the run, in the words the dialogue prints (deg F,
// lb/hr, BTU/hr), each as one line without its line end: the dialogue ends it
// with "\r\n", the command line with "\n".

// For a pass whose balance matrix has no inverse (EvapSolve::singular), its
// enthalpies set: names the first vapor (the steam, then effect 1..n) whose
// latent heat is not above zero, "zero" at the critical point; otherwise says
// that the equations are singular.
std::string evap_singular_line(const EvapDesign& design);

// For a pass whose temperatures the steam properties do not cover
// (EvapSolve::outside_steam_range): names the first such temperature in the
// order of the report, or says that an enthalpy is not finite.
std::string evap_outside_steam_range_line(const EvapDesign& design);

// For a solved pass that is not feasible; at is what evap_check_feasibility
// found (not EvapFault::none). A flow, heat rate or area that is not finite is
// named with its value; one that is finite is at or below zero, and the words
// say what that means. A cause follows only where the effect's own balance, in
// the pass's own figures, proves it.
std::string evap_infeasible_line(const EvapDesign& design, EvapFeasibility at);
