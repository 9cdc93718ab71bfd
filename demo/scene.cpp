#include "demo/scene.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "demo/bands.h"
#include "demo/frame.h"
#include "figure/ticks.h"
#include "plot/raster.h"

#ifndef KOV_VERSION
#    error "KOV_VERSION (the project version) is set by the build"
#endif

namespace {

constexpr const char* kMandelbrotTitle =
    "3D Equation Plot -- 12 -- Mandelbrot Set : f(z) = z^2 + c";
constexpr const char* kCaptionLine1 = "kovtools " KOV_VERSION " -- surfplot, the kov plotting demo";
constexpr const char* kMandelbrotCaption = "Mandelbrot heights on a 0.005 grid, shaded in red";
constexpr double kMandelbrotStep = 0.005;
constexpr int kCaptionRows = 48;  // font pixels from the top to below the third caption

// The Mandelbrot view box: the plane's rectangle with heights 0 to 1. Every
// box lies on a cube of half size 2000, the eye 7500 cube units before the
// cube's centre; the default picture shows it at 10000 pixels per cube unit
// at unit distance.
constexpr kov::plot::Vector3 kMandelbrotLow{-2.5, -1.8, 0.0};
constexpr kov::plot::Vector3 kMandelbrotHigh{1.15, 1.8, 1.0};
constexpr double kHalfSize = 2000.0;
constexpr double kEyeDepth = -7500.0;
constexpr double kProjectionDistance = 10000.0;

// The fitted picture keeps this share of its smaller side free on each side.
constexpr double kFitMargin = 0.02;
constexpr int kSmallestFitMargin = 2;  // pixels

// An angle or a bound as the banner and captions show them: up to six
// significant digits.
std::string shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

int grid_points(int points, const SurfplotRequest& request) {
    return points > 0 ? points : DefaultGridPoints(request.width, request.height);
}

// "-5 <= x <= 5, -5 <= y <= 5 on a 51 x 51 grid of points".
std::string function_domain(const SurfplotRequest& request) {
    return shown(request.xLow) + " <= x <= " + shown(request.xHigh) + ", " +
           shown(request.yLow) + " <= y <= " + shown(request.yHigh) + " on a " +
           std::to_string(grid_points(request.xPoints, request)) + " x " +
           std::to_string(grid_points(request.yPoints, request)) + " grid of points";
}

kov::plot::Vector3 lower(const kov::plot::Vector3& a, const kov::plot::Vector3& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

kov::plot::Vector3 higher(const kov::plot::Vector3& a, const kov::plot::Vector3& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// The data file as the words name it.
std::string data_name(const SurfplotRequest& request) {
    return request.dataFile == "-" ? std::string("standard input") : request.dataFile;
}

bool figure_surface(SurfaceKind kind) { return kind != SurfaceKind::kMandelbrot; }

// Reads the request's data file into the scene's surface.
bool read_data(const SurfplotRequest& request, FunctionSurface* surface, std::string* why) {
    std::FILE* file = request.dataFile == "-" ? stdin : std::fopen(request.dataFile.c_str(), "rb");
    if (file == nullptr) {
        *why = "--data: cannot open '" + request.dataFile + "': " + std::strerror(errno);
        return false;
    }
    DataFault fault;
    const bool read = ReadDataSurface(file, request.data, surface, &fault);
    if (file != stdin) std::fclose(file);
    if (!read) *why = DescribeDataFault(request.dataFile, fault);
    return read;
}

}  // namespace

std::string FunctionTitle(const std::string& expression) {
    const std::string title = "z = " + expression;
    if (title.size() <= static_cast<std::size_t>(kBoxTitleWidth)) return title;
    return title.substr(0, kBoxTitleWidth - 3) + "...";
}

SceneWords DescribeScene(const SurfplotRequest& request) {
    const std::string seen =
        "seen from " + shown(request.azimuth) + " and " + shown(request.elevation) + " degrees";
    SceneWords words;
    if (!request.dataFile.empty()) {
        const std::string name = data_name(request);
        words.title = "Surface of " + name;
        if (words.title.size() > static_cast<std::size_t>(kBoxTitleWidth)) {
            words.title = words.title.substr(0, kBoxTitleWidth - 3) + "...";
        }
        words.subtitle = "Shaded surface of measured data, drawn by the kov plotting component";
        words.surface = "The surface: heights read from " + name;
        words.over = "over the grid of the file, " + seen;
        words.captions[0] = "3D Data Plot -- " + name;
        words.captions[2] = "heights read from " + name;
    } else if (request.function.empty()) {
        words.title = kMandelbrotTitle;
        words.subtitle = "Shaded Mandelbrot surface demo of the kov plotting component";
        words.surface = "The surface: heights of the normalised escape potential";
        words.over = "over -2.5 <= x < 1.15, -1.8 <= y < 1.8, " + seen;
        words.captions[0] = kMandelbrotTitle;
        words.captions[2] = kMandelbrotCaption;
    } else {
        const std::string domain = function_domain(request);
        words.title = FunctionTitle(request.function);
        words.subtitle = "Shaded surface of a function, drawn by the kov plotting component";
        words.surface = "The surface: z = " + request.function;
        words.over = "over " + domain + ", " + seen;
        words.captions[0] = "3D Equation Plot -- z = " + request.function;
        words.captions[2] = "over " + domain + ", shaded in red";
    }
    words.captions[1] = kCaptionLine1;
    words.fitted = request.fit || !request.function.empty() || !request.dataFile.empty();
    return words;
}

bool BuildScene(const SurfplotRequest& request, SurfplotScene& scene, std::string* why) {
    scene = {};
    scene.words = DescribeScene(request);
    scene.box.halfSize = kHalfSize;
    scene.box.azimuth = request.azimuth;
    scene.box.elevation = request.elevation;
    scene.box.eyeDepth = kEyeDepth;
    if (request.function.empty() && request.dataFile.empty()) {
        // The surface reaches below the box and one grid step past it: a
        // fitted view keeps both inside the picture.
        const SurfaceBounds bounds = MandelbrotSurfaceBounds();
        scene.kind = SurfaceKind::kMandelbrot;
        scene.box.low = kMandelbrotLow;
        scene.box.high = kMandelbrotHigh;
        scene.shownLow = lower(kMandelbrotLow, bounds.low);
        scene.shownHigh = higher(kMandelbrotHigh, bounds.high);
        scene.fit = scene.words.fitted;
        return true;
    }
    FunctionSurface& surface = scene.surface;
    std::string reason;
    if (!request.dataFile.empty()) {
        scene.kind = SurfaceKind::kData;
        if (!read_data(request, &surface, &reason)) {
            if (why != nullptr) *why = reason;
            return false;
        }
    } else {
        scene.kind = SurfaceKind::kFunction;
        if (!EvaluateFunctionSurface(request.function, request.xLow, request.xHigh, request.yLow,
                                     request.yHigh, grid_points(request.xPoints, request),
                                     grid_points(request.yPoints, request), &surface, &reason)) {
            if (why != nullptr) *why = "--function: " + reason;
            return false;
        }
    }
    // The grid's rectangle and the values' range in the drawing's units: the
    // surface lies inside the box, so the box is what is shown.
    scene.box.low = {std::ldexp(surface.xs.front(), -surface.xExponent),
                     std::ldexp(surface.ys.front(), -surface.yExponent), surface.zLow};
    scene.box.high = {std::ldexp(surface.xs.back(), -surface.xExponent),
                      std::ldexp(surface.ys.back(), -surface.yExponent), surface.zHigh};
    scene.shownLow = scene.box.low;
    scene.shownHigh = scene.box.high;
    scene.fit = scene.words.fitted;
    scene.figure = request.figure;
    if (scene.figure.title.empty()) {
        scene.figure.title =
            scene.kind == SurfaceKind::kData ? data_name(request) : "z = " + request.function;
    }
    const std::string fontFile = request.fontFile.empty()
                                     ? kov::figure::Typeface::Find(kFigureFamily)
                                     : request.fontFile;
    if (!fontFile.empty()) scene.face = kov::figure::Typeface::Open(fontFile);
    scene.figure.azimuth = request.azimuth;
    scene.figure.elevation = request.elevation;
    if (request.zRange) {
        scene.figureZLow = request.zLow;
        scene.figureZHigh = request.zHigh;
    } else {
        // The figure's numbers are doubles: a box past the largest double
        // (about a constant near it) ends at the largest double.
        constexpr double kLargest = std::numeric_limits<double>::max();
        // An end just short of a round value is taken out to it, so that the
        // axis and the colour bar end on ticks.
        const kov::figure::TickRange range = kov::figure::WidenedToTicks(
            std::max(-kLargest, std::ldexp(surface.zLow, surface.zExponent)),
            std::min(kLargest, std::ldexp(surface.zHigh, surface.zExponent)));
        scene.figureZLow = range.low;
        scene.figureZHigh = range.high;
    }
    return true;
}

kov::figure::FigureData SceneFigureData(const SurfplotScene& scene) {
    return {scene.surface.xs, scene.surface.ys, scene.surface.z, scene.figureZLow,
            scene.figureZHigh};
}

bool SceneHasCaptions(const SurfplotScene& scene) { return !figure_surface(scene.kind); }

std::optional<kov::plot::View> SceneView(const SurfplotScene& scene,
                                         const kov::plot::Image& image) {
    if (figure_surface(scene.kind)) {
        const std::optional<kov::figure::FigureLayout> layout =
            kov::figure::LayoutFigure(SceneFigureData(scene), scene.figure, image);
        if (layout) return layout->view;
        return std::nullopt;
    }
    if (scene.fit) {
        const int margin = std::max(
            kSmallestFitMargin,
            static_cast<int>(std::lround(kFitMargin * std::min(image.width, image.height))));
        const int top = kCaptionRows * CaptionScale(image.width, image.height) + margin;
        const std::optional<kov::plot::View> fitted =
            kov::plot::fit_view(scene.box, image, scene.shownLow, scene.shownHigh,
                                {margin, top, image.width - 1 - margin, image.height - 1 - margin});
        if (fitted) return fitted;
    }
    const double zoom = std::min(static_cast<double>(image.width) / kDefaultWidth,
                                 static_cast<double>(image.height) / kDefaultHeight);
    return kov::plot::make_view(scene.box, kProjectionDistance * zoom);
}

SceneWords PictureWords(const SurfplotScene& scene, const kov::plot::Image& image,
                        const kov::plot::View& view) {
    SceneWords words = scene.words;
    if (scene.kind != SurfaceKind::kMandelbrot) return words;
    const int stride = MandelbrotGridStride(image, view);
    if (stride > 1) {
        words.captions[2] =
            "Mandelbrot heights on a " + shown(kMandelbrotStep * stride) + " grid, shaded in red";
    }
    return words;
}

int DrawScene(const SurfplotScene& scene, kov::plot::Image& image, const kov::plot::View& view,
              const kov::plot::Font& font, int threads) {
    if (scene.kind == SurfaceKind::kMandelbrot) {
        DrawMandelbrotFrame(image, view, threads);
        return 0;
    }
    const kov::figure::FigureData data = SceneFigureData(scene);
    const std::optional<kov::figure::FigureLayout> layout =
        kov::figure::LayoutFigure(data, scene.figure, image);
    if (!layout) return 0;
    // The white ground in bands, one thread each, as the picture's first fill.
    DrawInBands(image, threads, [](kov::plot::Image& band) {
        kov::plot::clear(band, 0xFFFFFF);
        return 0;
    });
    kov::figure::DrawFigure(image, kov::figure::Lettering{scene.face.get(), &font}, data,
                            scene.figure, *layout);
    return 0;
}
