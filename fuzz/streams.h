#pragma once

// Streams for running the console layer and the dialogues on a fuzzer's bytes:
// a memory stream over the bytes as input and a stream that only counts what
// is written to it as output. Neither has a file descriptor, so the console
// layer never takes them for a terminal: no key read waits, no control codes.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "console/console.h"

struct OutputCount {
    std::size_t bytes = 0;
};

namespace fuzz_streams {

inline ssize_t count_write(void* cookie, const char*, std::size_t size) {
    static_cast<OutputCount*>(cookie)->bytes += size;
    return static_cast<ssize_t>(size);
}

// A read-only stream over the bytes, which stay the caller's; an empty input
// is an empty stream. nullptr when the stream cannot be opened.
inline std::FILE* open_input(const std::uint8_t* data, std::size_t size) {
    static constexpr char kNothing = '\0';  // what an empty stream reads from
    const void* bytes = size == 0 ? static_cast<const void*>(&kNothing) : data;
    return fmemopen(const_cast<void*>(bytes), size, "r");  // read only: never written
}

// A write-only stream that only counts what is written through it into
// *count, which must outlive the stream. nullptr when it cannot be opened.
inline std::FILE* open_counter(OutputCount* count) {
    cookie_io_functions_t io{};
    io.write = count_write;
    return fopencookie(count, "w", io);
}

// What a dialogue run on the bytes did: its result and the bytes it wrote
// to its output and its error stream.
struct DialogueRun {
    int status = 0;
    OutputCount output;
    OutputCount errors;
};

// Runs dialogue with the bytes as its input and counters as its output and
// error streams, as the program runs over a pipe. Returns 0 when the streams
// cannot be opened (the dialogue does not run then), 1 otherwise.
inline int run_dialogue(int (*dialogue)(Console&), const std::uint8_t* data, std::size_t size,
                        DialogueRun* run) {
    Console io{open_input(data, size), open_counter(&run->output), open_counter(&run->errors)};
    int opened = io.in != nullptr && io.out != nullptr && io.err != nullptr;
    if (opened) run->status = dialogue(io);
    if (io.err != nullptr) std::fclose(io.err);
    if (io.out != nullptr) std::fclose(io.out);  // counts what is still buffered
    if (io.in != nullptr) std::fclose(io.in);
    return opened;
}

}  // namespace fuzz_streams
