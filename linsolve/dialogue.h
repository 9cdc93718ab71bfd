#pragma once

// The linsolve dialogue on standard input and output: asks for the number of
// unknowns (at most 20), the coefficients row by row each followed by its
// right-hand side, solves by Gauss-Jordan inversion and prints the solution,
// then pauses. Returns the exit status, always 0: also at the end of input
// and for a singular matrix, which is reported in one line.
int linsolve_dialogue();
