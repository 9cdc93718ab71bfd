#include <cstdio>

#include "steamtable/dialogue.h"

// steamprops: saturated-steam table at the console.
int main() {
    Console io{stdin, stdout};
    return steamprops_dialogue(io);
}
