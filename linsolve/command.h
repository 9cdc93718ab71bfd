#pragma once

// linsolve's command line: solves the system in a file (or on standard input)
// and prints the solution for scripts. argv[0] is the program; argv[1] on
// are the options and the file (see the program's --help). Reads the file
// named, writes the solution to standard output and messages to standard
// error. Returns the exit status: 0 solved (also with a note that QR was used
// or a warning on the error bound), 1 when the file cannot be read, is not a
// system, the system has no unique solution, its solution is beyond the range
// of doubles or cannot be written, 2 for a command line that cannot be taken;
// --help and --version return 0.
int linsolve_command(int argc, char** argv);
