#pragma once

// Shared by the measurement programs that time other programs as child
// processes: a scratch folder to run them in, the run itself, and what the
// figures are reduced to. One copy, so that every program measures a run the
// same way.

#include <chrono>
#include <string>
#include <vector>

namespace child_runs {

// The median of the values: the middle one of an odd count, the mean of the
// middle two of an even count; 0 when there are none.
double median(std::vector<double> values);

// The seconds on the steady clock from start to the call.
double seconds_since(std::chrono::steady_clock::time_point start);

// The surfplot executable this build makes, by its absolute path.
const char* surfplot_program();

// Creates a fresh folder /tmp/<prefix>.XXXXXX holding a copy of the build's
// font as kovMSDOS.fon (surfplot reads it from its working folder). Returns
// the folder's path, or "" when no folder can be created (errno says why);
// throws std::filesystem::filesystem_error when the font cannot be copied.
// The caller removes the folder.
std::string make_scratch_folder(const std::string& prefix);

// How a child run went.
struct ChildRun {
    bool ok = false;    // it ran and exited with status 0
    double wall = 0.0;  // seconds, from before the fork to the end of the wait
    double cpu = 0.0;   // seconds, the child's user + system time
};

// Runs argv[0] (a path, or a name looked up on PATH) with the rest of argv as
// its arguments, in folder, with standard output and error on /dev/null, and
// waits for it. Returns whether it exited with status 0, and its wall and CPU
// seconds (both 0 when it could not be started or waited for).
ChildRun run_in(const std::string& folder, const std::vector<std::string>& argv);

// The path of the first executable called name in the folders on PATH, in
// PATH's order; "" when there is none.
std::string find_program(const std::string& name);

// The frame time of the last statistics box filed in the report at
// reportPath, in seconds: the number after the last '|' before " ms/frame"
// on the box's ms/frame line (two decimals of a millisecond). -1 when the
// report cannot be read or holds no such line.
double filed_frame_seconds(const std::string& reportPath);

}  // namespace child_runs
