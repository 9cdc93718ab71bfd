#include "demo/command.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "plot/canvas.h"

namespace {

constexpr const char* kDescription =
    "surfplot: the Mandelbrot set as a shaded 3D surface, drawn with captions into\n"
    "a 24-bit picture and written as a BMP or PNG file. Without arguments it draws\n"
    "the 6000 x 4800 picture 3DEquationPlot12ShadedMandelbrotSet.bmp into the\n"
    "working directory and appends its timing box to ___output_statistics.txt.";

constexpr const char* kNotes =
    "The picture's format comes from the ending of its name, .bmp or .png (lower\n"
    "case), or from --format, whose ending is added to a name that has neither.\n"
    "Without --output the picture is 3DEquationPlot12ShadedMandelbrotSet.bmp (.png\n"
    "with --format png) in the working directory. PNG files are 8-bit RGB.\n"
    "\n"
    "--size takes from 160x120 up to 65536 rows and 715827882 pixels (3 bytes\n"
    "each). At another size the view is the default one at the scale that keeps\n"
    "the 6000 x 4800 framing along the tighter side; --fit instead shows the whole\n"
    "view box and surface below the captions, with a margin of 2 % of the smaller\n"
    "side, seen from the same distance. The captions' font is 4 pixels per font\n"
    "pixel at 6000 x 4800 and in proportion to the smaller of width / 6000 and\n"
    "height / 4800 elsewhere, at least 1.\n"
    "\n"
    "The timing box goes to standard output after the banner and is appended to\n"
    "___output_statistics.txt in the working directory; --quiet and --no-report\n"
    "leave out one or the other. The picture is written whole or not at all: an\n"
    "earlier file of its name stays as it was when the new one cannot be written.\n"
    "The captions' font, kovMSDOS.fon, is looked for in the working directory,\n"
    "beside the program, then in ../share/kovtools/ relative to the program.\n"
    "\n"
    "Exit status: 0 the picture written, 1 the font or the timer could not be\n"
    "opened or the picture could not be written (the reason on standard error),\n"
    "2 a command line that cannot be taken (nothing is drawn or written).\n";

constexpr double kLowestElevation = -90.0;  // degrees: from straight below
constexpr double kHighestElevation = 90.0;  // degrees: from straight above

// Reads WIDTHxHEIGHT. Returns an empty string when the size is taken,
// otherwise why not (the text named in it).
std::string read_size(const std::string& text, int* width, int* height) {
    const std::size_t x = text.find('x');
    int w = 0;
    int h = 0;
    if (x == std::string::npos || !cli_parse_int(std::string_view(text).substr(0, x), &w) ||
        !cli_parse_int(std::string_view(text).substr(x + 1), &h)) {
        return "'" + text + "' is not WIDTHxHEIGHT in whole pixels";
    }
    if (w < kSmallestWidth || h < kSmallestHeight) {
        return "'" + text + "' is below the smallest picture, " + std::to_string(kSmallestWidth) +
               "x" + std::to_string(kSmallestHeight);
    }
    if (h > kCanvasMaxRows) {
        return "'" + text + "' has more than " + std::to_string(kCanvasMaxRows) + " rows";
    }
    if (std::int64_t{w} * h * 3 > INT_MAX) {
        return "'" + text + "' needs more than " + std::to_string(INT_MAX) +
               " bytes at 3 bytes per pixel";
    }
    *width = w;
    *height = h;
    return std::string();
}

CLI::Validator size_check() {
    return CLI::Validator(
        [](std::string& text) {
            int width = 0;
            int height = 0;
            return read_size(text, &width, &height);
        },
        "");
}

CLI::Validator elevation_check() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0.0;
            if (!cli_parse_double(text, &value)) return "'" + text + "' is not a finite number";
            if (value < kLowestElevation || value > kHighestElevation) {
                return "'" + text + "' is not between -90 and 90 degrees";
            }
            return std::string();
        },
        "");
}

CLI::Validator format_check() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text == "bmp" || text == "png") return std::string();
            return "'" + text + "' is not bmp or png";
        },
        "");
}

CLI::Validator name_check() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text.empty()) return "an empty name names no file";
            if (text.back() == '/') return "'" + text + "' names a folder, not a file";
            return std::string();
        },
        "");
}

bool ends_with(const std::string& text, std::string_view ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

int refuse(const std::string& reason) {
    std::fprintf(stderr, "surfplot: %s\nRun with --help for more information.\n", reason.c_str());
    return CLI_USAGE;
}

// The picture's name and format from --output and --format, either of which
// may be missing. Returns CLI_CONTINUE, or CLI_USAGE when they disagree or the
// name gives no format and --format is not there.
int settle_picture(const std::string& output, const std::string& format, SurfplotRequest* request) {
    const PictureFormat asked = format == "png" ? PictureFormat::kPng : PictureFormat::kBmp;
    if (output.empty()) {
        request->format = asked;
        return CLI_CONTINUE;
    }
    const bool png = ends_with(output, ".png");
    if (!png && !ends_with(output, ".bmp")) {
        if (format.empty()) {
            return refuse("--output: cannot tell the format of '" + output +
                          "': end its name in .bmp or .png, or give --format");
        }
        request->name = output;  // the format's ending is added
        request->format = asked;
        return CLI_CONTINUE;
    }
    const PictureFormat named = png ? PictureFormat::kPng : PictureFormat::kBmp;
    if (!format.empty() && named != asked) {
        return refuse("--output '" + output + "' is not a " + format + " name");
    }
    const std::string name = output.substr(0, output.size() - 4);
    if (name.empty() || name.back() == '/') {
        return refuse("--output: '" + output + "' has no name before its ending");
    }
    request->name = name;
    request->format = named;
    return CLI_CONTINUE;
}

}  // namespace

int ParseSurfplotOptions(int argc, char** argv, SurfplotRequest* request) {
    CLI::App app{kDescription};
    cli_setup(app, "surfplot", "surfplot --size 1920x1080 --fit -o mandelbrot.png");
    app.footer(std::string(kNotes) + "\n" + app.get_footer());

    std::string output;
    std::string format;
    std::string size;
    app.add_option("-o,--output", output, "The picture's file, NAME.bmp or NAME.png")
        ->type_name("PATH")
        ->check(name_check());
    app.add_option("--format", format, "bmp or png, for a name that does not say")
        ->type_name("FORMAT")
        ->check(format_check());
    app.add_option("--size", size, "Picture size in pixels (default 6000x4800)")
        ->type_name("WIDTHxHEIGHT")
        ->check(size_check());
    app.add_option("--azimuth", request->azimuth, "Turn about the vertical axis (default 240)")
        ->type_name("DEGREES")
        ->check(cli_finite().description(""));
    app.add_option("--elevation", request->elevation, "Eye above the plane, -90 to 90 (default 30)")
        ->type_name("DEGREES")
        ->check(elevation_check());
    app.add_flag("--fit", request->fit, "The whole view box and surface in the picture");
    bool noReport = false;
    bool quiet = false;
    app.add_flag("--no-report", noReport, "No timing box in ___output_statistics.txt");
    app.add_flag("--quiet", quiet, "No banner and no timing box on the console");

    const int status = cli_parse(app, argc, argv);
    if (status != CLI_CONTINUE) return status;
    if (!size.empty()) read_size(size, &request->width, &request->height);
    request->report = request->report && !noReport;
    request->quiet = request->quiet || quiet;
    return settle_picture(output, format, request);
}

int SurfplotCommand(int argc, char** argv) {
    SurfplotRequest request;
    const int status = ParseSurfplotOptions(argc, argv, &request);
    if (status != CLI_CONTINUE) return status;
    return RunSurfplot(request);
}
