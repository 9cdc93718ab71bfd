#include "demo/command.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "demo/function_surface.h"
#include "figure/colormap.h"
#include "figure/type.h"
#include "plot/canvas.h"
#include "plot/messages.h"

namespace {

constexpr const char* kDescription =
    "surfplot: the Mandelbrot set as a shaded 3D surface, drawn with captions into\n"
    "a 24-bit picture and written as a BMP or PNG file. Without arguments it draws\n"
    "the 6000 x 4800 picture 3DEquationPlot12ShadedMandelbrotSet.bmp into the\n"
    "working directory and appends its timing box to ___output_statistics.txt.\n"
    "With --function it draws the surface z = f(x, y) of an expression instead.";

constexpr const char* kNotes =
    "The picture's format comes from the ending of its name, .bmp, .png or .svg\n"
    "(in either case: .PNG too), or from --format, whose ending is added to a\n"
    "name that has none of them. SVG is written for the figures of --function\n"
    "and --data (a command line asking it for the Mandelbrot surface is refused):\n"
    "the same figure as vector shapes, text in the figure's font family; a map's\n"
    "colours are one embedded PNG of the plot's pixels, its contour lines paths.\n"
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
    "Surfaces of any function: --function EXPR draws z = EXPR over the rectangle\n"
    "--x MIN:MAX by --y MIN:MAX (default -5:5 each; finite, MIN < MAX). EXPR is\n"
    "read by muparser in the variables x and y: + - * / ^, comparisons, a ? b : c,\n"
    "sin cos tan asin acos atan sinh cosh tanh asinh acosh atanh log2 log10 log ln\n"
    "exp sqrt sign rint abs min max sum avg, the constants _pi and _e. It is\n"
    "evaluated as written, one operation after another, no constants folded first.\n"
    "--grid NxM evaluates it at N points along x and M along y, the rectangle's\n"
    "edges included, so (N-1) x (M-1) cells; from 2 up to 4096 points each way.\n"
    "--step S takes the whole number of cells nearest to (MAX - MIN) / S along\n"
    "each axis instead. The default grid has one cell per 6 pixels of the\n"
    "picture's smaller side, 50 to 800 cells each way. A function is drawn as a\n"
    "figure: an axes box (back panes and grid behind the surface, near edges over\n"
    "it) with ticks at round values and their labels, axis titles (--xlabel,\n"
    "--ylabel, --zlabel; x, y, z by default) and a title (--title; \"z = EXPR\"),\n"
    "the surface coloured by height through --colormap (viridis by default) and\n"
    "lit from beside the eye, and a colour bar. The box spans the rectangle and\n"
    "the finite values' range (a constant gets value -/+ max(1, |value|) / 2;\n"
    "an end within 5 % of the span short of a tick goes out to it), or\n"
    "--zrange MIN:MAX, where the surface is cut and cells wholly outside are left\n"
    "out. Each axis is scaled to the box before the light is taken, so the\n"
    "picture does not depend on the units; --aspect xy draws x and y to one\n"
    "scale, --aspect equal x, y and z. --no-shading, --no-axes, --no-colorbar,\n"
    "--no-smooth leave out their part; --mesh draws grid lines on the surface.\n"
    "The type is an outline font (--font FILE, or DejaVu Sans as fontconfig\n"
    "finds it), 17 pixels to the em, 2 % of the picture's height on pictures\n"
    "over 850 rows and a 28th of it (at least 9) below 476; without one it is\n"
    "the 8x8 font, and a notice says so. A picture too narrow for the colour bar\n"
    "beside the box is drawn without it, with a notice. A cell with a corner\n"
    "where the value is not finite is left out and counted on standard error\n"
    "after the picture is written. The timing box's title is \"z = EXPR\", cut\n"
    "to 69 characters with \"...\". Without --output the picture is\n"
    "ShadedFunctionSurface.bmp (.png or .svg with --format png or svg).\n"
    "\n"
    "A function is refused, status 2, when EXPR does not parse, names another\n"
    "variable or function, assigns or lists values (the position of the fault\n"
    "shown); when a range is not MIN < MAX in finite numbers or too narrow for its\n"
    "grid's points to be distinct doubles; when --grid asks for fewer than 2 or\n"
    "more than 4096 points along an axis, or --step (a finite number above 0) for\n"
    "more than 4096. It ends the run with status 1, nothing written, when no grid\n"
    "point has a finite value, when every cell has a corner without one, or when\n"
    "its values do not fit into memory.\n"
    "\n"
    "The Mandelbrot surface as a figure: --axes draws it with the axes box, ticks,\n"
    "axis titles (Re c, Im c, height by default), a title and a colour bar, the\n"
    "surface coloured by height through --colormap (viridis by default);\n"
    "--colormap alone colours it with the colour bar and title but no axes box.\n"
    "The figure's options above (--zrange, --aspect, --title, --xlabel, --mesh,\n"
    "--no-shading, --font, ...) apply to it too. Its heights are taken on a grid\n"
    "of about one cell per pixel of the box, the full 0.005 grid at most.\n"
    "\n"
    "Surfaces of data: --data FILE (- for standard input) draws the heights in a\n"
    "text file as the same figure: a matrix (a line per y, a value per x; --x and\n"
    "--y MIN:MAX give its coordinates, by default the column and row numbers\n"
    "from 0), x y z columns on a rectangular grid in any order (a line with three\n"
    "fields throughout), or CSV whose header row names its columns (--columns\n"
    "X,Y,Z by name or number from 1; by default those named x, y and z, else the\n"
    "first three). --layout matrix|columns says which when the file cannot.\n"
    "Fields are separated by commas or white space; an empty field, nan or the\n"
    "--missing TEXT is a missing value, and the cells at it are left out and\n"
    "counted on standard error. '#' starts a comment; blank lines are skipped.\n"
    "A file that cannot be read as a grid of 2 to 4096 points each way ends the\n"
    "run with status 1, nothing written, naming the file, line and column of\n"
    "the first fault. The title is the file's name without its folders\n"
    "(\"standard input\" for -). Without --output the picture is\n"
    "ShadedDataSurface.bmp.\n"
    "\n"
    "A grid of a function or a file with more points along an axis than the\n"
    "figure's box has pixels along it is drawn on about one point per pixel:\n"
    "each kept point stands for the points nearest to it, with its own height\n"
    "where they are smooth and their peak or pit where one stands out alone;\n"
    "the box, the colour bar and the cells left out count the whole grid.\n"
    "\n"
    "Maps and contour lines: --view map draws the surface of a function or a data\n"
    "file from straight above, x to the right and y up, each pixel in the colour\n"
    "of the value interpolated between its cell's four corners, in a frame with\n"
    "ticks, axis titles, the title and the colour bar (--aspect xy or equal: one\n"
    "unit of x as long as one of y). --contours N draws contour lines at about N\n"
    "round levels inside the z range (1 to 100), --contours LIST at the levels\n"
    "listed (numbers separated by commas, such as 0.5 or -1,0,2.5; a single\n"
    "level is written with its point, 5.0); black on the map, dark grey on the\n"
    "box's floor in the 3D view, each level marked across the colour bar.\n"
    "--contour-labels writes the levels along the map's lines. --azimuth,\n"
    "--elevation and --mesh do not apply to a map; --contour-labels needs\n"
    "--contours and --view map.\n"
    "\n"
    "With options every message goes to standard error, starting \"surfplot:\".\n"
    "Exit status: 0 the picture written, 1 the font or the timer could not be\n"
    "opened, the picture could not be written, memory ran out, the data file\n"
    "could not be read or the surface has no cell with four finite corners (the reason on standard error; then nothing\n"
    "is written), 2 a command line that cannot be taken (nothing is drawn or\n"
    "written).\n";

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
    if (h > kov::plot::kCanvasMaxRows) {
        return "'" + text + "' has more than " + std::to_string(kov::plot::kCanvasMaxRows) + " rows";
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
            if (text == "bmp" || text == "png" || text == "svg") return std::string();
            return "'" + text + "' is not bmp, png or svg";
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

// Reads MIN:MAX: two finite numbers, MIN < MAX. Returns an empty string when
// the range is taken, otherwise why not.
std::string read_range(const std::string& text, double* low, double* high) {
    const std::size_t colon = text.find(':');
    double a = 0.0;
    double b = 0.0;
    if (colon == std::string::npos ||
        !cli_parse_double(std::string_view(text).substr(0, colon), &a) ||
        !cli_parse_double(std::string_view(text).substr(colon + 1), &b)) {
        return "'" + text + "' is not MIN:MAX in finite numbers";
    }
    if (!(a < b)) return "'" + text + "' does not have MIN < MAX";
    *low = a;
    *high = b;
    return std::string();
}

CLI::Validator range_check() {
    return CLI::Validator(
        [](std::string& text) {
            double low = 0.0;
            double high = 0.0;
            return read_range(text, &low, &high);
        },
        "");
}

// Reads NxM grid points, each from kSmallestGridPoints to kLargestGridPoints.
std::string read_grid(const std::string& text, int* xPoints, int* yPoints) {
    const std::size_t x = text.find('x');
    int n = 0;
    int m = 0;
    if (x == std::string::npos || !cli_parse_int(std::string_view(text).substr(0, x), &n) ||
        !cli_parse_int(std::string_view(text).substr(x + 1), &m)) {
        return "'" + text + "' is not NxM in whole points";
    }
    if (n < kSmallestGridPoints || m < kSmallestGridPoints || n > kLargestGridPoints ||
        m > kLargestGridPoints) {
        return "'" + text + "' is not from " + std::to_string(kSmallestGridPoints) + " to " +
               std::to_string(kLargestGridPoints) + " points along each axis";
    }
    *xPoints = n;
    *yPoints = m;
    return std::string();
}

CLI::Validator grid_check() {
    return CLI::Validator(
        [](std::string& text) {
            int n = 0;
            int m = 0;
            return read_grid(text, &n, &m);
        },
        "");
}

// Threads drawing the picture: a whole number from 1 to kMostThreads.
constexpr int kMostThreads = 64;

CLI::Validator threads_check() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int value = 0;
            if (!cli_parse_int(text, &value) || value < 1 || value > kMostThreads) {
                return "'" + text + "' is not a whole number from 1 to " +
                       std::to_string(kMostThreads);
            }
            return std::string();
        },
        "");
}

CLI::Validator step_check() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0.0;
            if (!cli_parse_double(text, &value) || !(value > 0.0)) {
                return "'" + text + "' is not a finite number above 0";
            }
            return std::string();
        },
        "");
}

// Whether text ends in ending (given in lower case), letters in either case:
// plot.PNG and plot.Bmp name their formats as plot.png and plot.bmp do.
bool ends_with(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) return false;
    const std::size_t start = text.size() - ending.size();
    for (std::size_t i = 0; i < ending.size(); ++i) {
        const char c = text[start + i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != ending[i]) return false;
    }
    return true;
}

int refuse(std::FILE* err, const std::string& reason) {
    std::fprintf(err, "surfplot: %s\nRun with --help for more information.\n", reason.c_str());
    return CLI_USAGE;
}

// The picture's name and format from --output and --format, either of which
// may be missing. Returns CLI_CONTINUE, or CLI_USAGE when they disagree or the
// name gives no format and --format is not there (the reason on err).
int settle_picture(const std::string& output, const std::string& format, SurfplotRequest* request,
                   std::FILE* err) {
    struct Named {
        std::string_view word;  // --format's word; the ending is a point and it
        PictureFormat format;
    };
    constexpr Named kFormats[] = {{"bmp", PictureFormat::kBmp},
                                  {"png", PictureFormat::kPng},
                                  {"svg", PictureFormat::kSvg}};
    PictureFormat asked = PictureFormat::kBmp;
    const Named* named = nullptr;
    for (const Named& f : kFormats) {
        if (format == f.word) asked = f.format;
        if (ends_with(output, "." + std::string(f.word))) named = &f;
    }
    if (output.empty()) {
        request->format = asked;
        return CLI_CONTINUE;
    }
    if (named == nullptr) {
        if (format.empty()) {
            return refuse(err, "--output: cannot tell the format of '" + output +
                                   "': end its name in .bmp, .png or .svg, or give --format");
        }
        request->name = output;  // the format's ending is added
        request->format = asked;
        return CLI_CONTINUE;
    }
    if (!format.empty() && named->format != asked) {
        return refuse(err, "--output '" + output + "' is not a " + format + " name");
    }
    const std::string name = output.substr(0, output.size() - 4);
    if (name.empty() || name.back() == '/') {
        return refuse(err, "--output: '" + output + "' has no name before its ending");
    }
    request->name = name;
    request->ending = output.substr(name.size());  // the file keeps the name as given
    request->format = named->format;
    return CLI_CONTINUE;
}

// The grid's points along one axis: distinct values, so that every cell has
// width. Returns an empty string when they are, otherwise why not.
std::string check_distinct(const char* axis, double low, double high, int points) {
    const std::vector<double> values = FunctionGridValues(low, high, points);
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        if (!(values[i] < values[i + 1])) {
            return std::string("--") + axis + ": the range is too narrow for " +
                   std::to_string(points) + " distinct points";
        }
    }
    return std::string();
}

// The function's part of the request: the expression parsed, the ranges
// read, the grid from --grid, --step or the picture's size. Returns
// CLI_CONTINUE, or CLI_USAGE with the reason printed on err.
int settle_function(const std::string& function, const std::string& xRange,
                    const std::string& yRange, const std::string& grid, double step,
                    SurfplotRequest* request, std::FILE* err) {
    ExpressionFault fault;
    if (!CheckFunction(function, &fault)) {
        return refuse(err, "--function: " + DescribeFault(function, fault));
    }
    request->function = function;
    if (!xRange.empty()) read_range(xRange, &request->xLow, &request->xHigh);
    if (!yRange.empty()) read_range(yRange, &request->yLow, &request->yHigh);
    if (!grid.empty()) {
        read_grid(grid, &request->xPoints, &request->yPoints);
    } else if (step > 0.0) {
        request->xPoints = StepGridPoints(request->xLow, request->xHigh, step);
        request->yPoints = StepGridPoints(request->yLow, request->yHigh, step);
        const char* axis = request->xPoints == 0 ? "x" : "y";
        if (request->xPoints == 0 || request->yPoints == 0) {
            return refuse(err, "--step: " + cli_format("%g", step) + " gives more than " +
                                   std::to_string(kLargestGridPoints) + " points along " + axis);
        }
    } else {
        request->xPoints = DefaultGridPoints(request->width, request->height);
        request->yPoints = request->xPoints;
    }
    for (const std::string& why :
         {check_distinct("x", request->xLow, request->xHigh, request->xPoints),
          check_distinct("y", request->yLow, request->yHigh, request->yPoints)}) {
        if (!why.empty()) return refuse(err, why);
    }
    return CLI_CONTINUE;
}

// Options that do not fit the view: the map is seen from straight above and
// has no mesh; contour labels are written on a map's lines. Returns why the
// first such option is refused, or an empty string.
std::string misplaced_view_option(const CLI::App& app, bool map, bool contours) {
    if (map) {
        for (const char* name : {"--azimuth", "--elevation", "--mesh"}) {
            if (app.get_option(name)->count() > 0) {
                return std::string(name) + " does not apply to --view map, seen from straight "
                                           "above without a mesh";
            }
        }
    }
    if (app.get_option("--contour-labels")->count() > 0) {
        if (!contours) return "--contour-labels requires --contours";
        if (!map) return "--contour-labels requires --view map: levels are written on the map";
    }
    return std::string();
}

}  // namespace

int ParseSurfplotOptions(int argc, char** argv, SurfplotRequest* request, std::FILE* out,
                         std::FILE* err) {
    CLI::App app{kDescription};
    cli_setup(app, "surfplot", "surfplot --size 1920x1080 --fit -o mandelbrot.png");
    app.footer(std::string(kNotes) + "\n" + app.get_footer());

    std::string output;
    std::string format;
    std::string size;
    app.add_option("-o,--output", output, "The picture's file, NAME.bmp, NAME.png or NAME.svg")
        ->type_name("PATH")
        ->check(name_check());
    app.add_option("--format", format, "bmp, png or svg, for a name that does not say")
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
    app.add_option("--threads", request->threads,
                   "Threads drawing the picture, each a band of rows (default: the cores)")
        ->type_name("N")
        ->check(threads_check());
    bool noReport = false;
    bool quiet = false;
    app.add_flag("--no-report", noReport, "No timing box in ___output_statistics.txt");
    app.add_flag("--quiet", quiet, "No banner and no timing box on the console");
    std::string function;
    std::string xRange;
    std::string yRange;
    std::string grid;
    double step = 0.0;
    CLI::Option* functionOption =
        app.add_option("--function", function, "Draw z = EXPR of x and y instead (muparser)")
            ->type_name("EXPR");
    std::string dataFile;
    std::string layout;
    CLI::Option* dataOption =
        app.add_option("--data", dataFile,
                       "Draw the heights in FILE instead: a matrix, x y z columns or CSV")
            ->type_name("FILE|-")
            ->excludes(functionOption);
    // Options of a surface on a grid, a function's or a file's, and of a
    // figure, which the Mandelbrot surface is drawn as with --axes or
    // --colormap: checked below, as CLI11 knows no option that needs either
    // of several.
    std::vector<CLI::Option*> surfaceOptions;
    std::vector<CLI::Option*> figureOptions;
    surfaceOptions.push_back(app.add_option("--x", xRange,
                                            "The function's x range (default -5:5), a matrix's "
                                            "x coordinates (default its column numbers from 0)")
                                 ->type_name("MIN:MAX")
                                 ->check(range_check()));
    surfaceOptions.push_back(app.add_option("--y", yRange,
                                            "The function's y range (default -5:5), a matrix's "
                                            "y coordinates (default its row numbers from 0)")
                                 ->type_name("MIN:MAX")
                                 ->check(range_check()));
    app.add_option("--layout", layout, "The data's layout (default: auto)")
        ->type_name("auto|matrix|columns")
        ->check(CLI::IsMember({"auto", "matrix", "columns"}))
        ->needs(dataOption);
    app.add_option("--missing", request->data.missing,
                   "This field, too, is a missing value (besides empty fields and nan)")
        ->type_name("TEXT")
        ->needs(dataOption);
    app.add_option("--columns", request->data.columns,
                   "The x, y and z columns, by header name or number from 1")
        ->type_name("X,Y,Z")
        ->check(CLI::Validator([](std::string& text) { return CheckDataColumns(text); }, ""))
        ->needs(dataOption);
    CLI::Option* gridOption =
        app.add_option("--grid", grid, "Grid points along x and y, 2 to 4096 each")
            ->type_name("NxM")
            ->check(grid_check())
            ->needs(functionOption);
    app.add_option("--step", step, "The grid's step along x and y instead of --grid")
        ->type_name("S")
        ->check(step_check())
        ->needs(functionOption)
        ->excludes(gridOption);

    // The function's figure.
    kov::figure::FigureStyle& figure = request->figure;
    std::string colormap;
    std::string zRange;
    std::string aspect;
    bool noShading = false;
    bool noAxes = false;
    bool noColorbar = false;
    bool noSmooth = false;
    bool axes = false;
    CLI::Option* colormapOption = app.add_option("--colormap", colormap,
                   std::string("Colour by height: ") + kov::figure::kColormapNames +
                       " (default viridis)")
        ->type_name("MAP")
        ->check(CLI::Validator(
            [](std::string& text) {
                return kov::figure::ParseColormap(text) ? std::string()
                                                        : "'" + text + "' is not a colour map";
            },
            ""));
    CLI::Option* axesOption =
        app.add_flag("--axes", axes, "The Mandelbrot surface as a figure: axes box, colour bar");
    figureOptions.push_back(
        app.add_option("--zrange", zRange, "The z range shown; the surface cut at its planes")
            ->type_name("MIN:MAX")
            ->check(range_check()));
    figureOptions.push_back(
        app.add_option("--aspect", aspect,
                       "auto, xy (x and y to scale) or equal (x, y, z to scale)")
            ->type_name("auto|xy|equal")
            ->check(CLI::IsMember({"auto", "xy", "equal"})));
    // The figure's texts and flags, each only with a figure.
    const auto text = [&](const char* name, std::string& value, const char* help) {
        figureOptions.push_back(app.add_option(name, value, help)->type_name("TEXT"));
    };
    text("--title", figure.title, "The figure's title (default z = EXPR)");
    text("--xlabel", figure.xLabel, "The x axis's title (default x)");
    text("--ylabel", figure.yLabel, "The y axis's title (default y)");
    text("--zlabel", figure.zLabel, "The z axis's title (default z)");
    const auto flag = [&](const char* name, bool& value, const char* help) {
        figureOptions.push_back(app.add_flag(name, value, help));
        return figureOptions.back();
    };
    flag("--no-shading", noShading, "Colour by height alone, without light");
    flag("--no-axes", noAxes, "No axes box, ticks or axis titles")->excludes(axesOption);
    flag("--no-colorbar", noColorbar, "No colour bar");
    flag("--no-smooth", noSmooth, "Edges as drawn, not blended with their neighbours");
    app.add_option("--font", request->fontFile,
                   std::string("The figure's outline font (default: ") + kFigureFamily +
                       ", found with fontconfig)")
        ->type_name("FILE")
        ->check(CLI::Validator(
            [](std::string& text) {
                return kov::figure::Typeface::Open(text)
                           ? std::string()
                           : "'" + text + "' is not a font file FreeType can read";
            },
            ""));
    figureOptions.push_back(app.get_option("--font"));
    flag("--mesh", figure.mesh, "Grid lines on the surface, at most 50 per axis");
    std::string view;
    std::string contours;
    surfaceOptions.push_back(
        app.add_option("--view", view, "3d (the box, default) or map (from straight above)")
            ->type_name("3d|map")
            ->check(CLI::IsMember({"3d", "map"})));
    surfaceOptions.push_back(
        app.add_option("--contours", contours, "Contour lines: about N round levels, or these")
            ->type_name("N|LIST")
            ->check(CLI::Validator(
                [](std::string& text) {
                    kov::figure::ContourRequest levels;
                    return kov::figure::ParseContourRequest(text, &levels);
                },
                "")));
    surfaceOptions.push_back(app.add_flag("--contour-labels", figure.contourLabels,
                                          "The levels written along the map's lines"));

    const int status = cli_parse(app, argc, argv, out, err);
    if (status != CLI_CONTINUE) return status;
    const bool gridSurface = functionOption->count() > 0 || dataOption->count() > 0;
    for (const CLI::Option* option : surfaceOptions) {
        if (option->count() > 0 && !gridSurface) {
            return refuse(err, option->get_name() + " requires --function or --data");
        }
    }
    const bool mandelbrotFigure =
        !gridSurface && (axesOption->count() > 0 || colormapOption->count() > 0);
    for (const CLI::Option* option : figureOptions) {
        if (option->count() > 0 && !gridSurface && !mandelbrotFigure) {
            return refuse(err, option->get_name() +
                                   " requires --function, --data, --axes or --colormap");
        }
    }
    request->mandelbrotFigure = mandelbrotFigure;
    if (mandelbrotFigure) {
        // The plane's axes by default; the axes box only with --axes.
        const struct {
            const char* option;
            std::string* value;
            const char* fallback;
        } titles[] = {{"--xlabel", &figure.xLabel, kMandelbrotXLabel},
                      {"--ylabel", &figure.yLabel, kMandelbrotYLabel},
                      {"--zlabel", &figure.zLabel, kMandelbrotZLabel}};
        for (const auto& title : titles)
            if (app.get_option(title.option)->count() == 0) *title.value = title.fallback;
        noAxes = !axes;
    }
    figure.map = view == "map";
    const std::string misplaced = misplaced_view_option(app, figure.map, !contours.empty());
    if (!misplaced.empty()) return refuse(err, misplaced);
    if (!contours.empty()) kov::figure::ParseContourRequest(contours, &request->contours);
    if (!colormap.empty()) figure.colormap = *kov::figure::ParseColormap(colormap);
    if (!zRange.empty()) {
        read_range(zRange, &request->zLow, &request->zHigh);
        request->zRange = true;
    }
    if (aspect == "xy") figure.aspect = kov::figure::Aspect::xy;
    if (aspect == "equal") figure.aspect = kov::figure::Aspect::equal;
    figure.shading = !noShading;
    figure.axes = !noAxes;
    figure.colorbar = !noColorbar;
    figure.smooth = !noSmooth;
    if (!size.empty()) read_size(size, &request->width, &request->height);
    request->report = request->report && !noReport;
    request->quiet = request->quiet || quiet;
    if (functionOption->count() > 0) {
        const int settled = settle_function(function, xRange, yRange, grid, step, request, err);
        if (settled != CLI_CONTINUE) return settled;
        if (output.empty()) request->name = kFunctionPictureName;
    }
    if (dataOption->count() > 0) {
        if (dataFile.empty()) return refuse(err, "--data: the file name is empty");
        request->dataFile = dataFile;
        if (!xRange.empty()) {
            request->data.xRange.emplace();
            read_range(xRange, &request->data.xRange->first, &request->data.xRange->second);
        }
        if (!yRange.empty()) {
            request->data.yRange.emplace();
            read_range(yRange, &request->data.yRange->first, &request->data.yRange->second);
        }
        if (layout == "matrix") request->data.layout = DataLayout::kMatrix;
        if (layout == "columns") request->data.layout = DataLayout::kColumns;
        if (output.empty()) request->name = kDataPictureName;
    }
    const int settled = settle_picture(output, format, request, err);
    if (settled == CLI_CONTINUE && request->format == PictureFormat::kSvg && !gridSurface) {
        return refuse(err, "SVG is written for the figures of --function and --data; the "
                           "Mandelbrot picture is a BMP or PNG");
    }
    return settled;
}

int SurfplotCommand(int argc, char** argv, std::FILE* out, std::FILE* err) {
    SurfplotRequest request;
    request.commandLine = true;
    request.out = out;
    request.err = err;
    const int status = ParseSurfplotOptions(argc, argv, &request, out, err);
    if (status != CLI_CONTINUE) return status;
    // The plotting component's messages, too, under the program's name.
    kovMessages_SetRoute(kov::plot::MessageRoute{err, "surfplot: ", 1});
    return RunSurfplot(request);
}
