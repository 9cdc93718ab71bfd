#pragma once

// Straight lines in the pen colour and brush, by 16.16 fixed-point stepping:
// one pixel per unit of the major axis from the endpoint with the smaller major
// coordinate, the minor coordinate taken by an arithmetic shift of the
// accumulator. Lines are clipped to the canvas pixel by pixel.

// Draws the line from (x1, y1) to (x2, y2). Any int coordinates are accepted;
// pixels outside the canvas are skipped.
void kov2D_DrawLine(int x1, int y1, int x2, int y2);

// The fast-path helpers of kov2D_DrawLine. Every pixel they reach must lie
// inside the canvas: they write through kov2D_PlotAtOffset without a bounds test.

// n + 1 pixels from (x, y) to the right.
void kov2D_HorizontalRun(int x, int y, int n);

// n + 1 pixels from (x, y) downward.
void kov2D_VerticalRun(int x, int y, int n);

// x-major: n + 1 pixels from (x, y) to the right with slope dy / dx (dx != 0).
void kov2D_ShallowLine(int x, int y, int n, int dx, int dy);

// y-major: n + 1 pixels from (x, y) downward with inverse slope dx / dy (dy != 0).
void kov2D_SteepLine(int x, int y, int n, int dx, int dy);

// The same stepping as the fast path with a bounds test on every pixel.
void kov2D_ClippedLine(int x1, int y1, int x2, int y2);
