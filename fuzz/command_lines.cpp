// The programs' option parsers on arbitrary argument vectors: the input split
// into arguments at zero bytes (at most kMaxArguments of them), behind the
// program's name. Only parsers that read options and neither compute nor
// touch files are run: surfplot's ParseSurfplotOptions (demo/command.h).
// linsolve and evapdesign have only their whole command, which reads files or
// standard input and writes files, so they are not run here.
//
// What must hold: the parser returns CLI_CONTINUE, 0 or 2 and lets no
// exception out; 0 has printed on its output stream and nothing on its error
// stream, 2 has printed its reason on the error stream and nothing on the
// output stream, CLI_CONTINUE has printed nothing; a request it lets go on is
// one the run can draw (a size from 160x120 up to 65536 rows and INT_MAX
// bytes, finite angles, the elevation within -90 to 90 degrees, a picture
// name that names a file; for a function, an expression that parses, a
// finite rectangle with area and a grid within its bounds).
//
// steamprops_command (steamtable/command.h) is run whole on the same
// arguments: it only computes and prints, on the streams it is given. What
// must hold: no exception; the status 0, 1 or 2; a status of 2 has put
// nothing in the table's stream; a status of 1 has said why on the message
// stream.
//
// Each run gets streams of its own that only count what is written to them,
// so a fuzzer's log shows only findings.

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "demo/command.h"
#include "demo/function_surface.h"
#include "demo/run.h"
#include "fuzz/streams.h"
#include "fuzz/targets.h"
#include "plot/canvas.h"
#include "steamtable/command.h"

using kov::plot::kCanvasMaxRows;

namespace {

constexpr std::size_t kMaxArguments = 16;  // after the program's name

// The arguments in the input: the bytes between zero bytes, a zero byte at
// the very end ending the last one; no input, no arguments.
std::vector<std::string> split_arguments(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < size && arguments.size() < kMaxArguments) {
        std::size_t end = start;
        while (end < size && data[end] != 0) ++end;
        arguments.emplace_back(reinterpret_cast<const char*>(data) + start, end - start);
        start = end + 1;
    }
    return arguments;
}

// What a parser wrote to the streams it was given.
struct Printed {
    OutputCount out;
    OutputCount err;
};

// A parser's run: its status and whether an exception left it.
struct ParseRun {
    int status = 0;
    bool threw = false;
    Printed printed;
};

// Runs parse on program followed by arguments with two counting streams,
// parse(argc, argv, out, err). Returns false when the streams cannot be
// opened (parse does not run then); the counts are complete on return.
template <typename Parse>
bool run_parser(const char* program, const std::vector<std::string>& arguments, Parse parse,
                ParseRun* run) {
    std::vector<std::string> storage;
    storage.emplace_back(program);
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::FILE* out = fuzz_streams::open_counter(&run->printed.out);
    std::FILE* err = fuzz_streams::open_counter(&run->printed.err);
    const bool opened = out != nullptr && err != nullptr;
    if (opened) {
        try {
            run->status = parse(static_cast<int>(storage.size()), argv.data(), out, err);
        } catch (...) {
            run->threw = true;
        }
    }
    if (out != nullptr) std::fclose(out);  // counts what is still buffered
    if (err != nullptr) std::fclose(err);
    return opened;
}

// The streams after a status of a parser that follows cli/cli.h.
const char* check_printed(const ParseRun& run) {
    const Printed& p = run.printed;
    switch (run.status) {
        case CLI_CONTINUE:
            if (p.out.bytes != 0 || p.err.bytes != 0) return "a command line taken printed";
            return nullptr;
        case CLI_SUCCESS:
            if (p.out.bytes == 0) return "status 0 without help or version on standard output";
            if (p.err.bytes != 0) return "status 0 printed on standard error";
            return nullptr;
        case CLI_USAGE:
            if (p.err.bytes == 0) return "status 2 without a reason on standard error";
            if (p.out.bytes != 0) return "status 2 printed on standard output";
            return nullptr;
        default: return "a status other than CLI_CONTINUE, 0 and 2";
    }
}

const char* check_surfplot(const std::vector<std::string>& arguments) {
    SurfplotRequest request;
    ParseRun run;
    const auto parse = [&request](int argc, char** argv, std::FILE* out, std::FILE* err) {
        return ParseSurfplotOptions(argc, argv, &request, out, err);
    };
    if (!run_parser("surfplot", arguments, parse, &run)) {
        return "no counting streams could be opened for the parser";
    }
    if (run.threw) return "an exception left ParseSurfplotOptions";
    if (const char* failure = check_printed(run)) return failure;
    if (run.status != CLI_CONTINUE) return nullptr;

    const SurfplotRequest& r = request;
    if (r.width < kSmallestWidth || r.height < kSmallestHeight) {
        return "surfplot took a size below 160x120";
    }
    if (r.height > kCanvasMaxRows) return "surfplot took more than 65536 rows";
    if (std::int64_t{r.width} * r.height * 3 > INT_MAX) {
        return "surfplot took a picture of more than INT_MAX bytes";
    }
    if (!std::isfinite(r.azimuth)) return "surfplot took an azimuth that is not finite";
    if (!(r.elevation >= -90.0 && r.elevation <= 90.0)) {
        return "surfplot took an elevation outside -90 to 90 degrees";
    }
    if (r.format != PictureFormat::kBmp && r.format != PictureFormat::kPng &&
        r.format != PictureFormat::kSvg) {
        return "surfplot took a format other than BMP, PNG and SVG";
    }
    if (r.format == PictureFormat::kSvg && r.function.empty() && r.dataFile.empty()) {
        return "surfplot took SVG for the Mandelbrot surface, which has no figure";
    }
    if (r.name.empty() || r.name.back() == '/') {
        return "surfplot took a picture name that names no file";
    }
    if (r.function.empty()) return nullptr;
    // A function surface let go on can be evaluated: the expression parses,
    // the rectangle is finite and not empty, the grid within its bounds.
    ExpressionFault fault;
    if (!CheckFunction(r.function, &fault))
        return "surfplot took an expression that does not parse";
    if (!(std::isfinite(r.xLow) && std::isfinite(r.xHigh) && r.xLow < r.xHigh &&
          std::isfinite(r.yLow) && std::isfinite(r.yHigh) && r.yLow < r.yHigh)) {
        return "surfplot took a rectangle that is not finite or has no area";
    }
    for (const int points : {r.xPoints, r.yPoints}) {
        if (points != 0 && (points < kSmallestGridPoints || points > kLargestGridPoints)) {
            return "surfplot took a grid outside its bounds";
        }
    }
    return nullptr;
}

const char* check_steamprops(const std::vector<std::string>& arguments) {
    ParseRun run;
    if (!run_parser("steamprops", arguments, steamprops_command, &run)) {
        return "no counting streams could be opened for steamprops";
    }
    if (run.threw) return "an exception left steamprops_command";
    const Printed& p = run.printed;
    switch (run.status) {
        case 0: return nullptr;
        case 1:
            if (p.err.bytes == 0) return "steamprops refused a value without saying why";
            return nullptr;
        case 2:
            if (p.out.bytes != 0)
                return "steamprops printed on its output for a command line it refused";
            if (p.err.bytes == 0) return "steamprops refused a command line without saying why";
            return nullptr;
        default: return "steamprops returned a status other than 0, 1 and 2";
    }
}

}  // namespace

const char* check_command_lines(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> arguments = split_arguments(data, size);
    if (const char* failure = check_surfplot(arguments)) return failure;
    return check_steamprops(arguments);
}
