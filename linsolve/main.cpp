#include <cstdio>

#include "linsolve/command.h"
#include "linsolve/dialogue.h"

// linsolve: without arguments, linear systems of up to 20 unknowns at the
// console; with arguments, the command line that solves a system in a file.
int main(int argc, char** argv) {
    if (argc > 1) {
        linsolve_run_alone_under_address_limit(argv);
        return linsolve_command(argc, argv, stdin, stdout, stderr);
    }
    Console io{stdin, stdout, stderr};
    return linsolve_dialogue(io);
}
