// The linsolve dialogue on arbitrary input bytes, read from a memory stream as the
// program reads a pipe: it always ends, with status 0, after output that grows
// at most linearly with the input.

#include <cstddef>
#include <cstdint>

#include "fuzz/streams.h"
#include "fuzz/targets.h"
#include "linsolve/dialogue.h"

namespace {

// The solution is printed once: 20 lines of at most 330 bytes ("%lf" of the
// largest double). Every other output answers an input item of at least two
// bytes (a number and its separator): the heading and count prompt (81
// bytes) or one coefficient prompt; a line without a number costs one prompt.
constexpr std::size_t kFixedOutput = 8192;  // bytes
constexpr std::size_t kOutputPerByte = 64;

}  // namespace

const char* check_linsolve(const std::uint8_t* data, std::size_t size) {
    fuzz_streams::DialogueRun run;
    if (!fuzz_streams::run_dialogue(linsolve_dialogue, data, size, &run)) {
        return "no memory streams could be opened for the dialogue";
    }
    if (run.status != 0) return "linsolve ended with a status other than 0";
    if (run.output.bytes > kFixedOutput + kOutputPerByte * size) {
        return "linsolve printed more than its input can ask for";
    }
    // At most the one hint that the input looks like a file for the
    // command line, a line of under 256 bytes.
    if (run.errors.bytes >= 256) return "linsolve said more than one hint on its error stream";
    return nullptr;
}
