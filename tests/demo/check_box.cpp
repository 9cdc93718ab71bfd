// check_box FILE FRAMES: exit status 0 when FILE holds exactly surfplot's
// statistics box with that frame count, otherwise 1 with the fault on
// standard error. Lets the whole-program test script use the same check as
// the C++ tests.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/statistics_box.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: check_box FILE FRAMES\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string fault = test_support::statistics_box_fault(text, std::atoi(argv[2]));
    if (fault.empty()) return 0;
    std::fprintf(stderr, "%s\n", fault.c_str());
    return 1;
}
