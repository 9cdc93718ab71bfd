#pragma once

#include "console/console.h"

// The steamprops dialogue: asks for a pressure in psia or a temperature in
// deg F, prints the saturation temperature (pressure path only) and the
// enthalpies of saturated liquid and vapour in Btu/lb, and repeats while the
// answer to "Try again?" is 'Y' or 'y'. Reads io.in and writes io.out through
// the console layer. Returns the exit status: 0, also when the input ends at
// any prompt (a final line end is printed then).
int steamprops_dialogue(Console& io);
