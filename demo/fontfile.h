#pragma once

#include <string>
#include <vector>

// The demo's font file name, "kovMSDOS.fon".
inline constexpr const char* kFontFileName = "kovMSDOS.fon";

// Where the demo looks for its font, in order: the working directory (the
// bare name), beside the program's executable, and ../share/kovtools/
// relative to the executable (an installed copy). exePath is the executable's
// absolute path; when it is empty only the working directory is listed.
std::vector<std::string> FontFileCandidates(const std::string& exePath);

// The running program's own absolute path from /proc/self/exe, or "" when it
// cannot be read.
std::string CurrentExecutablePath();
