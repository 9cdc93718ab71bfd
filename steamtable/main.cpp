#include "steamtable/dialogue.h"

// steamprops: saturated-steam table at the console.
int main() { return steamprops_dialogue(); }
