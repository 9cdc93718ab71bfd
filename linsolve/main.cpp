#include <cstdio>

#include "linsolve/dialogue.h"

// linsolve: linear systems of up to 20 unknowns at the console.
int main() {
    Console io{stdin, stdout};
    return linsolve_dialogue(io);
}
