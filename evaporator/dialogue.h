#pragma once

// The evapdesign dialogue on standard input and output: asks once for the
// design data, refusing answers without physical sense with a one-line reason
// and asking again, then runs design passes, each on a cleared screen with its
// report, until the user accepts the areas (any key but a lower-case n; with
// one effect any key). Returns the exit status, always 0: also at the end of
// input at any prompt or at the verdict, and after a singular balance, which
// is reported in one line.
int evapdesign_dialogue();
