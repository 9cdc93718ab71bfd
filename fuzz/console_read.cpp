// The console layer's number and key reads on arbitrary bytes, in any order:
// every read ends, a number read that gives up leaves its variable alone, a
// prompt repeats at most once per input line, and a key is never a blank.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "console/console.h"
#include "fuzz/streams.h"
#include "fuzz/targets.h"

namespace {

constexpr int kUntouchedInt = 0x5A5A5A5A;
constexpr double kUntouchedDouble = -12345.678;

bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

// The first byte chooses the reads, two bits each, in a cycle of four:
// 0 an int, 1 a double, 2 and 3 a key. The rest is the input stream.
const char* check_console_read(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return nullptr;
    const unsigned pattern = data[0];
    const std::uint8_t* stream = data + 1;
    const std::size_t streamSize = size - 1;
    std::size_t lines = 0;
    for (std::size_t i = 0; i < streamSize; ++i) lines += stream[i] == '\n';

    OutputCount prompts;  // the prompt is one byte long
    Console io{fuzz_streams::open_input(stream, streamSize), fuzz_streams::open_counter(&prompts)};
    if (io.in == nullptr || io.out == nullptr) {
        if (io.out != nullptr) std::fclose(io.out);
        if (io.in != nullptr) std::fclose(io.in);
        return "no memory streams could be opened for the reads";
    }
    const char* failure = nullptr;
    std::size_t numbers = 0;  // successful number reads
    std::size_t keys = 0;
    for (std::size_t step = 0; failure == nullptr; ++step) {
        if (step > streamSize + 1) {
            failure = "more reads succeeded than the input has bytes";
            break;
        }
        const unsigned op = (pattern >> (2 * (step % 4))) & 3;
        if (op == 0) {
            int value = kUntouchedInt;
            if (!console_read_int(io, "?", &value)) {
                if (value != kUntouchedInt) failure = "a failed int read changed its variable";
                break;
            }
            ++numbers;
        } else if (op == 1) {
            double value = kUntouchedDouble;
            if (!console_read_double(io, "?", &value)) {
                if (!(value == kUntouchedDouble)) {
                    failure = "a failed double read changed its variable";
                }
                break;
            }
            ++numbers;
        } else {
            const int key = console_read_key(io);
            if (key == CONSOLE_KEY_EOF) break;
            if (key < 0 || key > UCHAR_MAX || is_blank(key)) failure = "a key read gave a blank";
            ++keys;
        }
    }
    std::fclose(io.out);
    std::fclose(io.in);
    if (failure == nullptr && prompts.bytes > numbers + lines + 1) {
        failure = "a number prompt was repeated more often than the input has lines";
    }
    if (failure == nullptr && numbers + keys > streamSize) {
        failure = "more reads succeeded than the input has bytes";
    }
    return failure;
}
