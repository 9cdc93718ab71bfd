#include "plot/memory.h"

#include <cstdio>
#include <cstdlib>

#include "plot/testing.h"

namespace {
struct MemoryState {
    int failNextRequest = 0;  // test hook: the next request behaves as refused
};
MemoryState memory;
}  // namespace

void plot_testing::fail_next_calloc() { memory.failNextRequest = 1; }

void kov_FatalError(const char* message) {
    std::printf("%s\n", message);
    std::exit(-1);  // the normal exit path: stdio is flushed, files are closed
}

void* kovMemory_Calloc(int size) {
    // The size is taken as the unsigned count it names; a negative size is a
    // request no allocator can meet and fails like any other.
    void* block = nullptr;
    if (memory.failNextRequest) {
        memory.failNextRequest = 0;
    } else {
        block = std::calloc(static_cast<unsigned>(size), 1);
    }
    if (block == nullptr) {
        char message[256];
        std::snprintf(message, sizeof message, "out of memory (kovMemory_Calloc %x bytes)",
                      static_cast<unsigned>(size));
        kov_FatalError(message);
    }
    return block;
}

int kovMemory_Free(void* block) {
    if (block == nullptr) kov_FatalError("attempting to free a null pointer (kovMemory_Free)");
    std::free(block);
    return 0;
}
