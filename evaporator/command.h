#pragma once

#include <cstdio>

// evapdesign's command line: "evapdesign [options] CASEFILE" reads the design
// data from a case file (evaporator/case_file.h), runs design passes,
// equalising the areas between passes until their relative spread is within
// the tolerance, and prints the final design on out; --report writes the
// inputs, the passes and the design to a file as Markdown or CSV. Options and
// usage errors follow cli/cli.h (--help and --version on out). Returns the
// exit status: 0 for a design within the tolerance (and for --help and
// --version); 1 for a case file that cannot be read or is refused, a pass
// that is not feasible, areas not within the tolerance after the last pass
// allowed, or a report that cannot be written; 2 for a command line that
// cannot be taken. Messages go to err.
int evapdesign_command(int argc, char** argv, std::FILE* out, std::FILE* err);
