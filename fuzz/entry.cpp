// The libFuzzer entry of one target: KOV_FUZZ_CHECK names its check function.
// A failed check prints its reason and aborts, which libFuzzer reports as a
// crash and keeps the input.

#include <cstdio>
#include <cstdlib>

#include "fuzz/targets.h"

// The plotting component reports zero-length vectors and refused views on
// standard output; a fuzzer would print millions of them. Its own reports go
// to standard error.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const char* reason = KOV_FUZZ_CHECK(data, size)) {
        std::fprintf(stderr, "check failed: %s\n", reason);
        std::abort();
    }
    return 0;
}
