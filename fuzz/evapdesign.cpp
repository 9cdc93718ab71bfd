// The evapdesign dialogue on arbitrary input bytes, read from a memory stream as the
// program reads a pipe: it always ends, with status 0, after output that grows
// at most linearly with the input.

#include <cstddef>
#include <cstdint>

#include "evaporator/dialogue.h"
#include "fuzz/streams.h"
#include "fuzz/targets.h"

namespace {

// One key 'n' (one byte) buys a whole design pass: at most 19 effects give
// about 100 report lines of at most 370 bytes each ("%lf" of the largest
// double). A refused answer or a line without a number costs a reason and a
// prompt, about 120 bytes.
constexpr std::size_t kFixedOutput = 4096;  // bytes
constexpr std::size_t kOutputPerByte = 40960;

}  // namespace

const char* check_evapdesign(const std::uint8_t* data, std::size_t size) {
    fuzz_streams::DialogueRun run;
    if (!fuzz_streams::run_dialogue(evapdesign_dialogue, data, size, &run)) {
        return "no memory streams could be opened for the dialogue";
    }
    if (run.status != 0) return "evapdesign ended with a status other than 0";
    if (run.output.bytes > kFixedOutput + kOutputPerByte * size) {
        return "evapdesign printed more than its input can ask for";
    }
    // At most the one hint that the input looks like a file for the
    // command line, a line of under 256 bytes.
    if (run.errors.bytes >= 256) return "evapdesign said more than one hint on its error stream";
    return nullptr;
}
