#pragma once

// Straight lines in the pen colour and brush, by 16.16 fixed-point stepping:
// one pixel per unit of the major axis from the endpoint with the smaller major
// coordinate, the minor coordinate taken by an arithmetic shift of the
// accumulator. Lines are clipped to the canvas pixel by pixel.

// Draws the line from (x1, y1) to (x2, y2). Any int coordinates are accepted;
// pixels outside the canvas are skipped.
void kov2D_DrawLine(int x1, int y1, int x2, int y2);

// The fast paths of kov2D_DrawLine, for lines whose pixels all lie on the
// canvas. They step byte offsets from the start pixel instead of recomputing
// each pixel's position and take the one-pixel brush straight into the
// buffer; a pixel that would not fit the buffer is skipped, never written, so
// a caller's mistake cannot reach outside it (a line that leaves the canvas
// wraps to other rows instead of being clipped: use kov2D_DrawLine then).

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
