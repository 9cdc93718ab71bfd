#pragma once

// How many threads the plotting component's own work (compressing a
// picture's bands) and the figure layer's edge pass may share out among.

#include <functional>

namespace kov::plot {

// The cores this process may run on (its CPU affinity), at least 1.
int available_cores();

// Calls work(k) for k = 0 ... count - 1 at once, each on a thread of its own
// but work(0), which runs on the caller's; a thread that cannot be started
// (refused by the system, or no memory for it) leaves its call and the ones
// after it to the caller. Returns once every call is
// done.
void run_at_once(int count, const std::function<void(int)>& work);

}  // namespace kov::plot
