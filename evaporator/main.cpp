#include "evaporator/dialogue.h"

int main() { return evapdesign_dialogue(); }
