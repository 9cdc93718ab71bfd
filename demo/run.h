#pragma once

// surfplot's run: the banner, the picture of the shaded Mandelbrot surface
// with its captions, the frame-timing box and its report file, and the
// picture's file, as a request describes them. The program without arguments
// runs the default request: a 6000 x 4800 BMP in the working directory.

#include <cstdio>
#include <string>

#include "demo/data_surface.h"
#include "figure/contour.h"
#include "figure/figure.h"

// SVG holds a figure only (a function's or a data file's surface).
enum class PictureFormat { kBmp, kPng, kSvg };

inline constexpr int kDefaultWidth = 6000;         // pixels
inline constexpr int kDefaultHeight = 4800;        // pixels
inline constexpr int kSmallestWidth = 160;         // pixels: the captions' first words and a
inline constexpr int kSmallestHeight = 120;        // fitted surface below them still show
inline constexpr double kDefaultAzimuth = 240.0;   // degrees
inline constexpr double kDefaultElevation = 30.0;  // degrees
inline constexpr const char* kDefaultPictureName = "3DEquationPlot12ShadedMandelbrotSet";
inline constexpr const char* kFunctionPictureName = "ShadedFunctionSurface";
inline constexpr const char* kDataPictureName = "ShadedDataSurface";
inline constexpr double kDefaultFunctionLow = -5.0;  // x and y, for a function
inline constexpr double kDefaultFunctionHigh = 5.0;
inline constexpr int kBoxTitleWidth = 69;  // characters of the timing box's title
inline constexpr const char* kFigureFamily = "DejaVu Sans";  // the figure's type by default
// The Mandelbrot surface's figure: its title and axis titles by default.
inline constexpr const char* kMandelbrotFigureTitle = "Mandelbrot set: escape potential of z^2 + c";
inline constexpr const char* kMandelbrotXLabel = "Re c";
inline constexpr const char* kMandelbrotYLabel = "Im c";
inline constexpr const char* kMandelbrotZLabel = "height";

struct SurfplotRequest {
    int width = kDefaultWidth;             // pixels
    int height = kDefaultHeight;           // pixels
    double azimuth = kDefaultAzimuth;      // degrees, turn about the vertical axis
    double elevation = kDefaultElevation;  // degrees, the eye above the plane
    bool fit = false;                      // the view box and the whole surface inside the picture
    bool report = true;                    // the timing box appended to the report file
    bool quiet = false;  // neither the banner nor the timing box on standard output
    PictureFormat format = PictureFormat::kBmp;
    std::string name = kDefaultPictureName;  // the picture's path without its ending
    std::string ending;  // the ending as --output gives it (".PNG"); empty: the format's own
    // Run from a command line with options: every message on standard error
    // under "surfplot: " (the no-argument run keeps its console words), and
    // running out of memory ends the run with status 1.
    bool commandLine = false;
    // Where the run writes: the banner and the timing box to out, its own
    // messages to err (the plotting component's go where its message route
    // says).
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // The surface of z = function(x, y) instead of the Mandelbrot surface when
    // not empty, over the rectangle on a grid of xPoints x yPoints points (0:
    // DefaultGridPoints for the picture), always fitted to the picture.
    std::string function;
    double xLow = kDefaultFunctionLow;
    double xHigh = kDefaultFunctionHigh;
    double yLow = kDefaultFunctionLow;
    double yHigh = kDefaultFunctionHigh;
    int xPoints = 0;
    int yPoints = 0;
    // The surface of heights read from this file ("-": standard input)
    // instead, when not empty, with these choices of its layout, missing
    // values, columns and a matrix's coordinates (demo/data_surface.h).
    std::string dataFile;
    DataOptions data;
    // The Mandelbrot surface drawn as a figure (--axes, --colormap) in the
    // figure style below instead of the red surface with its captions.
    bool mandelbrotFigure = false;
    // How a figure is drawn: its colour map, light, axes, colour
    // bar, titles and proportions (the view's angles are azimuth and
    // elevation above). An empty title stands for "z = " and the expression.
    kov::figure::FigureStyle figure;
    // The z range the figure shows (the surface cut at its planes) when
    // zRange; otherwise the finite values' range.
    // Contour lines at the levels asked for (a count of round levels within
    // the figure's z range, or a list); none when both are empty.
    kov::figure::ContourRequest contours;
    // The figure's outline font: this file, or when empty the one fontconfig
    // matches for kFigureFamily.
    std::string fontFile;
    bool zRange = false;
    double zLow = 0.0;
    double zHigh = 1.0;
    // Threads drawing the picture, each in its own band of rows (0: the
    // cores available, DefaultThreads of demo/bands.h). The picture is the
    // same for any number.
    int threads = 0;
};

// The timing box's title (and the picture's first caption) for a function:
// "z = " and the expression, cut to kBoxTitleWidth characters with "..." at
// the end when longer.
std::string FunctionTitle(const std::string& expression);

// The captions' font scale for a picture: 4 at 6000 x 4800 and in proportion
// to the smaller of width / 6000 and height / 4800 elsewhere, rounded, at
// least 1.
int CaptionScale(int width, int height);

// The picture's file name: the request's name and its ending, or ".bmp",
// ".png" or ".svg" when it has none.
std::string PictureFileName(const SurfplotRequest& request);

// Prints the boxed banner: 79 columns, 21 lines for the default request (a
// line of text too long for the box continues on the next), the last without
// a newline.
void PrintBanner(const SurfplotRequest& request);

struct SurfplotScene;

// Draws the scene (demo/scene.h) as the request asks into pixels (width x
// height x 3 bytes, rows stored bottom-up, over which the canvas is set up for
// the picture's file): the surface in the scene's view, the captions, then
// the timing box shown and filed as the request asks. Returns 1, or 0 when the
// timer or the font cannot be opened or the scene has no view (the message is
// printed: on standard output in the no-argument run, on standard error for a
// command line).
int RenderSurfplotPicture(const SurfplotRequest& request, const SurfplotScene& scene,
                          unsigned char* pixels);

// The whole run: banner, picture, timing box, file. Returns the exit status:
// 0, or 1 when the timer or the font cannot be opened or the picture cannot
// be written (the reason printed on request.err). A function is evaluated first: when none
// of its values is finite the run ends there with the reason on standard
// error and status 1, nothing printed or written; after the picture is
// written the cells left out, if any, are counted on standard error. Out of
// memory for the picture or the function's values: for a command line the
// reason on standard error and status 1, nothing written; otherwise the
// fatal path of plot/memory.h.
int RunSurfplot(const SurfplotRequest& request);
