#pragma once

// Runs code as a console program would run over a pipe: standard input is the
// fuzzer's bytes, standard output a counter, and the file descriptors 0 and 1
// point at /dev/null meanwhile, so the console layer sees no terminal (no key
// read waits, no control codes). Everything is put back afterwards.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct OutputCount {
    std::size_t bytes = 0;
};

namespace fuzz_capture {

inline ssize_t count_write(void* cookie, const char*, std::size_t size) {
    static_cast<OutputCount*>(cookie)->bytes += size;
    return static_cast<ssize_t>(size);
}

// A read-only stream over the bytes; an empty input is /dev/null.
inline std::FILE* open_input(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return std::fopen("/dev/null", "r");
    return fmemopen(const_cast<std::uint8_t*>(data), size, "r");
}

// A write-only stream that only counts what is written through it.
inline std::FILE* open_counter(OutputCount* count) {
    cookie_io_functions_t io{};
    io.write = count_write;
    return fopencookie(count, "w", io);
}

}  // namespace fuzz_capture

// Calls run() with the bytes on standard input and counts its standard output.
// Returns run()'s result.
template <class Run>
int run_as_program(const std::uint8_t* data, std::size_t size, OutputCount* count, Run run) {
    std::fflush(stdout);
    const int savedIn = dup(STDIN_FILENO);
    const int savedOut = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    close(null);

    std::FILE* const realIn = stdin;
    std::FILE* const realOut = stdout;
    stdin = fuzz_capture::open_input(data, size);
    stdout = fuzz_capture::open_counter(count);
    const int result = run();
    std::fclose(stdout);
    std::fclose(stdin);
    stdin = realIn;
    stdout = realOut;

    dup2(savedIn, STDIN_FILENO);
    dup2(savedOut, STDOUT_FILENO);
    close(savedIn);
    close(savedOut);
    return result;
}
