#pragma once

// Height of the demo surface over the point c = x + iy of the complex plane:
// 1 for points whose orbit under z -> z^2 + c stays below radius 100 for 1024
// iterations, otherwise a normalised escape potential between 0 and 1. Pure.
double MandelbrotHeight(double x, double y);
