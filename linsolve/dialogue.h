#pragma once

#include "console/console.h"

// The linsolve dialogue on io.in and io.out: asks for the number of unknowns
// (at most 20), the coefficients row by row each followed by its right-hand
// side, solves by Gauss-Jordan inversion with partial pivoting and prints the
// solution, then pauses. The 1-norm condition number of the matrix decides
// what is printed: a warning line follows the solution when the condition
// number is above 1e10 or when condition x DBL_EPSILON x max|x| is above half
// the last printed decimal (0.5e-6); from 1/DBL_EPSILON on the matrix is
// reported singular to working precision. A
// coefficient or right-hand side that is NaN or infinite, an exactly singular
// matrix and a solution that overflows are each reported in one line instead
// of the solution. Returns the exit status, always 0, also at the end of input.
int linsolve_dialogue(Console& io);
