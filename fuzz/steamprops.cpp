// The steamprops dialogue on arbitrary input bytes, read from a memory stream as the
// program reads a pipe: it always ends, with status 0, after output that grows
// at most linearly with the input.

#include <cstddef>
#include <cstdint>

#include "fuzz/streams.h"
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
    fuzz_streams::DialogueRun run;
    if (!fuzz_streams::run_dialogue(steamprops_dialogue, data, size, &run)) {
        return "no memory streams could be opened for the dialogue";
    }
    if (run.status != 0) return "steamprops ended with a status other than 0";
    if (run.output.bytes > kFixedOutput + kOutputPerByte * size) {
        return "steamprops printed more than its input can ask for";
    }
    if (run.errors.bytes != 0) return "steamprops said something on its error stream";
    return nullptr;
}
