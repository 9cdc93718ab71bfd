#pragma once

#include <cstdio>

// linsolve's command line: solves the system in a file (or on standard input)
// and prints the solution for scripts. argv[0] is the program; argv[1] on
// are the options and the file (see the program's --help). Reads the file
// named, or in for the file "-"; writes the solution (and --help, --version)
// to out and messages to err. Returns the exit status: 0 solved (also with a
// note that QR was used or a warning on the error bound), 1 when the file
// cannot be read, is not a system, the system has no unique solution, its
// solution is beyond the range of doubles or cannot be written, 2 for a
// command line that cannot be taken; --help and --version return 0.
int linsolve_command(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err);

// Under an address-space limit (ulimit -v), runs the program again with
// OpenBLAS kept to one thread, whose work buffer then cannot be taken by a
// worker thread; returns when that is not needed or cannot be done. main
// calls it before linsolve_command, as the environment it sets is read only
// when the library is loaded.
void linsolve_run_alone_under_address_limit(char** argv);
