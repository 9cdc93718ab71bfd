#include <cstdio>

#include "steamtable/command.h"
#include "steamtable/dialogue.h"

// steamprops: saturated-steam table at the console. Without arguments the
// dialogue on the standard streams; with arguments the command line's table.
int main(int argc, char** argv) {
    if (argc > 1) return steamprops_command(argc, argv, stdout, stderr);
    Console io{stdin, stdout, stderr};
    return steamprops_dialogue(io);
}
