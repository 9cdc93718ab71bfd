#pragma once

#include <cstdio>

// The steamprops command line: saturation states for the pressures or
// temperatures given as options, one table row each, as aligned text or CSV.
// The table goes to out, a message for each value off the saturation curve
// (or a failed write) to err; --help and --version print on out and usage
// errors on err, through cli_parse. Returns the exit status: 0 when every
// row is printed, 1 when a value is refused or the table cannot be written,
// 2 for a command line that cannot be taken (nothing is written to out then).
int steamprops_command(int argc, char** argv, std::FILE* out, std::FILE* err);
