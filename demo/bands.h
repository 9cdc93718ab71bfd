#pragma once

// A picture drawn by several threads at once: the image cut into horizontal
// bands of rows, one thread per band, each band drawn by the whole drawing
// clipped to its rows. Drawing keeps the order of painting within a band, and
// the core writes only inside a band's clip, so the pixels are those of one
// thread drawing the whole picture.

#include <functional>
#include <vector>

#include "plot/image.h"

// The cores this process may run on (its CPU affinity), at least 1.
int AvailableCores();

// The threads a run uses when it is not told: the cores available, at most
// kMostDefaultThreads (every band walks all of the surface's cells, so more
// bands than this cost more in walking than they save in filling).
inline constexpr int kMostDefaultThreads = 8;
int DefaultThreads();

// The least pixels a thread of its own is started for when the run is not
// told its threads: starting and joining a thread costs about as much as
// filling and drawing this many pixels, so a smaller picture is drawn on the
// caller's thread alone.
inline constexpr long long kLeastThreadPixels = 1LL << 16;

// The threads a run of a width x height picture uses: requested when it is
// above 0, else DefaultThreads but at most one for each kLeastThreadPixels
// of the picture, and at least 1.
int ThreadsForPicture(int requested, int width, int height);

// The rows of band k of count: the picture's rows top .. bottom of its clip
// split into count parts whose heights differ by at most one row, the upper
// bands first. count is at least 1.
kov::plot::Image BandOf(const kov::plot::Image& image, int k, int count);

// Calls draw once for each of count bands of the image (count at least 1;
// more bands than rows are not made), each on its own thread but the first,
// which runs on the caller's. Returns what draw returned for the first band.
int DrawInBands(const kov::plot::Image& image, int count,
                const std::function<int(kov::plot::Image&)>& draw);

// The first rows of count bands (count at least 1) of the rows top .. bottom
// (top <= bottom) whose work, work[r - top] for row r (none negative), is
// shared as evenly as whole rows allow: band k starts at the first row where
// the work of the rows above it reaches k / count of the whole. Every band
// keeps at least one row while there are rows for it; the result holds
// min(count, rows) ascending rows, the first of them top. Without any work
// the rows are split as BandOf splits them.
std::vector<int> BalancedBandTops(const std::vector<double>& work, int top, int bottom,
                                  int count);

// Calls draw once for each band of the image's clip that starts at one of
// tops (ascending rows within the clip, the first the clip's top) and ends
// above the next, each on its own thread but the first, which runs on the
// caller's. Returns what draw returned for the first band.
int DrawInBandsFrom(const kov::plot::Image& image, const std::vector<int>& tops,
                    const std::function<int(kov::plot::Image&)>& draw);

// Calls work(k) for k = 0 ... parts - 1 (parts at least 1), the calls shared
// among count threads in runs of consecutive k, the first run on the
// caller's thread; returns once every call is done.
void ShareOut(int parts, int count, const std::function<void(int first, int last)>& work);
