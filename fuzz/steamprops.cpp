// steamprops over arbitrary standard input: the dialogue always ends, with
// status 0, after output that grows at most linearly with the input.

#include <cstddef>
#include <cstdint>

#include "fuzz/capture.h"
#include "fuzz/targets.h"
#include "steamtable/dialogue.h"

namespace {

// A cycle takes at least three input bytes (a key, a one-digit number, 'y')
// and prints under 1200 bytes even with three 309-digit "%lf" values; a line
// without a number costs one prompt of 29 bytes.
constexpr std::size_t kFixedOutput = 2048;  // bytes
constexpr std::size_t kOutputPerByte = 512;

}  // namespace

const char* check_steamprops(const std::uint8_t* data, std::size_t size) {
    OutputCount out;
    const int status = run_as_program(data, size, &out, [] { return steamprops_dialogue(); });
    if (status != 0) return "steamprops ended with a status other than 0";
    if (out.bytes > kFixedOutput + kOutputPerByte * size) {
        return "steamprops printed more than its input can ask for";
    }
    return nullptr;
}
