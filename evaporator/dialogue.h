#pragma once

#include "console/console.h"

// The evapdesign dialogue on io.in and io.out: asks once for the design data,
// refusing answers without physical sense with a one-line reason and asking
// again, then runs design passes, each on a cleared screen with its report,
// until the user accepts the areas (any key but a lower-case n; with one
// effect any key). A pass that is not feasible (a flow, heat rate or area not
// above zero, temperatures not falling effect by effect), whose temperatures
// leave the steam properties, or whose balance is singular ends the run with a
// one-line reason after its report, without the question. Every call is a
// run of its own: nothing is kept from one call to the next. Returns the exit
// status, always 0: also at the end of input at any prompt or at the verdict.
int evapdesign_dialogue(Console& io);
