#include "linsolve/dialogue.h"

int main() { return linsolve_dialogue(); }
