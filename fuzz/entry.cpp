#include "fuzz/entry.h"

#include <cstdio>
#include <cstdlib>

#include "fuzz/streams.h"
#include "plot/testing.h"

namespace {

// The plotting component reports zero-length vectors, refused views and files
// it cannot open; a fuzzer would print millions of them. While fuzzing they
// go to a stream that only counts them, never to a standard stream.
struct MessageSink {
    OutputCount messages;
    std::FILE* stream = nullptr;
};
MessageSink sink;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sink.stream = fuzz_streams::open_counter(&sink.messages);
    if (sink.stream == nullptr) std::abort();
    plot_testing::redirect_messages(sink.stream);
    return 0;
}

int fuzz_entry(FuzzCheck check, const std::uint8_t* data, std::size_t size) {
    if (const char* reason = check(data, size)) {
        std::fprintf(stderr, "check failed: %s\n", reason);
        std::abort();
    }
    return 0;
}
