#include <cstdio>

#include "evaporator/command.h"
#include "evaporator/dialogue.h"

// evapdesign: multiple-effect evaporator design, from a case file named on
// the command line or, without arguments, in the dialogue at the console.
int main(int argc, char** argv) {
    if (argc > 1) return evapdesign_command(argc, argv, stdout, stderr);
    Console io{stdin, stdout, stderr};
    return evapdesign_dialogue(io);
}
