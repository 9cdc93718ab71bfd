#include "demo/command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "demo/function_surface.h"
#include "demo/scene.h"
#include "figure/figure.h"
#include "figure/type.h"
#include "plot/projection.h"
#include "tests/support/memory_stream.h"
#include "tests/support/png_reading.h"
#include "tests/support/statistics_box.h"

#ifndef KOV_SURFPLOT
#    error "KOV_SURFPLOT (the surfplot executable) is set by the build"
#endif

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

constexpr const char* kReport = "___output_statistics.txt";
constexpr const char* kDefaultBmp = "3DEquationPlot12ShadedMandelbrotSet.bmp";
constexpr const char* kDefaultPng = "3DEquationPlot12ShadedMandelbrotSet.png";
constexpr const char* kUsageHint = "Run with --help for more information.\n";

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string joined(const Args& args) {
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    return text;
}

// ---------------------------------------------------------------------------
// The options read in-process.

struct Parsed {
    int status = 0;
    std::string out;
    std::string err;
    SurfplotRequest request;
};

Parsed parse(const Args& args) {
    std::vector<std::string> storage = {"surfplot"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    Parsed p;
    test_support::MemoryStream out;
    test_support::MemoryStream err;
    p.status = ParseSurfplotOptions(static_cast<int>(storage.size()), argv.data(), &p.request,
                                    out.get(), err.get());
    p.out = out.text();
    p.err = err.text();
    return p;
}

struct Accepted {
    Args args;
    int width, height;
    double azimuth, elevation;
    bool fit, report, quiet;
    PictureFormat format;
    const char* name;
};

constexpr PictureFormat kBmp = PictureFormat::kBmp;
constexpr PictureFormat kPng = PictureFormat::kPng;
constexpr PictureFormat kSvg = PictureFormat::kSvg;
constexpr const char* kName = "3DEquationPlot12ShadedMandelbrotSet";

const Accepted kAccepted[] = {
    {{}, 6000, 4800, 240, 30, false, true, false, kBmp, kName},
    {{"--size", "1920x1080"}, 1920, 1080, 240, 30, false, true, false, kBmp, kName},
    {{"--size", "160x120"}, 160, 120, 240, 30, false, true, false, kBmp, kName},
    {{"--size", "65536x10922"}, 65536, 10922, 240, 30, false, true, false, kBmp, kName},
    {{"--size", "10922x65536"}, 10922, 65536, 240, 30, false, true, false, kBmp, kName},
    {{"--azimuth", "-30.5", "--elevation", "90"},
     6000,
     4800,
     -30.5,
     90,
     false,
     true,
     false,
     kBmp,
     kName},
    {{"--elevation", "-90"}, 6000, 4800, 240, -90, false, true, false, kBmp, kName},
    {{"--fit", "--quiet", "--no-report"}, 6000, 4800, 240, 30, true, false, true, kBmp, kName},
    {{"-o", "pic.png"}, 6000, 4800, 240, 30, false, true, false, kPng, "pic"},
    {{"--output", "out/pic.bmp"}, 6000, 4800, 240, 30, false, true, false, kBmp, "out/pic"},
    {{"--format", "png"}, 6000, 4800, 240, 30, false, true, false, kPng, kName},
    {{"-o", "pic", "--format", "png"}, 6000, 4800, 240, 30, false, true, false, kPng, "pic"},
    {{"-o", "pic.png", "--format", "png"}, 6000, 4800, 240, 30, false, true, false, kPng, "pic"},
};

TEST(ParseSurfplotOptions, EachOptionSetsItsPartOfTheRequest) {
    for (const Accepted& a : kAccepted) {
        SCOPED_TRACE(joined(a.args));
        const Parsed p = parse(a.args);
        ASSERT_EQ(p.status, CLI_CONTINUE) << p.err;
        EXPECT_EQ(p.err, "");
        EXPECT_EQ(p.request.width, a.width);
        EXPECT_EQ(p.request.height, a.height);
        EXPECT_EQ(p.request.azimuth, a.azimuth);
        EXPECT_EQ(p.request.elevation, a.elevation);
        EXPECT_EQ(p.request.fit, a.fit);
        EXPECT_EQ(p.request.report, a.report);
        EXPECT_EQ(p.request.quiet, a.quiet);
        EXPECT_EQ(p.request.format, a.format);
        EXPECT_EQ(p.request.name, a.name);
    }
}

struct Refused {
    Args args;
    const char* says;  // part of the message
};

const Refused kRefused[] = {
    {{"--threads", "0"}, "--threads: '0' is not a whole number from 1 to 64"},
    {{"--threads", "65"}, "is not a whole number from 1 to 64"},
    {{"--threads", "1.5"}, "is not a whole number from 1 to 64"},
    {{"--threads", "two"}, "is not a whole number from 1 to 64"},
    {{"--size", "1920"}, "--size: '1920' is not WIDTHxHEIGHT"},
    {{"--size", "1920x"}, "is not WIDTHxHEIGHT"},
    {{"--size", "x1080"}, "is not WIDTHxHEIGHT"},
    {{"--size", "1920x1080x2"}, "is not WIDTHxHEIGHT"},
    {{"--size", "1920X1080"}, "is not WIDTHxHEIGHT"},
    {{"--size", "1e3x1000"}, "is not WIDTHxHEIGHT"},
    {{"--size", "1920.5x1080"}, "is not WIDTHxHEIGHT"},
    {{"--size", "-1920x1080"}, "is below the smallest picture, 160x120"},
    {{"--size", "159x120"}, "is below the smallest picture, 160x120"},
    {{"--size", "160x119"}, "is below the smallest picture, 160x120"},
    {{"--size", "1000x65537"}, "has more than 65536 rows"},
    {{"--size", "65536x10923"}, "needs more than 2147483647 bytes"},
    {{"--size", "99999999999x1000"}, "is not WIDTHxHEIGHT"},
    {{"--azimuth", "nan"}, "--azimuth: 'nan' is not a finite number"},
    {{"--azimuth", "inf"}, "is not a finite number"},
    {{"--azimuth", "12deg"}, "is not a finite number"},
    {{"--elevation", "90.5"}, "--elevation: '90.5' is not between -90 and 90 degrees"},
    {{"--elevation", "-91"}, "is not between -90 and 90 degrees"},
    {{"--format", "gif"}, "--format: 'gif' is not bmp, png or svg"},
    {{"--format", "PNG"}, "'PNG' is not bmp, png or svg"},
    {{"-o", "pic.svg"}, "SVG is written for the figures of --function and --data"},
    {{"--format", "svg"}, "SVG is written for the figures of --function and --data"},
    {{"--function", "x", "-o", "pic.svg", "--format", "png"}, "--output 'pic.svg' is not a png name"},
    {{"--function", "x", "-o", ".svg"}, "'.svg' has no name before its ending"},
    {{"-o", ""}, "-o: the value is empty"},
    {{"-o", "pictures/"}, "'pictures/' names a folder, not a file"},
    {{"-o", "pic.jpg"}, "cannot tell the format of 'pic.jpg'"},
    {{"-o", "pic.bmp", "--format", "png"}, "--output 'pic.bmp' is not a png name"},
    {{"-o", "pic.png", "--format", "bmp"}, "--output 'pic.png' is not a bmp name"},
    {{"-o", "pic.PNG", "--format", "bmp"}, "--output 'pic.PNG' is not a bmp name"},
    {{"-o", "pic.JPG"}, "cannot tell the format of 'pic.JPG'"},
    {{"-o", "pic.pngx"}, "cannot tell the format of 'pic.pngx'"},
    {{"-o", ".png"}, "'.png' has no name before its ending"},
    {{"-o", "pictures/.bmp"}, "has no name before its ending"},
    {{"--colour", "red"}, "--colour"},
    {{"extra"}, "extra"},
    {{"--azimuth"}, "--azimuth"},
    {{"--size", "320x240", "--size", "640x480"}, "--size"},
    {{"--function", "x", "--x", "5"}, "--x: '5' is not MIN:MAX in finite numbers"},
    {{"--function", "x", "--x", "-5:"}, "is not MIN:MAX in finite numbers"},
    {{"--function", "x", "--x", "a:b"}, "is not MIN:MAX in finite numbers"},
    {{"--function", "x", "--x", "-inf:5"}, "is not MIN:MAX in finite numbers"},
    {{"--function", "x", "--y", "1:2:3"}, "--y: '1:2:3' is not MIN:MAX"},
    {{"--function", "x", "--y", "2:1"}, "--y: '2:1' does not have MIN < MAX"},
    {{"--function", "x", "--y", "1:1"}, "does not have MIN < MAX"},
    {{"--function", "x", "--x", "1:1.0000000000000002", "--grid", "5x5"},
     "--x: the range is too narrow for 5 distinct points"},
    {{"--function", "x", "--grid", "10"}, "--grid: '10' is not NxM in whole points"},
    {{"--function", "x", "--grid", "10x"}, "is not NxM"},
    {{"--function", "x", "--grid", "10X10"}, "is not NxM"},
    {{"--function", "x", "--grid", "2.5x10"}, "is not NxM"},
    {{"--function", "x", "--grid", "1x10"}, "'1x10' is not from 2 to 4096 points along each axis"},
    {{"--function", "x", "--grid", "10x4097"}, "is not from 2 to 4096 points"},
    {{"--function", "x", "--step", "0"}, "--step: '0' is not a finite number above 0"},
    {{"--function", "x", "--step", "-1"}, "is not a finite number above 0"},
    {{"--function", "x", "--step", "nan"}, "is not a finite number above 0"},
    {{"--function", "x", "--step", "0.1x"}, "is not a finite number above 0"},
    {{"--function", "x", "--step", "0.001"}, "--step: 0.001 gives more than 4096 points along x"},
    {{"--function", "x", "--x", "0:1", "--y", "0:100", "--step", "0.01"},
     "gives more than 4096 points along y"},
    {{"--function", "x", "--grid", "5x5", "--step", "1"}, "--grid excludes --step"},
    {{"--x", "0:1"}, "--x requires --function or --data"},
    {{"--grid", "5x5"}, "--grid requires --function"},
    {{"--step", "1"}, "--step requires --function"},
    {{"--function", "x +"}, "--function: Unexpected end of expression at position 4."},
    {{"--function"}, "--function"},
    // The figure's options.
    {{"--function", "x", "--colormap", "jet"}, "--colormap: 'jet' is not a colour map"},
    {{"--function", "x", "--colormap", "Viridis"}, "'Viridis' is not a colour map"},
    {{"--function", "x", "--zrange", "1:0"}, "--zrange: '1:0' does not have MIN < MAX"},
    {{"--function", "x", "--zrange", "0:inf"}, "is not MIN:MAX in finite numbers"},
    {{"--function", "x", "--zrange", "0"}, "is not MIN:MAX in finite numbers"},
    {{"--function", "x", "--aspect", "round"}, "--aspect: round not in {auto,xy,equal}"},
    {{"--title", "T"}, "--title requires --function, --data, --axes or --colormap"},
    {{"--no-axes"}, "--no-axes requires --function, --data, --axes or --colormap"},
    {{"--mesh"}, "--mesh requires --function, --data, --axes or --colormap"},
    {{"--zrange", "0:1"}, "--zrange requires --function, --data, --axes or --colormap"},
    {{"--axes", "--no-axes"}, "--axes excludes --no-axes"},
    {{"--axes", "--x", "0:1"}, "--x requires --function or --data"},
    {{"--axes", "--colormap", "jet"}, "--colormap: 'jet' is not a colour map"},
    {{"--view", "map"}, "--view requires --function or --data"},
    {{"--contours", "5"}, "--contours requires --function or --data"},
    {{"--contour-labels"}, "--contour-labels requires --function or --data"},
    {{"--function", "x", "--view", "top"}, "--view"},
    {{"--function", "x", "--contours", "0"}, "is not a count of levels from 1 to 100"},
    {{"--function", "x", "--contours", "1,,2"}, "has an empty field"},
    {{"--function", "x", "--contours", "1,x"}, "'x' is not a finite number"},
    {{"--function", "x", "--contour-labels"}, "--contour-labels requires --contours"},
    {{"--function", "x", "--contours", "5", "--contour-labels"},
     "--contour-labels requires --view map"},
    {{"--function", "x", "--view", "map", "--azimuth", "10"}, "--azimuth does not apply to --view map"},
    {{"--function", "x", "--view", "map", "--elevation", "90"},
     "--elevation does not apply to --view map"},
    {{"--missing", "-"}, "--missing requires --data"},
    {{"--columns", "a,b,c"}, "--columns requires --data"},
    {{"--data", "h.txt", "--columns", "a,b"}, "--columns: 'a,b' is not three columns X,Y,Z"},
    {{"--data", "h.txt", "--layout", "grid"}, "--layout: grid not in {auto,matrix,columns}"},
    {{"--data", "h.txt", "--function", "x"}, "--function excludes --data"},
    {{"--data", "h.txt", "--grid", "5x5"}, "--grid requires --function"},
    {{"--data", "h.txt", "--x", "1:0"}, "--x: '1:0' does not have MIN < MAX"},
    {{"--function", "x", "--font", "CMakeLists.txt"}, "is not a font file FreeType can read"},
};

// The function's options: the expression, the rectangle and the grid, whose
// points come from --grid, --step or the picture's size; the picture's
// default name changes, the other options keep their meaning.
TEST(ParseSurfplotOptions, FunctionOptionsSetTheSurface) {
    struct Case {
        Args args;
        double xLow, xHigh, yLow, yHigh;
        int xPoints, yPoints;
        const char* name;
        int width;
    };
    const Case cases[] = {
        {{"--function", "x*y"}, -5, 5, -5, 5, 801, 801, "ShadedFunctionSurface", 6000},
        {{"--function", "x*y", "--size", "320x240"}, -5, 5, -5, 5, 51, 51, "ShadedFunctionSurface",
         320},
        {{"--function", "x*y", "--x", "-1:2.5", "--y=-3:-1", "--grid", "7x3"},
         -1, 2.5, -3, -1, 7, 3, "ShadedFunctionSurface", 6000},
        {{"--function", "x*y", "--x", "0:10", "--y", "0:1", "--step", "0.5"},
         0, 10, 0, 1, 21, 3, "ShadedFunctionSurface", 6000},
        {{"--function", "x*y", "--x", "0:1", "--step", "0.3"}, 0, 1, -5, 5, 4, 34,
         "ShadedFunctionSurface", 6000},
        {{"--function", "x*y", "--grid", "4096x2", "-o", "f.png"}, -5, 5, -5, 5, 4096, 2, "f",
         6000},
        // Ranges as wide as the doubles, and the grid's points distinct in them.
        {{"--function", "x*y", "--x", "-1e308:1e307", "--size", "320x240"}, -1e308, 1e307, -5, 5,
         51, 51, "ShadedFunctionSurface", 320},
        {{"--function", "x*y", "--x", "-1e308:1e308", "--y", "-1.7e308:1e-300", "--grid", "4096x7"},
         -1e308, 1e308, -1.7e308, 1e-300, 4096, 7, "ShadedFunctionSurface", 6000},
        {{"--function", "x*y", "--x", "-1e308:1e308", "--step", "1e305"}, -1e308, 1e308, -5, 5,
         2001, 2, "ShadedFunctionSurface", 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const Parsed p = parse(c.args);
        ASSERT_EQ(p.status, CLI_CONTINUE) << p.err;
        EXPECT_EQ(p.err, "");
        EXPECT_EQ(p.request.function, "x*y");
        EXPECT_EQ(p.request.xLow, c.xLow);
        EXPECT_EQ(p.request.xHigh, c.xHigh);
        EXPECT_EQ(p.request.yLow, c.yLow);
        EXPECT_EQ(p.request.yHigh, c.yHigh);
        EXPECT_EQ(p.request.xPoints, c.xPoints);
        EXPECT_EQ(p.request.yPoints, c.yPoints);
        EXPECT_EQ(p.request.name, c.name);
        EXPECT_EQ(p.request.width, c.width);
    }
    EXPECT_EQ(parse({}).request.function, "");  // the Mandelbrot surface
}

// The figure's options set its style; without them it has its defaults.
TEST(ParseSurfplotOptions, FigureOptionsSetTheStyle) {
    const Parsed plain = parse({"--function", "x*y"});
    ASSERT_EQ(plain.status, CLI_CONTINUE) << plain.err;
    const kov::figure::FigureStyle& d = plain.request.figure;
    EXPECT_EQ(d.colormap, kov::figure::Colormap::viridis);
    EXPECT_TRUE(d.shading && d.axes && d.colorbar && d.smooth);
    EXPECT_FALSE(d.mesh);
    EXPECT_EQ(d.aspect, kov::figure::Aspect::automatic);
    EXPECT_EQ(d.title, "");  // the scene makes it "z = EXPR"
    EXPECT_EQ(d.xLabel + d.yLabel + d.zLabel, "xyz");
    EXPECT_FALSE(plain.request.zRange);

    const Parsed p = parse({"--function", "x*y", "--colormap", "magma", "--zrange", "-1:2.5",
                            "--aspect", "equal", "--title", "Plate", "--xlabel", "x/m",
                            "--ylabel", "y/m", "--zlabel", "T/K", "--no-shading", "--no-axes",
                            "--no-colorbar", "--mesh", "--no-smooth"});
    ASSERT_EQ(p.status, CLI_CONTINUE) << p.err;
    const kov::figure::FigureStyle& f = p.request.figure;
    EXPECT_EQ(f.colormap, kov::figure::Colormap::magma);
    EXPECT_FALSE(f.shading || f.axes || f.colorbar || f.smooth);
    EXPECT_TRUE(f.mesh);
    EXPECT_EQ(f.aspect, kov::figure::Aspect::equal);
    EXPECT_EQ(f.title, "Plate");
    EXPECT_EQ(f.xLabel + "|" + f.yLabel + "|" + f.zLabel, "x/m|y/m|T/K");
    EXPECT_TRUE(p.request.zRange);
    EXPECT_EQ(p.request.zLow, -1);
    EXPECT_EQ(p.request.zHigh, 2.5);
    EXPECT_EQ(parse({"--function", "x", "--aspect", "xy"}).request.figure.aspect,
              kov::figure::Aspect::xy);

    // The scene's title defaults to the expression, and the range to the values'.
    SurfplotScene scene;
    std::string why;
    Parsed small = parse({"--function", "x*y", "--size", "320x240"});
    ASSERT_TRUE(BuildScene(small.request, scene, &why)) << why;
    EXPECT_EQ(scene.figure.title, "z = x*y");
    EXPECT_EQ(scene.figureZLow, -25);
    EXPECT_EQ(scene.figureZHigh, 25);
    small = parse({"--function", "x*y", "--size", "320x240", "--zrange", "0:1"});
    ASSERT_TRUE(BuildScene(small.request, scene, &why)) << why;
    EXPECT_EQ(scene.figureZLow, 0);
    EXPECT_EQ(scene.figureZHigh, 1);
    // Ends just short of a tick go out to it; an end far from one, or a
    // range given with --zrange, stays.
    struct Widening {
        Args args;
        double low, high;
    };
    const Widening widenings[] = {
        {{"--function", "0.99*sin(x)"}, -1, 1},
        {{"--function", "5*x+13"}, -12, 40},
        {{"--function", "0.99*sin(x)", "--zrange", "-0.99:0.99"}, -0.99, 0.99},
    };
    for (const Widening& w : widenings) {
        Args args = w.args;
        args.insert(args.end(), {"--size", "320x240"});
        small = parse(args);
        ASSERT_TRUE(BuildScene(small.request, scene, &why)) << why;
        EXPECT_EQ(scene.figureZLow, w.low) << w.args[1];
        EXPECT_EQ(scene.figureZHigh, w.high) << w.args[1];
    }
}

TEST(ParseSurfplotOptions, MapAndContourOptionsSetTheStyleAndLevels) {
    const Parsed plain = parse({"--data", "h.txt"});
    ASSERT_EQ(plain.status, CLI_CONTINUE) << plain.err;
    EXPECT_FALSE(plain.request.figure.map || plain.request.figure.contourLabels);
    EXPECT_EQ(plain.request.contours.count, 0);
    EXPECT_TRUE(plain.request.contours.levels.empty());

    const Parsed p = parse({"--data", "h.txt", "--view", "map", "--contours", "0.5,-1",
                            "--contour-labels"});
    ASSERT_EQ(p.status, CLI_CONTINUE) << p.err;
    EXPECT_TRUE(p.request.figure.map && p.request.figure.contourLabels);
    EXPECT_EQ(p.request.contours.levels, (std::vector<double>{-1.0, 0.5}));
    EXPECT_FALSE(parse({"--function", "x", "--view", "3d"}).request.figure.map);

    // A count becomes round levels inside the figure's z range, -25..25 here.
    SurfplotScene scene;
    std::string why;
    const Parsed counted = parse({"--function", "x*y", "--size", "320x240", "--contours", "4"});
    ASSERT_EQ(counted.request.contours.count, 4);
    ASSERT_TRUE(BuildScene(counted.request, scene, &why)) << why;
    EXPECT_EQ(scene.figure.contours.values, (std::vector<double>{-20.0, 0.0, 20.0}));
    EXPECT_EQ(scene.words.over.find("seen from straight above"), std::string::npos);
    const Parsed map = parse({"--function", "x*y", "--view", "map"});
    EXPECT_NE(DescribeScene(map.request).over.find("seen from straight above"), std::string::npos);
}

// --axes or --colormap alone draws the Mandelbrot surface as a figure: the
// plane's axis titles by default, the axes box only with --axes; with a
// function they only set its figure's style.
TEST(ParseSurfplotOptions, AxesOrColormapMakeTheMandelbrotSurfaceAFigure) {
    struct Case {
        Args args;
        bool figure, axes;
        kov::figure::Colormap map;
        const char* labels;
    };
    using kov::figure::Colormap;
    const Case cases[] = {
        {{}, false, true, Colormap::viridis, "x|y|z"},
        {{"--axes"}, true, true, Colormap::viridis, "Re c|Im c|height"},
        {{"--colormap", "gray"}, true, false, Colormap::gray, "Re c|Im c|height"},
        {{"--colormap", "magma", "--axes", "--xlabel", "u", "--zlabel", "h"}, true, true,
         Colormap::magma, "u|Im c|h"},
        {{"--function", "x", "--axes"}, false, true, Colormap::viridis, "x|y|z"},
        {{"--function", "x", "--colormap", "gray"}, false, true, Colormap::gray, "x|y|z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const Parsed p = parse(c.args);
        ASSERT_EQ(p.status, CLI_CONTINUE) << p.err;
        const kov::figure::FigureStyle& f = p.request.figure;
        EXPECT_EQ(p.request.mandelbrotFigure, c.figure);
        EXPECT_EQ(f.axes, c.axes);
        EXPECT_EQ(f.colormap, c.map);
        EXPECT_EQ(f.xLabel + "|" + f.yLabel + "|" + f.zLabel, c.labels);
        EXPECT_EQ(p.request.name, c.args.empty() || c.args[0] != "--function"
                                      ? kName
                                      : std::string(kFunctionPictureName));
    }

    // The scene: the Mandelbrot heights (0 to 1) over the plane, on a grid
    // of about one cell per pixel of the box, never finer than the full one.
    const struct {
        const char* size;
        std::size_t fewestColumns, mostColumns;
    } sizes[] = {{"320x240", 40, 200}, {"1920x1080", 300, 732}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.size);
        const Parsed p = parse({"--axes", "--size", size.size});
        ASSERT_EQ(p.status, CLI_CONTINUE) << p.err;
        SurfplotScene scene;
        std::string why;
        ASSERT_TRUE(BuildScene(p.request, scene, &why)) << why;
        EXPECT_EQ(scene.kind, SurfaceKind::kMandelbrotFigure);
        EXPECT_FALSE(SceneHasCaptions(scene));
        EXPECT_EQ(scene.figure.title, kMandelbrotFigureTitle);
        EXPECT_EQ(scene.surface.xs.front(), -2.5);
        EXPECT_EQ(scene.surface.ys.front(), -1.8);
        EXPECT_GE(scene.surface.xs.back(), 1.15);
        EXPECT_GE(scene.surface.ys.back(), 1.8);
        EXPECT_GE(scene.surface.xs.size(), size.fewestColumns);
        EXPECT_LE(scene.surface.xs.size(), size.mostColumns);
        const auto [low, high] =
            std::minmax_element(scene.surface.z.begin(), scene.surface.z.end());
        EXPECT_GE(*low, 0.0);
        EXPECT_EQ(*high, 1.0);  // the set itself
        EXPECT_GT(*low, 0.0);  // the grid's corners escape, but not at once
        EXPECT_EQ(scene.figureZLow, 0.0);  // the height's whole range
        EXPECT_EQ(scene.figureZHigh, 1.0);
        EXPECT_EQ(scene.surface.leftOut, 0);
    }
}

TEST(ParseSurfplotOptions, ThreadsDefaultToTheCoresAndTakeACount) {
    EXPECT_EQ(parse({}).request.threads, 0);
    for (const char* count : {"1", "2", "64"}) {
        const Parsed p = parse({"--threads", count});
        ASSERT_EQ(p.status, CLI_CONTINUE) << p.err;
        EXPECT_EQ(p.request.threads, std::stoi(count));
    }
}

// The ending chooses the format in either case, and the file keeps the name as
// given; --format adds its ending in lower case to a name without one.
TEST(ParseSurfplotOptions, EndingsInEitherCaseNameTheFormat) {
    struct Case {
        Args args;
        PictureFormat format;
        const char* file;
    };
    const Case cases[] = {
        {{"-o", "plot.PNG"}, kPng, "plot.PNG"},
        {{"-o", "plot.Png"}, kPng, "plot.Png"},
        {{"-o", "plot.BMP"}, kBmp, "plot.BMP"},
        {{"-o", "out/plot.bMp"}, kBmp, "out/plot.bMp"},
        {{"-o", "plot.PNG", "--format", "png"}, kPng, "plot.PNG"},
        {{"-o", "plot.png"}, kPng, "plot.png"},
        {{"-o", "plot", "--format", "png"}, kPng, "plot.png"},
        {{"-o", "plot.GIF", "--format", "bmp"}, kBmp, "plot.GIF.bmp"},
        {{"--function", "x", "-o", "plot.SVG"}, kSvg, "plot.SVG"},
        {{"--function", "x", "-o", "out/plot.svg"}, kSvg, "out/plot.svg"},
        {{"--data", "-", "-o", "plot", "--format", "svg"}, kSvg, "plot.svg"},
        {{"--function", "x", "--format", "svg"}, kSvg, "ShadedFunctionSurface.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const Parsed p = parse(c.args);
        ASSERT_EQ(p.status, CLI_CONTINUE) << p.err;
        EXPECT_EQ(p.request.format, c.format);
        EXPECT_EQ(PictureFileName(p.request), c.file);
    }
}

TEST(ParseSurfplotOptions, RefusesWhatCannotBeTakenWithAUsageMessage) {
    for (const Refused& r : kRefused) {
        SCOPED_TRACE(joined(r.args));
        const Parsed p = parse(r.args);
        EXPECT_EQ(p.out, "");
        EXPECT_EQ(p.status, CLI_USAGE);
        EXPECT_EQ(p.err.rfind("surfplot: ", 0), 0u) << p.err;
        EXPECT_NE(p.err.find(r.says), std::string::npos) << p.err;
        ASSERT_GE(p.err.size(), std::strlen(kUsageHint));
        EXPECT_EQ(p.err.substr(p.err.size() - std::strlen(kUsageHint)), kUsageHint);
    }
}

// ---------------------------------------------------------------------------
// The program run with options, each case in a fresh folder of its own (the
// font is found beside the program).

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs surfplot (or a copy of it at program) with the arguments in folder,
// standard output and error into files beside the folder. fileSizeLimit > 0
// limits the files it writes, in bytes, SIGXFSZ at its default action;
// addressSpace > 0 limits its memory, in bytes.
ProgramRun run_surfplot(const fs::path& folder, const Args& args, rlim_t fileSizeLimit = 0,
                        rlim_t addressSpace = 0, const std::string& program = KOV_SURFPLOT) {
    const fs::path out = folder.string() + ".out";
    const fs::path err = folder.string() + ".err";
    const pid_t child = fork();
    if (child == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || dup2(o, STDOUT_FILENO) < 0 || dup2(e, STDERR_FILENO) < 0 ||
            chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        if (fileSizeLimit > 0) {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (addressSpace > 0) {
            const rlimit limit{addressSpace, addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ProgramRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    run.out = read_file(out);
    run.err = read_file(err);
    return run;
}

// A fresh, empty folder for one case, under the test's working directory.
fs::path fresh_folder(const std::string& suffix = "") {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const fs::path folder = fs::absolute(
        fs::path("runs") / (std::string(info->test_suite_name()) + "." + info->name() + suffix));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(entry.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A picture read back: its size and its pixels as 8-bit RGB, top row first.
struct Picture {
    bool ok = false;
    std::string fault;
    int width = 0;
    int height = 0;
    Bytes rgb;

    std::uint32_t at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return (std::uint32_t{rgb[i]} << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
    }
};

std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8) |
           (static_cast<unsigned char>(b[at + 2]) << 16) |
           (std::uint32_t{static_cast<unsigned char>(b[at + 3])} << 24);
}

// A 24-bit BMP as the plotting component writes it: 56-byte header, rows
// bottom-up, blue, green, red, padded to 4 bytes.
Picture read_bmp(const fs::path& path) {
    Picture p;
    const std::string b = read_file(path);
    if (b.size() < 56 || b[0] != 'B' || b[1] != 'M') {
        p.fault = "not a BMP file";
        return p;
    }
    p.width = static_cast<int>(le32(b, 18));
    p.height = static_cast<int>(le32(b, 22));
    const std::size_t rowBytes = (static_cast<std::size_t>(p.width) * 3 + 3) / 4 * 4;
    if (b.size() != 56 + rowBytes * p.height) {
        p.fault = "a BMP of " + std::to_string(b.size()) + " bytes";
        return p;
    }
    for (int y = 0; y < p.height; ++y) {
        const std::size_t row = 56 + rowBytes * (p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            const std::size_t at = row + 3 * static_cast<std::size_t>(x);
            p.rgb.push_back(static_cast<unsigned char>(b[at + 2]));
            p.rgb.push_back(static_cast<unsigned char>(b[at + 1]));
            p.rgb.push_back(static_cast<unsigned char>(b[at]));
        }
    }
    p.ok = true;
    return p;
}

// A PNG through libpng's own reader, which must find 8-bit RGB without alpha.
Picture read_png(const fs::path& path) {
    Picture p;
    test_support::DecodedPng d = test_support::decode_png(path);
    if (!d.ok) {
        p.fault = d.message;
        return p;
    }
    if (d.format != PNG_FORMAT_RGB) {
        p.fault = "stored format " + std::to_string(d.format) + ", not 8-bit RGB";
        return p;
    }
    p.width = d.width;
    p.height = d.height;
    p.rgb = std::move(d.rgb);
    p.ok = true;
    return p;
}

// The picture read in the format its ending names, in either case.
Picture read_picture(const fs::path& path) {
    std::string ending = path.extension().string();
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".png" ? read_png(path) : read_bmp(path);
}

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

TEST(SurfplotCommand, HelpAndVersionPrintAndWriteNothing) {
    struct Case {
        Args args;
        const char* begins;
        const char* holds;
    };
    const Case cases[] = {
        {{"--help"}, "surfplot: the Mandelbrot set", "Usage: surfplot [OPTIONS]"},
        {{"-h"}, "surfplot: the Mandelbrot set", "--size WIDTHxHEIGHT"},
        {{"--version"}, "surfplot 0.1.0\n", ""},
        {{"--size", "320x240", "--version"}, "surfplot 0.1.0\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const fs::path folder = fresh_folder();
        const ProgramRun run = run_surfplot(folder, c.args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind(c.begins, 0), 0u) << run.out;
        EXPECT_NE(run.out.find(c.holds), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

// A command line that cannot be taken draws nothing and writes nothing: no
// picture, no report, nothing on standard output.
TEST(SurfplotCommand, UsageErrorsWriteNothing) {
    const Args cases[] = {
        {"--colour", "red"},
        {"--size", "100x100"},
        {"--size", "640x480x3"},
        {"--elevation", "100"},
        {"-o", "pic.bmp", "--format", "png"},
        {"--azimuth", "nan"},
        {"-o", "pic.gif"},
        {"-o", "pic.svg"},
        {"extra"},
        {"--function", "x", "--x", "5:1"},
        {"--function", "x", "--y", "0;1"},
        {"--function", "x", "--grid", "3x1"},
        {"--function", "x", "--step", "zero"},
        {"--function", "x", "--grid", "3x3", "--step", "1"},
        {"--grid", "3x3"},
        {"--function", "x", "--colormap", "jet"},
        {"--function", "x", "--zrange", "2:1"},
        {"--function", "x", "--aspect", "square"},
        {"--zlabel", "T"},
        {"--function", "x", "--font", "no-such-font.ttf"},
    };
    for (const Args& args : cases) {
        SCOPED_TRACE(joined(args));
        const fs::path folder = fresh_folder();
        const ProgramRun run = run_surfplot(folder, args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("surfplot: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(kUsageHint), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

// Size, format and file: the picture named, at the size asked, in the format
// asked; besides it only the report.
TEST(SurfplotCommand, WritesThePictureAskedFor) {
    struct Case {
        Args args;
        const char* file;
        int width, height;
    };
    const Case cases[] = {
        {{"--size", "320x240", "--format", "png"}, kDefaultPng, 320, 240},
        {{"--size", "322x241", "--format", "bmp"}, kDefaultBmp, 322, 241},
        {{"--size", "320x240", "-o", "pictures/pic.bmp"}, "pictures/pic.bmp", 320, 240},
        {{"--size", "240x320", "-o", "pic", "--format", "png"}, "pic.png", 240, 320},
        {{"--size", "160x120", "--output", "small.png"}, "small.png", 160, 120},
        {{"--size", "160x120", "--output", "Plot.PNG"}, "Plot.PNG", 160, 120},
        {{"--size", "160x120", "--output", "pictures/Plot.Bmp"}, "pictures/Plot.Bmp", 160, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const fs::path folder = fresh_folder();
        fs::create_directory(folder / "pictures");
        const ProgramRun run = run_surfplot(folder, c.args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        std::vector<std::string> expected = {"pictures", kReport, c.file};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names_in(folder), expected);
        const Picture p = read_picture(folder / c.file);
        ASSERT_TRUE(p.ok) << p.fault;
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
    }
}

// The PNG holds the very picture the BMP holds, pixel for pixel.
TEST(SurfplotCommand, PngAndBmpHoldTheSamePicture) {
    const fs::path folder = fresh_folder();
    const Args view = {"--size", "400x300",     "--fit", "--azimuth",
                       "200",    "--elevation", "45",    "--quiet"};
    Args toBmp = view;
    toBmp.insert(toBmp.end(), {"-o", "same.bmp"});
    Args toPng = view;
    toPng.insert(toPng.end(), {"-o", "same.png"});
    ASSERT_EQ(run_surfplot(folder, toBmp).status, 0);
    ASSERT_EQ(run_surfplot(folder, toPng).status, 0);
    const Picture bmp = read_bmp(folder / "same.bmp");
    const Picture png = read_png(folder / "same.png");
    ASSERT_TRUE(bmp.ok) << bmp.fault;
    ASSERT_TRUE(png.ok) << png.fault;
    EXPECT_EQ(png.width, 400);
    EXPECT_EQ(png.height, 300);
    EXPECT_TRUE(png.rgb == bmp.rgb);
    // Not a blank page: the surface is there.
    EXPECT_NE(std::count(bmp.rgb.begin(), bmp.rgb.end(), 0xFF), static_cast<long>(bmp.rgb.size()));
}

// True when no pixel within `band` pixels of the picture's edges differs
// from white, the caption rows (10 s to 48 s for scale s, where the title
// runs off a narrow picture) left aside.
bool border_is_white(const Picture& p, int band) {
    const int s = CaptionScale(p.width, p.height);
    for (int y = 0; y < p.height; ++y) {
        if (y >= 10 * s && y < 48 * s) continue;
        for (int x = 0; x < p.width; ++x) {
            const bool inBand = x < band || y < band || x >= p.width - band || y >= p.height - band;
            if (inBand && p.at(x, y) != kWhite) return false;
        }
    }
    return true;
}

// Red pixels: the surface (the captions are black on white).
long surface_pixels(const Picture& p) {
    long count = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = p.at(x, y);
            if (c != kWhite && c != kBlack) ++count;
        }
    }
    return count;
}

// With --fit no surface pixel comes within the margin (2 % of the smaller
// side) of any edge, from any side; without it the default view's close-up
// runs off the picture, so the check can tell the two apart.
TEST(SurfplotCommand, FitKeepsTheSurfaceOffTheEdges) {
    struct Case {
        Args args;
        bool fitted;
    };
    const Case cases[] = {
        {{"--size", "320x240", "--fit"}, true},
        {{"--size", "400x200", "--fit", "--azimuth", "0", "--elevation", "0"}, true},
        {{"--size", "200x400", "--fit", "--azimuth", "90", "--elevation", "90"}, true},
        {{"--size", "300x300", "--fit", "--azimuth", "135", "--elevation", "-60"}, true},
        {{"--size", "320x240", "--fit", "--azimuth", "330", "--elevation", "10"}, true},
        {{"--size", "320x240"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const fs::path folder = fresh_folder();
        Args args = c.args;
        args.insert(args.end(), {"--quiet", "--no-report", "-o", "fit.bmp"});
        ASSERT_EQ(run_surfplot(folder, args).status, 0);
        const Picture p = read_bmp(folder / "fit.bmp");
        ASSERT_TRUE(p.ok) << p.fault;
        const int margin = std::max(2, static_cast<int>(0.02 * std::min(p.width, p.height) + 0.5));
        EXPECT_EQ(border_is_white(p, margin), c.fitted);
        EXPECT_GT(surface_pixels(p), p.width * p.height / 50);  // a surface, not a speck
    }
}

// The Mandelbrot surface as a figure: each of --axes and --colormap changes
// the picture, and the colour bar runs from the map's last colour at its top
// to its first at its bottom, beside the box where the layout puts it.
TEST(SurfplotCommand, MandelbrotFigureHasItsColourBar) {
    const fs::path folder = fresh_folder();
    const auto draw = [&](Args args) {
        args.insert(args.end(), {"--size", "320x240", "--quiet", "--no-report", "-o", "m.bmp"});
        EXPECT_EQ(run_surfplot(folder, args).status, 0);
        return read_bmp(folder / "m.bmp");
    };
    const Picture plain = draw({});
    ASSERT_TRUE(plain.ok) << plain.fault;
    struct Case {
        Args args;
        kov::figure::Colormap map;
    };
    const Case cases[] = {
        {{"--axes"}, kov::figure::Colormap::viridis},
        {{"--colormap", "magma"}, kov::figure::Colormap::magma},
        {{"--axes", "--colormap", "gray", "--azimuth", "200"}, kov::figure::Colormap::gray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const Picture p = draw(c.args);
        ASSERT_TRUE(p.ok) << p.fault;
        EXPECT_FALSE(p.rgb == plain.rgb);
        Args args = c.args;
        args.insert(args.end(), {"--size", "320x240"});
        const Parsed parsed = parse(args);
        SurfplotScene scene;
        std::string why;
        ASSERT_TRUE(BuildScene(parsed.request, scene, &why)) << why;
        kov::plot::Image image;
        image.width = 320;
        image.height = 240;
        image.clip = {0, 0, 319, 239};
        const std::optional<kov::figure::FigureLayout> layout =
            kov::figure::LayoutFigure(SceneFigureData(scene), scene.figure, image,
                                      kov::figure::Lettering{scene.face.get(), nullptr});
        ASSERT_TRUE(layout);
        const kov::plot::Rect bar = layout->colorbar;
        ASSERT_GT(bar.bottom - bar.top, 50);
        const int x = (bar.left + bar.right) / 2;
        const int rows = bar.bottom - bar.top;
        for (int y = bar.top + 1; y < bar.bottom; ++y) {
            const double t = static_cast<double>(bar.bottom - y) / rows;
            ASSERT_EQ(p.at(x, y), kov::figure::MapColor(c.map, t)) << "row " << y;
        }
    }
}

// A picture too narrow for the colour bar beside the box is drawn without
// it, and standard error says so once; asked for no bar, or with room for
// it, nothing is said.
TEST(SurfplotCommand, NarrowFigureLeavesOutTheColourBarWithANotice) {
    constexpr const char* kNotice =
        "surfplot: the picture is too narrow for the colour bar beside the box; the figure is "
        "drawn without it.\n";
    const struct {
        Args args;
        const char* err;
    } cases[] = {
        {{"--function", "x*y", "--size", "160x120"}, kNotice},
        {{"--axes", "--size", "160x120"}, kNotice},
        {{"--function", "x*y", "--size", "160x120", "--no-colorbar"}, ""},
        {{"--function", "x*y", "--size", "320x240"}, ""},
        {{"--colormap", "gray", "--size", "320x240"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const fs::path folder = fresh_folder();
        Args args = c.args;
        args.insert(args.end(), {"--quiet", "--no-report", "-o", "n.png"});
        const ProgramRun run = run_surfplot(folder, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(read_png(folder / "n.png").ok);
    }
}

// The view options turn and tilt the view; their default values give the
// default picture byte for byte.
TEST(SurfplotCommand, ViewOptionsTurnAndTiltTheView) {
    const fs::path folder = fresh_folder();
    const auto picture = [&](Args view) {
        view.insert(view.end(), {"--size", "320x240", "--quiet", "--no-report", "-o", "v.png"});
        EXPECT_EQ(run_surfplot(folder, view).status, 0);
        return read_file(folder / "v.png");
    };
    const std::string plain = picture({});
    EXPECT_EQ(picture({"--azimuth", "240", "--elevation", "30"}), plain);
    EXPECT_NE(picture({"--azimuth", "200"}), plain);
    EXPECT_NE(picture({"--elevation", "60"}), plain);
}

// The picture is drawn in one band per thread: 1, 2 and 3 threads give the
// same file for the Mandelbrot surface in several views and for a function.
TEST(SurfplotCommand, ThreadsDrawTheSamePicture) {
    const Args views[] = {
        {"--size", "640x480"},
        {"--size", "400x300", "--fit", "--azimuth", "200", "--elevation", "45"},
        {"--size", "333x222", "--fit", "--elevation", "-60"},
        {"--size", "320x240", "--function", "sin(x)*cos(y)", "--grid", "60x40"},
    };
    for (const Args& view : views) {
        SCOPED_TRACE(joined(view));
        const fs::path folder = fresh_folder();
        std::vector<Picture> pictures;
        for (const char* threads : {"1", "2", "3"}) {
            Args args = view;
            const std::string name = std::string("t") + threads + ".bmp";
            args.insert(args.end(), {"--threads", threads, "--quiet", "--no-report", "-o", name});
            ASSERT_EQ(run_surfplot(folder, args).status, 0);
            pictures.push_back(read_picture(folder / name));
            ASSERT_TRUE(pictures.back().ok) << pictures.back().fault;
        }
        const std::vector<unsigned char>& one = pictures[0].rgb;
        EXPECT_LT(std::count(one.begin(), one.end(), 0xFF), static_cast<long>(one.size()) * 9 / 10)
            << "too little drawn to compare";
        EXPECT_TRUE(pictures[1].rgb == one);
        EXPECT_TRUE(pictures[2].rgb == one);
    }
}

// The banner and the box on standard output unless --quiet; the box filed
// unless --no-report, as printed.
TEST(SurfplotCommand, QuietAndNoReportLeaveOutTheirPart) {
    struct Case {
        Args args;
        bool shown;
        bool filed;
    };
    const Case cases[] = {
        {{}, true, true},
        {{"--quiet"}, false, true},
        {{"--no-report"}, true, false},
        {{"--quiet", "--no-report"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const fs::path folder = fresh_folder();
        Args args = c.args;
        args.insert(args.end(), {"--size", "320x240", "-o", "q.png"});
        const ProgramRun run = run_surfplot(folder, args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(fs::exists(folder / kReport), c.filed);
        if (!c.shown) {
            EXPECT_EQ(run.out, "");
        } else {
            // The banner's lines of 79 columns, the last without a newline, then the
            // box. The line that names the file and the report takes two lines when
            // the report is filed and one when it is not.
            const std::size_t bannerBytes = (c.filed ? 21 : 20) * 80 - 1;
            ASSERT_EQ(run.out.size(), bannerBytes + test_support::kStatisticsBoxBytes);
            EXPECT_NE(run.out.find("Picture of 320 x 240 pixels"), std::string::npos);
            const std::string box = run.out.substr(bannerBytes);
            EXPECT_EQ(test_support::statistics_box_fault(box, 1), "");
            if (c.filed) {
                EXPECT_EQ(read_file(folder / kReport), box.substr(1));
            }
        }
        if (!c.shown && c.filed) {
            EXPECT_EQ(test_support::statistics_box_fault("\n" + read_file(folder / kReport), 1),
                      "");
        }
    }
}

// A statistics file that cannot take the box is named on standard error with
// the system's reason, after the box is shown; the picture is still written
// and a file there before keeps its content. A link to a missing file
// creates it.
TEST(SurfplotCommand, StatisticsFileFailuresAreNamedWithTheirReason) {
    struct Case {
        const char* what;
        void (*prepare)(const fs::path& folder);
        const char* err;  // "" when the box is filed
    };
    const std::string prefix = std::string("surfplot: cannot write output file ") + kReport + ": ";
    const Case cases[] = {
        {"a link to a full device",
         [](const fs::path& f) { fs::create_symlink("/dev/full", f / kReport); },
         "No space left on device\n"},
        {"a folder", [](const fs::path& f) { fs::create_directory(f / kReport); },
         "Is a directory\n"},
        {"a link into a missing folder",
         [](const fs::path& f) { fs::create_symlink("missing/boxes.txt", f / kReport); },
         "No such file or directory\n"},
        {"a dangling link", [](const fs::path& f) { fs::create_symlink("boxes.txt", f / kReport); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = fresh_folder();
        c.prepare(folder);
        const ProgramRun run = run_surfplot(folder, {"--size", "320x240", "-o", "s.png"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, *c.err == '\0' ? std::string() : prefix + c.err);
        EXPECT_NE(run.out.find("Statistics"), std::string::npos) << run.out;
        EXPECT_TRUE(fs::exists(folder / "s.png"));
        if (*c.err == '\0') {
            EXPECT_EQ(test_support::statistics_box_fault("\n" + read_file(folder / "boxes.txt"), 1),
                      "");
        }
    }
}

// The captions' font grows with the picture: the title's first glyph, '3',
// has its top row of ink in font columns 1 to 4, its cell starting at
// (10 s, 10 s) for scale s.
TEST(SurfplotCommand, CaptionsScaleWithThePicture) {
    struct Case {
        const char* size;
        int scale;
    };
    for (const Case& c : {Case{"320x240", 1}, Case{"2250x1800", 2}}) {
        SCOPED_TRACE(c.size);
        const fs::path folder = fresh_folder();
        ASSERT_EQ(run_surfplot(folder, {"--size", c.size, "--quiet", "-o", "c.png"}).status, 0);
        const Picture p = read_png(folder / "c.png");
        ASSERT_TRUE(p.ok) << p.fault;
        const int s = c.scale;
        const int top = 10 * s;
        for (int y = top; y < top + s; ++y) {
            EXPECT_EQ(p.at(10 * s + s - 1, y), kWhite) << "column 0, row " << y;
            EXPECT_EQ(p.at(10 * s + s, y), kBlack) << "column 1, row " << y;
            EXPECT_EQ(p.at(10 * s + 5 * s - 1, y), kBlack) << "column 4, row " << y;
            EXPECT_EQ(p.at(10 * s + 5 * s, y), kWhite) << "column 5, row " << y;
        }
        EXPECT_EQ(p.at(10 * s + s, top + s), kBlack);  // row 1 starts in column 0
        EXPECT_EQ(p.at(10 * s, top + s), kBlack);
        EXPECT_EQ(p.at(10 * s, top + s - 1), kWhite);
    }
}

// A PNG that cannot be written, for a missing folder or past a file-size
// limit (as a full disk would stop it), ends with status 1 and the reason;
// an earlier picture stays byte for byte and nothing else is left behind.
// A PNG, or a figure's SVG, that cannot be written leaves the earlier file.
TEST(SurfplotCommand, FailedWriteLeavesTheEarlierPicture) {
    struct Case {
        const char* name;
        const char* output;
        const char* file;  // the earlier picture of that name
        rlim_t fileSizeLimit;  // bytes, 0 for none
        const char* reason;
    };
    const Case cases[] = {
        {"MissingFolder", "missing/pic.png", "pic.png", 0, "cannot create '"},
        {"FileSizeLimit", "pic.png", "pic.png", 4096, "File too large"},
        {"SvgMissingFolder", "missing/pic.svg", "pic.svg", 0, "cannot create '"},
        {"SvgFileSizeLimit", "pic.svg", "pic.svg", 4096, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = fresh_folder();
        const std::string earlier = "the earlier picture, kept byte for byte";
        std::ofstream(folder / c.file) << earlier;
        Args args = {"--size", "320x240", "--quiet", "--no-report", "-o", c.output};
        if (fs::path(c.file).extension() == ".svg") args.insert(args.end(), {"--function", "x"});
        const ProgramRun run = run_surfplot(folder, args, c.fileSizeLimit);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind("surfplot: Cannot write the picture: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(read_file(folder / c.file), earlier);
        EXPECT_EQ(names_in(folder), std::vector<std::string>{c.file});
    }
}

// ---------------------------------------------------------------------------
// Surfaces of any function.

// An expression that cannot be taken: status 2, the library's message with
// the position, the expression with a caret under it, nothing written.
TEST(SurfplotFunction, ExpressionsThatDoNotParseWriteNothing) {
    struct Case {
        const char* expression;
        const char* says;   // the message's line
        const char* caret;  // the caret's line, "" for none
    };
    const Case cases[] = {
        {"(x+y", "Missing parenthesis at position 5.", "      ^"},  // unbalanced
        {"x+y)", "Unexpected parenthesis \")\" at position 3.", "     ^"},
        {"x*w", "Unexpected token \"w\" found at position 2.", "    ^"},  // unknown variable
        {"cosh2(x)", "Unexpected token \"cosh2\" found at position 0.", "  ^"},  // unknown function
        {"", "the value is empty", ""},  // refused with every empty argument
        {"x*y-", "Unexpected end of expression at position 5.", "      ^"},  // trailing operator
        {"x + **y", "Unexpected operator \"*\" found at position 4.", "      ^"},
        {"y*(x=1)", "An assignment found at position 4: x and y are read only.", "      ^"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.expression + "'");
        const fs::path folder = fresh_folder();
        const ProgramRun run = run_surfplot(folder, {"--function", c.expression, "--size", "320x240"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        std::string expected = std::string("surfplot: --function: ") + c.says + "\n";
        if (*c.caret != '\0') expected += std::string("  ") + c.expression + "\n" + c.caret + "\n";
        EXPECT_EQ(run.err, expected + kUsageHint);
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

// The scene and view surfplot drew a function's picture in, set up again
// in-process.
struct SceneAndView {
    SurfplotScene scene;
    kov::plot::View view;
    kov::plot::Image image;  // the picture's geometry, without pixels
};

SceneAndView view_of(const Args& args) {
    const Parsed p = parse(args);
    EXPECT_EQ(p.status, CLI_CONTINUE) << p.err;
    SceneAndView s;
    std::string why;
    EXPECT_TRUE(BuildScene(p.request, s.scene, &why)) << why;
    s.image.width = p.request.width;
    s.image.height = p.request.height;
    const std::optional<kov::plot::View> view = SceneView(s.scene, s.image);
    EXPECT_TRUE(view.has_value());
    if (view) s.view = *view;
    return s;
}

// Whether any pixel within `reach` of (x, y) is a surface pixel (neither
// white nor black).
bool surface_near(const Picture& p, int x, int y, int reach) {
    for (int v = std::max(0, y - reach); v <= std::min(p.height - 1, y + reach); ++v) {
        for (int u = std::max(0, x - reach); u <= std::min(p.width - 1, x + reach); ++u) {
            const std::uint32_t c = p.at(u, v);
            if (c != kWhite && c != kBlack) return true;
        }
    }
    return false;
}

// A plane and a saddle on a small canvas, drawn alone (no axes, no colour
// bar, no smoothing) in the red map: the four corners of the surface lie where the
// figure's view projects them in the box's normalised coordinates, drawn,
// while every pixel outside the rectangle around all projected grid points
// (2 pixels more on each side) is background (the title a blank). Every
// facet of a plane has one normal, so one light: its pixels' red falls in
// a single ramp by height, each shade one step of the map; the saddle's
// facets turn, so its shades spread further.
TEST(SurfplotFunction, PlaneAndSaddleLieWhereTheViewProjectsThem) {
    struct Case {
        Args args;
        bool plane;
    };
    const Case cases[] = {
        {{"--function", "0.5*x - 0.25*y + 1", "--x", "-2:2", "--y", "-2:2", "--grid", "9x9"}, true},
        {{"--function", "2*x + y - 3", "--x", "0:4", "--y", "-1:1", "--step", "0.25",
          "--azimuth", "30", "--elevation", "50"},
         true},
        {{"--function", "x*x - y*y", "--x", "-2:2", "--y", "-2:2", "--grid", "17x17"}, false},
        {{"--function", "x*x - y*y", "--x", "-2:2", "--y", "-2:2", "--grid", "17x17",
          "--azimuth", "135", "--elevation", "20"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const fs::path folder = fresh_folder();
        Args args = c.args;
        args.insert(args.end(), {"--size", "320x240", "--quiet", "--no-report", "-o", "f.bmp",
                                 "--no-axes", "--no-colorbar", "--colormap", "red", "--title",
                                 " ", "--no-smooth"});
        const ProgramRun run = run_surfplot(folder, args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const Picture p = read_bmp(folder / "f.bmp");
        ASSERT_TRUE(p.ok) << p.fault;

        const SceneAndView seen = view_of(args);
        const std::size_t n = seen.scene.surface.ys.size();
        const FunctionSurface& s = seen.scene.surface;
        const kov::figure::FigureData data = SceneFigureData(seen.scene);
        const auto layout = kov::figure::LayoutFigure(data, seen.scene.figure, seen.image);
        ASSERT_TRUE(layout.has_value());
        const auto box = [](double v, double low, double high, double half) {
            return (2 * kov::figure::Normalised(v, low, high) - 1) * half;
        };
        const auto project = [&](std::size_t i, std::size_t j, int* px, int* py) {
            const kov::plot::Vector3 q{
                box(s.xs[i], s.xs.front(), s.xs.back(), layout->half.x),
                box(s.ys[j], s.ys.front(), s.ys.back(), layout->half.y),
                box(s.z[i * n + j], data.zLow, data.zHigh, layout->half.z)};
            const kov::plot::Point pixel = kov::plot::project(seen.view, seen.image, q);
            *px = pixel.x;
            *py = pixel.y;
        };
        const std::size_t corners[][2] = {{0, 0}, {s.xs.size() - 1, 0}, {s.xs.size() - 1, n - 1},
                                          {0, n - 1}};
        for (const auto& corner : corners) {
            const std::size_t i = corner[0], j = corner[1];
            int px = 0, py = 0;
            project(i, j, &px, &py);
            SCOPED_TRACE(testing::Message() << "corner at " << px << ", " << py);
            ASSERT_TRUE(px >= 0 && px < p.width && py >= 0 && py < p.height);
            EXPECT_TRUE(surface_near(p, px, py, 2));
        }
        int left = p.width, right = -1, top = p.height, bottom = -1;
        for (std::size_t i = 0; i < s.xs.size(); ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                int px = 0, py = 0;
                project(i, j, &px, &py);
                left = std::min(left, px - 2);
                right = std::max(right, px + 2);
                top = std::min(top, py - 2);
                bottom = std::max(bottom, py + 2);
            }
        }
        long outside = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (x >= left && x <= right && y >= top && y <= bottom) continue;
                if (p.at(x, y) != kWhite && p.at(x, y) != kBlack) ++outside;
            }
        }
        EXPECT_EQ(outside, 0) << "outside " << left << ".." << right << " x " << top << ".." << bottom;
        std::vector<std::uint32_t> shades;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const std::uint32_t colour = p.at(x, y);
                if (colour == kWhite || colour == kBlack) continue;
                EXPECT_EQ(colour & 0x00FFFF, 0u) << "not red: " << std::hex << colour;
                if (std::find(shades.begin(), shades.end(), colour) == shades.end()) {
                    shades.push_back(colour);
                }
            }
        }
        EXPECT_GT(surface_pixels(p), 2000);
        // The same picture without light holds the map's reds alone, pixel
        // for pixel where the lit one has its shades: a plane's facets share
        // one light L, so each lit red is the unlit one times L (to within
        // the rounding); the saddle's lights differ from facet to facet.
        Args unlitArgs = c.args;
        unlitArgs.insert(unlitArgs.end(), {"--size", "320x240", "--quiet", "--no-report", "-o",
                                           "g.bmp", "--no-axes", "--no-colorbar", "--colormap",
                                           "red", "--title", " ", "--no-smooth",
                                           "--no-shading"});
        ASSERT_EQ(run_surfplot(folder, unlitArgs).status, 0);
        const Picture unlit = read_bmp(folder / "g.bmp");
        ASSERT_TRUE(unlit.ok) << unlit.fault;
        // Each pixel bounds L to [(lit - 1/2) / unlit, (lit + 1/2) / unlit].
        double atLeast = 0, atMost = 2;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const std::uint32_t a = p.at(x, y), b = unlit.at(x, y);
                if (a == kWhite || a == kBlack || b == kWhite || b == kBlack) continue;
                const double r = (b >> 16);
                if (r == 0) continue;
                atLeast = std::max(atLeast, ((a >> 16) - 0.5) / r);
                atMost = std::min(atMost, ((a >> 16) + 0.5) / r);
            }
        }
        if (c.plane) {
            EXPECT_GT(shades.size(), 10u);  // coloured by height
            EXPECT_LE(atLeast, atMost + 1e-12) << "no one light for the plane";
        } else {
            EXPECT_GT(atLeast - atMost, 0.1) << "the saddle's facets share one light";
        }
    }
}

// Cells with a corner where the function is not finite are left out and
// counted after the picture; when no cell can be drawn nothing is written.
TEST(SurfplotFunction, CellsWhereTheFunctionIsNotFiniteAreLeftOut) {
    struct Case {
        Args args;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {{"--function", "1/(x*x+y*y)", "--x", "-2:2", "--y", "-2:2", "--grid", "5x5"}, 0,
         "surfplot: 4 of 16 cells left out: the function is not finite at one of their "
         "corners.\n"},
        {{"--function", "log(x)", "--x", "-1:1", "--y", "0:3", "--grid", "9x4"}, 0,
         "surfplot: 15 of 24 cells left out: the function is not finite at one of their "
         "corners.\n"},
        {{"--function", "1/(x*x+y*y)", "--x", "-2:2", "--y", "-2:2", "--grid", "4x4"}, 0, ""},
        {{"--function", "log(x)", "--x", "-2:0", "--grid", "5x5"}, 1,
         "surfplot: --function: the function is not finite at any point of the grid; no "
         "picture written.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const fs::path folder = fresh_folder();
        Args args = c.args;
        args.insert(args.end(), {"--size", "320x240", "--quiet", "-o", "f.png"});
        const ProgramRun run = run_surfplot(folder, args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        if (c.status == 0) {
            EXPECT_EQ(names_in(folder), (std::vector<std::string>{kReport, "f.png"}));
            const Picture p = read_png(folder / "f.png");
            ASSERT_TRUE(p.ok) << p.fault;
            EXPECT_GT(surface_pixels(p), 1000);
        } else {
            EXPECT_TRUE(fs::is_empty(folder));
        }
    }
}

// The banner names the function; the box keeps its 79 columns with the
// expression as its title, a long one cut with "..." at 69 characters.
TEST(SurfplotFunction, BannerAndBoxNameTheFunction) {
    const std::string longExpression =
        "sin(x)*cos(y) + 0.25*sin(3*x)*cos(3*y) + 0.125*sin(5*x)*cos(5*y) + 0.0625*x*y";
    struct Case {
        std::string expression;
        std::string title;
    };
    const Case cases[] = {
        {"sin(x)*cos(y)", "z = sin(x)*cos(y)"},
        {longExpression, "z = " + longExpression.substr(0, 62) + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        ASSERT_LE(c.title.size(), 69u);
        EXPECT_EQ(FunctionTitle(c.expression), c.title);
        const fs::path folder = fresh_folder();
        const ProgramRun run = run_surfplot(
            folder, {"--function", c.expression, "--size", "320x240", "--grid", "11x11", "-o", "f.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("|   Shaded surface of a function, drawn by the kov plotting component"),
                  std::string::npos);
        EXPECT_NE(run.out.find("|   The surface: z = " + c.expression.substr(0, 40)), std::string::npos);
        EXPECT_NE(run.out.find("|   over -5 <= x <= 5, -5 <= y <= 5 on a 11 x 11 grid of points, seen from"),
                  std::string::npos);
        ASSERT_GT(run.out.size(), test_support::kStatisticsBoxBytes);
        const std::string box = run.out.substr(run.out.size() - test_support::kStatisticsBoxBytes);
        std::size_t start = 1;
        for (int line = 0; line < 8; ++line, start += 80) {
            EXPECT_EQ(box[start + 79], '\n') << line;
        }
        char title[128];
        std::snprintf(title, sizeof title, " |   %69s    |", c.title.c_str());
        EXPECT_EQ(box.substr(1 + 6 * 80, 79), title);
        EXPECT_EQ(read_file(folder / kReport), box.substr(1));
        // Every banner line keeps the box's 79 columns.
        const std::string banner = run.out.substr(0, run.out.size() - box.size());
        std::size_t from = 0;
        for (std::size_t end; (end = banner.find('\n', from)) != std::string::npos; from = end + 1) {
            EXPECT_EQ(end - from, 79u) << banner.substr(from, end - from);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Functions at the ends of the double range, messages and memory.

namespace {

// The picture's pixels, row by row.
std::vector<std::uint32_t> all_pixels(const Picture& p) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) pixels.push_back(p.at(x, y));
    }
    return pixels;
}

// The picture a run with these arguments draws at 320 x 240 (status 0, no
// message), read back.
Picture drawn(const Args& function) {
    const fs::path folder = fresh_folder();
    Args args = function;
    args.insert(args.end(), {"--size", "320x240", "--quiet", "--no-report", "-o", "f.png"});
    const ProgramRun run = run_surfplot(folder, args);
    EXPECT_EQ(run.status, 0) << joined(args) << ": " << run.err;
    EXPECT_EQ(run.err, "") << joined(args);
    return read_png(folder / "f.png");
}

}  // namespace

// The figure is drawn in its box's normalised coordinates: a function whose
// values or range differ from an ordinary one by powers of two alone gives
// the ordinary one's surface, pixel for pixel (the tick labels, which name
// the numbers, left out).
TEST(SurfplotFunction, ExtremeNumbersDrawAsTheirOrdinaryCounterparts) {
    struct Case {
        const char* what;
        Args extreme;
        Args ordinary;
    };
    const Case cases[] = {
        {"values from -1.35e308 to 1.35e308, their range wider than the largest double",
         {"--function", "x*2^1023", "--x", "-1.5:1.5"},
         {"--function", "x", "--x", "-1.5:1.5"}},
        {"an x range 2.8e-301 wide",
         {"--function", "x*2^1000 + y", "--x", "-1.3998954277548283e-301:1.3998954277548283e-301"},
         {"--function", "x + y", "--x", "-1.5:1.5"}},
        {"values below 1e-303",
         {"--function", "(x - y)*2^-1010", "--y", "-2:3"},
         {"--function", "(x - y)/8", "--y", "-2:3"}},
        {"subnormal values, a slope and not a constant",
         {"--function", "x*2^-1030", "--x", "-1:1", "--grid", "5x5"},
         {"--function", "x", "--x", "-1:1", "--grid", "5x5"}},
    };
    const Args surfaceAlone = {"--no-axes", "--no-colorbar", "--title", "z"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Args extremeArgs = c.extreme, ordinaryArgs = c.ordinary;
        extremeArgs.insert(extremeArgs.end(), surfaceAlone.begin(), surfaceAlone.end());
        ordinaryArgs.insert(ordinaryArgs.end(), surfaceAlone.begin(), surfaceAlone.end());
        const Picture extreme = drawn(extremeArgs);
        const Picture ordinary = drawn(ordinaryArgs);
        ASSERT_TRUE(extreme.ok && ordinary.ok) << extreme.fault << ordinary.fault;
        EXPECT_GT(surface_pixels(ordinary), 500);
        EXPECT_TRUE(all_pixels(extreme) == all_pixels(ordinary));
    }
}

// Ranges 1e-300 and 1e200 wide draw a lit plane with no message at all, and
// nothing goes to standard output under --quiet.
TEST(SurfplotFunction, ExtremeRangesDrawQuietly) {
    for (const char* range : {"0:1e-300", "0:1e200"}) {
        SCOPED_TRACE(range);
        const fs::path folder = fresh_folder();
        const ProgramRun run = run_surfplot(
            folder, {"--function", "x+y", "--x", range, "--y", range, "--size", "320x240",
                     "--quiet", "--no-report", "-o", "f.png"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        const Picture p = read_png(folder / "f.png");
        ASSERT_TRUE(p.ok) << p.fault;
        EXPECT_GT(surface_pixels(p), 2000);
        long dark = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) dark += p.at(x, y) == kBlack;
        EXPECT_LT(dark, p.width * p.height / 20);  // type and no black sheet
    }
}

// Without any outline font (fontconfig given a configuration with no fonts)
// the figure is lettered in the bitmap font and one notice says so; --font
// names the outline font itself. A file FreeType cannot read is refused.
TEST(SurfplotFunction, OutlineFontOrTheBitmapFontWithANotice) {
    const std::string dejavu = kov::figure::Typeface::Find("DejaVu Sans");
    ASSERT_FALSE(dejavu.empty()) << "tools/install-deps.sh installs fonts-dejavu-core";
    const fs::path folder = fresh_folder();
    const fs::path config = folder.parent_path() / (folder.filename().string() + ".fonts.conf");
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    ASSERT_EQ(setenv("FONTCONFIG_FILE", config.c_str(), 1), 0);
    const Args common = {"--function", "x*y", "--size", "320x240", "--quiet", "--no-report"};
    Args bitmap = common, outline = common;
    bitmap.insert(bitmap.end(), {"-o", "bitmap.png"});
    outline.insert(outline.end(), {"-o", "outline.png", "--font", dejavu});
    const ProgramRun fallback = run_surfplot(folder, bitmap);
    const ProgramRun named = run_surfplot(folder, outline);
    unsetenv("FONTCONFIG_FILE");
    EXPECT_EQ(fallback.status, 0);
    EXPECT_EQ(fallback.out, "");
    EXPECT_EQ(fallback.err,
              "surfplot: no outline font found; the figure's text is in the 8x8 font.\n");
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(named.err, "");
    // The bitmap font's ink is black or white only; the outline font's edges blend.
    const auto greys = [](const Picture& p) {
        long count = 0;
        for (int y = 0; y < 24; ++y) {  // the title's rows
            for (int x = 0; x < p.width; ++x) {
                const std::uint32_t c = p.at(x, y);
                const std::uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
                count += r == g && g == b && r > 0 && r < 255;
            }
        }
        return count;
    };
    const Picture b = read_png(folder / "bitmap.png");
    const Picture o = read_png(folder / "outline.png");
    ASSERT_TRUE(b.ok && o.ok) << b.fault << o.fault;
    EXPECT_EQ(greys(b), 0);
    EXPECT_GT(greys(o), 20);
    EXPECT_GT(surface_pixels(b), 2000);
}

// A figure as SVG: the whole document in the file named, the left-out cells
// counted as for a raster picture, the type's family named (monospace for the
// bitmap font). A failed write: SurfplotCommand.FailedWriteLeavesTheEarlierPicture.
TEST(SurfplotFunction, SvgIsWrittenWhole) {
    const Args common = {"--function", "1/x", "--grid", "4x4", "--size", "320x240", "--quiet",
                         "--no-report"};
    {
        const fs::path folder = fresh_folder();
        Args args = common;
        args.insert(args.end(), {"-o", "Figure.SVG"});
        const ProgramRun run = run_surfplot(folder, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");  // no grid point at x = 0: every cell is drawn
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"Figure.SVG"});
        const std::string svg = read_file(folder / "Figure.SVG");
        EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
        ASSERT_GE(svg.size(), 7u);
        EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
        EXPECT_NE(svg.find(">z = 1/x</text>"), std::string::npos);
    }
    {
        const fs::path folder = fresh_folder("Bitmap");
        const fs::path config = folder.parent_path() / (folder.filename().string() + ".fonts.conf");
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        ASSERT_EQ(setenv("FONTCONFIG_FILE", config.c_str(), 1), 0);
        const ProgramRun run = run_surfplot(
            folder, {"--function", "1/x", "--grid", "5x5", "--size", "320x240", "--quiet",
                     "--no-report", "-o", "pic.svg"});
        unsetenv("FONTCONFIG_FILE");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err,
                  "surfplot: no outline font found; the figure's text is in the 8x8 font.\n"
                  "surfplot: 8 of 16 cells left out: the function is not finite at one of "
                  "their corners.\n");
        EXPECT_NE(read_file(folder / "pic.svg").find("font-family:monospace}"), std::string::npos);
    }
}

// A map as SVG: the document whole in the file named, its colours one
// embedded PNG, its contour lines paths and their levels text.
TEST(SurfplotFunction, MapSvgIsWritten) {
    const fs::path folder = fresh_folder();
    const ProgramRun run = run_surfplot(
        folder, {"--function", "x*x+y*y", "--view", "map", "--contours", "5,20",
                 "--contour-labels", "--size", "480x360", "--quiet", "--no-report", "-o", "m.svg"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"m.svg"});
    const std::string svg = read_file(folder / "m.svg");
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    ASSERT_GE(svg.size(), 7u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<image "), 1u);
    EXPECT_EQ(count("href=\"data:image/png;base64,iVBORw0KGgo"), 1u);  // the PNG signature
    EXPECT_EQ(count("<path class=\"l\" clip-path="), 2u);  // the circles of radius sqrt 5, sqrt 20
    EXPECT_NE(svg.find(">20</text>"), std::string::npos);
}

// Every value finite, however large or small, and every range of finite
// bounds: the surface is drawn.
TEST(SurfplotFunction, ExtremeFunctionsAreDrawn) {
    const Args cases[] = {
        {"--function", "x*1e308", "--x", "-1:1"},
        {"--function", "(x*1e200)*1e200", "--x", "0:1e-300"},  // not folded into x*inf
        {"--function", "x", "--x", "-1e308:1e307"},
        {"--function", "x*y", "--x", "-1.7e308:1.7e308", "--y", "-1:1"},
        {"--function", "1.7e308"},  // a constant: the box reaches past the largest double
        {"--function", "x*1e-310", "--x", "-1:1"},  // subnormal values
        {"--function", "sin(x)*y", "--x", "0:1e-320", "--grid", "3x3"},  // subnormal x
    };
    for (const Args& args : cases) {
        SCOPED_TRACE(joined(args));
        const Picture p = drawn(args);
        ASSERT_TRUE(p.ok) << p.fault;
        EXPECT_GT(surface_pixels(p), 2000);
    }
}

// With options every message is on standard error under the program's name,
// the font's failure too, --quiet or not; standard output holds only the
// banner and the box.
TEST(SurfplotCommand, MessagesGoToStandardErrorUnderItsName) {
    const fs::path folder = fresh_folder();
    fs::create_directory(folder / "bin");
    const fs::path program = folder / "bin" / "surfplot";  // no font beside it
    fs::copy_file(KOV_SURFPLOT, program);
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "--quiet" : "not quiet");
        Args args = {"--size", "320x240", "--no-report", "-o", "f.png"};
        if (quiet) args.push_back("--quiet");
        const ProgramRun run = run_surfplot(folder, args, 0, 0, program.string());
        EXPECT_EQ(run.status, 1);
        const std::string bin = fs::canonical(folder / "bin").string();
        const std::string missing = " cannot be opened: No such file or directory\n";
        EXPECT_EQ(run.err, "surfplot: ./kovMSDOS.fon" + missing + "surfplot: " + bin +
                               "/kovMSDOS.fon" + missing + "surfplot: " + bin +
                               "/../share/kovtools/kovMSDOS.fon" + missing +
                               "surfplot: Cannot open font set.\n");
        EXPECT_EQ(run.out.find("Cannot"), std::string::npos) << run.out;
        if (quiet) {
            EXPECT_EQ(run.out, "");
        }
        EXPECT_EQ(names_in(folder), (std::vector<std::string>{"bin", "bin/surfplot"}));
    }

    // A message of the plotting component (the report file is a folder).
    const fs::path other = fresh_folder("Report");
    fs::create_directory(other / kReport);
    const ProgramRun run = run_surfplot(other, {"--size", "320x240", "--quiet", "-o", "f.png"});
    EXPECT_EQ(run.out, "");
    ASSERT_NE(run.err, "");
    for (std::size_t from = 0; from < run.err.size(); from = run.err.find('\n', from) + 1) {
        EXPECT_EQ(run.err.compare(from, 10, "surfplot: "), 0) << run.err;
    }
    EXPECT_EQ(run.err.back(), '\n');
}

// Out of memory under an address-space limit: status 1 and the reason on
// standard error, nothing written.
TEST(SurfplotCommand, OutOfMemoryEndsWithStatusOne) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit lets through";
#else
    struct Case {
        Args args;
        rlim_t limit;  // bytes
        const char* err;
    };
    const Case cases[] = {
        {{"--size", "20000x20000"}, rlim_t{512} << 20,
         "surfplot: out of memory: a picture of 20000 x 20000 pixels needs 1200000001 bytes; "
         "nothing written.\n"},
        {{"--function", "x", "--grid", "4096x4096", "--size", "320x240"}, rlim_t{100} << 20,
         "surfplot: --function: out of memory for the values of 4096 x 4096 grid points; no "
         "picture written.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const fs::path folder = fresh_folder();
        Args args = c.args;
        args.insert(args.end(), {"--quiet", "-o", "f.png"});
        const ProgramRun run = run_surfplot(folder, args, 0, c.limit);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(fs::is_empty(folder));
    }
#endif
}

// The whole run writes where it is told: the banner and the box on the output
// stream it is given, its own messages and the plotting component's on the
// error stream, nothing on the process's standard streams.
TEST(SurfplotCommand, RunWritesToTheStreamsItIsGiven) {
    const fs::path folder = fresh_folder();
    fs::copy_file(fs::path(KOV_SURFPLOT).parent_path() / "kovMSDOS.fon", folder / "kovMSDOS.fon");
    const fs::path before = fs::current_path();
    fs::current_path(folder);  // the font is read from here and the box filed here
    Args args = {"--function", "1/(x*x+y*y)", "--x", "-2:2", "--y", "-2:2",
                 "--grid",     "5x5",         "--size", "320x240", "-o", "f.png"};
    std::vector<std::string> storage = {"surfplot"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    test_support::MemoryStream out;
    test_support::MemoryStream err;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status =
        SurfplotCommand(static_cast<int>(storage.size()), argv.data(), out.get(), err.get());
    const std::string processOut = testing::internal::GetCapturedStdout();
    const std::string processErr = testing::internal::GetCapturedStderr();
    fs::current_path(before);

    EXPECT_EQ(status, 0) << err.text();
    EXPECT_EQ(processOut + processErr, "");
    const std::string printed = out.text();
    EXPECT_EQ(printed.rfind(" *---", 0), 0u) << printed;
    EXPECT_NE(printed.find("The surface: z = 1/(x*x+y*y)"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Statistics"), std::string::npos) << printed;
    EXPECT_EQ(err.text(),
              "surfplot: 4 of 16 cells left out: the function is not finite at one of their "
              "corners.\n");
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{kReport, "f.png", "kovMSDOS.fon"}));
}

namespace {

// A picture the run in folder wrote, with the run's status and messages.
struct DataRun {
    ProgramRun run;
    Picture picture;
};

DataRun draw_data(const std::string& name, const std::string& fileName, const std::string& text,
                  const Args& options) {
    const fs::path folder = fresh_folder("." + name);
    std::ofstream(folder / fileName) << text;
    Args args = {"--data", fileName};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--size", "320x240", "--quiet", "--no-report", "-o", "f.png"});
    DataRun result;
    result.run = run_surfplot(folder, args);
    if (fs::exists(folder / "f.png")) result.picture = read_png(folder / "f.png");
    return result;
}

}  // namespace

// The surface z = x y - x over x = 0..4 and y = 0..3 as a matrix, as x y z
// columns in a scrambled order and as CSV draws the very picture of the
// function on the same grid.
TEST(SurfplotData, EveryLayoutDrawsTheFunctionsPicture) {
    std::string matrix = "# z = x y - x\n";
    std::string columns;
    std::string csv = "height,north,east\n";
    for (int y = 0; y <= 3; ++y) {
        for (int x = 0; x <= 4; ++x) matrix += std::to_string(x * y - x) + (x < 4 ? " " : "\n");
    }
    for (int k = 0; k < 20; ++k) {
        const int point = (k * 7) % 20;  // every point once, out of order
        const int x = point % 5;
        const int y = point / 5;
        columns += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x * y - x) + "\n";
        csv += std::to_string(x * y - x) + "," + std::to_string(y) + "," + std::to_string(x) + "\n";
    }
    const Picture function =
        drawn({"--function", "x*y-x", "--x", "0:4", "--y", "0:3", "--grid", "5x4", "--title", "T"});
    ASSERT_TRUE(function.ok) << function.fault;
    struct Case {
        const char* name;
        std::string text;
        Args options;
    };
    const Case cases[] = {
        {"matrix", matrix, {"--title", "T"}},
        {"columns", columns, {"--title", "T"}},
        {"csv", csv, {"--title", "T", "--columns", "east,north,height"}},
        {"csv_numbers", csv, {"--title", "T", "--columns", "3,2,1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DataRun data = draw_data(c.name, "h.txt", c.text, c.options);
        EXPECT_EQ(data.run.status, 0) << data.run.err;
        EXPECT_EQ(data.run.err, "");
        ASSERT_TRUE(data.picture.ok) << data.picture.fault;
        EXPECT_TRUE(all_pixels(data.picture) == all_pixels(function));
    }
}

TEST(SurfplotData, MissingValuesAreCountedAndBadFilesWriteNothing) {
    const DataRun missing = draw_data("missing", "h.txt", "1 2 3\n4 5 NA\n7 8 9\n6 5 4\n",
                                      {"--missing", "NA", "--layout", "matrix"});
    EXPECT_EQ(missing.run.status, 0);
    EXPECT_EQ(missing.run.err, "surfplot: 2 of 6 cells left out: a value is missing at one of "
                               "their corners.\n");
    EXPECT_TRUE(missing.picture.ok);
    EXPECT_GT(surface_pixels(missing.picture), 1000);

    struct Case {
        const char* name;
        std::string text;
        Args options;
        const char* err;
    };
    const Case cases[] = {
        {"token", "1 2 3 4\n# note\n5 6 q 8\n", {},
         "surfplot: h.txt:3:5: 'q' is not a number; no picture written.\n"},
        {"not_grid", "0 0 1\n1 0 1\n0 1 1\n1 1 1\n0.5 0 1\n", {},
         "surfplot: h.txt:5: the point (0.5, 0) leaves the rectangular grid: x = 0.5 has 1 "
         "point, most values of x have 2; no picture written.\n"},
        {"columns_of_matrix", "1 2 3 4\n5 6 7 8\n", {"--columns", "1,2,3", "--layout", "matrix"},
         "surfplot: h.txt:1: --columns chooses columns of x y z points, not of a matrix; no "
         "picture written.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DataRun bad = draw_data(c.name, "h.txt", c.text, c.options);
        EXPECT_EQ(bad.run.status, 1);
        EXPECT_EQ(bad.run.err, c.err);
        EXPECT_EQ(bad.run.out, "");
        EXPECT_FALSE(bad.picture.ok);  // nothing written
    }
    const fs::path folder = fresh_folder(".absent");
    const ProgramRun absent = run_surfplot(folder, {"--data", "none.txt", "-o", "f.png"});
    EXPECT_EQ(absent.status, 1);
    EXPECT_EQ(absent.err, "surfplot: --data: cannot open 'none.txt': No such file or directory; "
                          "no picture written.\n");
    EXPECT_TRUE(fs::is_empty(folder));
}

// The data figure's default title is the file's name without its folders,
// and "standard input" for -: the pictures equal those titled so by --title.
TEST(SurfplotData, DefaultTitleIsTheFilesName) {
    const std::string heights = "1 2 3 4\n2 4 1 0\n";
    const fs::path folder = fresh_folder(".title");
    fs::create_directories(folder / "runs" / "today");
    std::ofstream(folder / "runs" / "today" / "h.txt") << heights;
    const Args size = {"--size", "320x240", "--quiet", "--no-report"};
    Args nested = {"--data", "runs/today/h.txt", "-o", "nested.png"};
    Args titled = {"--data", "runs/today/h.txt", "--title", "h.txt", "-o", "titled.png"};
    Args input = {"--data", "runs/today/h.txt", "--title", "standard input", "-o", "input.png"};
    for (Args* args : {&nested, &titled, &input}) {
        args->insert(args->end(), size.begin(), size.end());
        const ProgramRun run = run_surfplot(folder, *args);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const std::string command = "cd '" + folder.string() + "' && '" KOV_SURFPLOT
                                "' --data - --size 320x240 --quiet --no-report "
                                "-o dash.png < runs/today/h.txt 2>err.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << read_file(folder / "err.txt");
    const Picture fromNested = read_png(folder / "nested.png");
    const Picture fromDash = read_png(folder / "dash.png");
    ASSERT_TRUE(fromNested.ok && fromDash.ok);
    EXPECT_TRUE(all_pixels(fromNested) == all_pixels(read_png(folder / "titled.png")));
    EXPECT_TRUE(all_pixels(fromDash) == all_pixels(read_png(folder / "input.png")));
    EXPECT_FALSE(all_pixels(fromNested) == all_pixels(fromDash));
}

// --data - reads the heights from standard input.
TEST(SurfplotData, DashReadsStandardInput) {
    const DataRun fromFile = draw_data("file", "h.txt", "1 2 3 4\n2 4 1 0\n", {"--title", "T"});
    ASSERT_TRUE(fromFile.picture.ok);
    const fs::path folder = fresh_folder(".stdin");
    std::ofstream(folder / "h.txt") << "1 2 3 4\n2 4 1 0\n";
    const std::string command = "cd '" + folder.string() + "' && '" KOV_SURFPLOT
                                "' --data - --title T --size 320x240 --quiet --no-report "
                                "-o f.png < h.txt 2>err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_file(folder / "err.txt");
    const Picture fromInput = read_png(folder / "f.png");
    ASSERT_TRUE(fromInput.ok) << fromInput.fault;
    EXPECT_TRUE(all_pixels(fromInput) == all_pixels(fromFile.picture));
}

// A map with contour lines of a data file is the map of the function with the
// same values on the same grid; the lines and the labels change it.
TEST(SurfplotData, MapsOfDataAndOfTheFunctionAlike) {
    std::string matrix;
    for (int y = 0; y <= 20; ++y) {
        for (int x = 0; x <= 20; ++x) {
            matrix += std::to_string((x - 10) * (x - 10) + (y - 10) * (y - 10)) +
                      (x < 20 ? " " : "\n");
        }
    }
    const Args map = {"--view", "map", "--contours", "5", "--title", "T"};
    Args function = {"--function", "x^2+y^2", "--x", "-10:10", "--y", "-10:10", "--grid",
                     "21x21"};
    function.insert(function.end(), map.begin(), map.end());
    const Picture fromFunction = drawn(function);
    ASSERT_TRUE(fromFunction.ok) << fromFunction.fault;
    Args options = {"--x", "-10:10", "--y", "-10:10"};
    options.insert(options.end(), map.begin(), map.end());
    const DataRun data = draw_data("map", "h.txt", matrix, options);
    EXPECT_EQ(data.run.status, 0) << data.run.err;
    ASSERT_TRUE(data.picture.ok) << data.picture.fault;
    EXPECT_TRUE(all_pixels(data.picture) == all_pixels(fromFunction));

    function.insert(function.end(), {"--contour-labels"});
    const Picture labelled = drawn(function);
    ASSERT_TRUE(labelled.ok) << labelled.fault;
    int changed = 0;
    for (int y = 0; y < labelled.height; ++y)
        for (int x = 0; x < labelled.width; ++x) changed += labelled.at(x, y) != fromFunction.at(x, y);
    EXPECT_GT(changed, 0);
    // The lines: the map without them differs along their length.
    const Picture plain = drawn({"--function", "x^2+y^2", "--x", "-10:10", "--y", "-10:10",
                                 "--grid", "21x21", "--view", "map", "--title", "T"});
    ASSERT_TRUE(plain.ok) << plain.fault;
    int lines = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) lines += plain.at(x, y) != fromFunction.at(x, y);
    EXPECT_GT(lines, 500);
}
