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
#include "figure/svg.h"
#include "figure/map.h"
#include "demo/reduce.h"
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

// The data file as the figure's title names it: its name without the folders
// that lead to it.
std::string data_title(const SurfplotRequest& request) {
    const std::string name = data_name(request);
    if (request.dataFile == "-") return name;
    const std::size_t slash = name.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == name.size()) return name;
    return name.substr(slash + 1);
}

bool figure_surface(SurfaceKind kind) { return kind != SurfaceKind::kMandelbrot; }

// An image of the size without pixels, for laying a figure out.
kov::plot::Image sized_image(int width, int height) {
    kov::plot::Image image;
    image.width = width;
    image.height = height;
    image.clip = {0, 0, width - 1, height - 1};
    return image;
}

// The Mandelbrot surface's heights (0 to 1) as a figure's values, on the grid
// stride that gives about one cell per pixel of the figure's box on the
// request's picture.
void mandelbrot_figure_values(const SurfplotRequest& request, const SurfplotScene& scene,
                              FunctionSurface* surface) {
    // The box's layout depends on the grid's ends and the z range alone.
    const SurfaceBounds bounds = MandelbrotSurfaceBounds();
    const double xs[] = {bounds.low.x, bounds.high.x};
    const double ys[] = {bounds.low.y, bounds.high.y};
    const double z[] = {0.0, 0.0, 0.0, 0.0};
    const kov::plot::Image image = sized_image(request.width, request.height);
    const std::optional<kov::figure::FigureLayout> layout =
        kov::figure::LayoutFigure({xs, ys, z, 0.0, 1.0}, scene.figure, image,
                                  kov::figure::Lettering{scene.face.get(), nullptr});
    double covered = 0.0;
    if (layout) {
        kov::plot::Rect shown{request.width, request.height, -1, -1};
        for (int corner = 0; corner < 8; ++corner) {
            const kov::plot::Vector3 h = layout->half;
            const kov::plot::Point p = kov::plot::project(
                layout->view, image,
                {corner & 1 ? h.x : -h.x, corner & 2 ? h.y : -h.y, corner & 4 ? h.z : -h.z});
            shown = {std::min(shown.left, p.x), std::min(shown.top, p.y),
                     std::max(shown.right, p.x), std::max(shown.bottom, p.y)};
        }
        covered = (shown.right - shown.left + 1.0) * (shown.bottom - shown.top + 1.0);
    }
    const int threads = ThreadsForPicture(request.threads, request.width, request.height);
    const MandelbrotGrid grid = MandelbrotGridHeights(threads, MandelbrotStrideForPixels(covered));
    surface->xs = grid.xs;
    surface->ys = grid.ys;
    surface->z.resize(grid.heights.size());
    // The grid holds the heights less the drawing's offset; the figure shows
    // them as defined.
    for (std::size_t k = 0; k < grid.heights.size(); ++k)
        surface->z[k] = grid.heights[k] + kHeightOffset;
    SettleSurface(surface);
}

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
        request.figure.map ? std::string("seen from straight above")
                           : "seen from " + shown(request.azimuth) + " and " +
                                 shown(request.elevation) + " degrees";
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
    words.fitted = request.fit || request.mandelbrotFigure || !request.function.empty() ||
                   !request.dataFile.empty();
    return words;
}

bool BuildScene(const SurfplotRequest& request, SurfplotScene& scene, std::string* why) {
    scene = {};
    scene.words = DescribeScene(request);
    scene.box.halfSize = kHalfSize;
    scene.box.azimuth = request.azimuth;
    scene.box.elevation = request.elevation;
    scene.box.eyeDepth = kEyeDepth;
    if (request.function.empty() && request.dataFile.empty() && !request.mandelbrotFigure) {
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
    scene.figure = request.figure;
    scene.figure.azimuth = request.azimuth;
    scene.figure.elevation = request.elevation;
    const std::string fontFile = request.fontFile.empty()
                                     ? kov::figure::Typeface::Find(kFigureFamily)
                                     : request.fontFile;
    if (!fontFile.empty()) scene.face = kov::figure::Typeface::Open(fontFile);
    std::string reason;
    if (request.function.empty() && request.dataFile.empty()) {
        scene.kind = SurfaceKind::kMandelbrotFigure;
        mandelbrot_figure_values(request, scene, &surface);
    } else if (!request.dataFile.empty()) {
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
    if (scene.figure.title.empty()) {
        scene.figure.title = scene.kind == SurfaceKind::kData       ? data_title(request)
                             : scene.kind == SurfaceKind::kFunction ? "z = " + request.function
                                                                    : kMandelbrotFigureTitle;
    }
    if (request.zRange) {
        scene.figureZLow = request.zLow;
        scene.figureZHigh = request.zHigh;
    } else if (scene.kind == SurfaceKind::kMandelbrotFigure) {
        // The height's whole range, so that the axis and the colour bar
        // read from 0 to 1 at any size.
        scene.figureZLow = 0.0;
        scene.figureZHigh = 1.0;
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
    scene.figure.contours =
        kov::figure::RequestedLevels(request.contours, scene.figureZLow, scene.figureZHigh);
    // A grid finer than the picture is drawn on the points the box can show;
    // a map colours every pixel from the whole grid.
    if (!scene.figure.map)
        ReduceToShown(&surface,
                      PointsShown(SceneFigureData(scene), scene.figure,
                                  sized_image(request.width, request.height)),
                      ThreadsForPicture(request.threads, request.width, request.height));
    return true;
}

kov::figure::FigureData SceneFigureData(const SurfplotScene& scene) {
    return {scene.surface.xs, scene.surface.ys, scene.surface.z, scene.figureZLow,
            scene.figureZHigh};
}

bool SceneLeavesOutColorbar(const SurfplotScene& scene, int width, int height) {
    if (!figure_surface(scene.kind) || !scene.figure.colorbar) return false;
    const std::optional<kov::figure::FigureLayout> layout =
        kov::figure::LayoutFigure(SceneFigureData(scene), scene.figure, sized_image(width, height),
                                  kov::figure::Lettering{scene.face.get(), nullptr});
    return layout && layout->colorbar.right < layout->colorbar.left;
}

bool SceneHasCaptions(const SurfplotScene& scene) { return !figure_surface(scene.kind); }

std::optional<kov::plot::View> SceneView(const SurfplotScene& scene,
                                         const kov::plot::Image& image) {
    if (figure_surface(scene.kind)) {
        const std::optional<kov::figure::FigureLayout> layout =
            kov::figure::LayoutFigure(SceneFigureData(scene), scene.figure, image,
                                      kov::figure::Lettering{scene.face.get(), nullptr});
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
    const kov::figure::Lettering type{scene.face.get(), &font};
    const std::optional<kov::figure::FigureLayout> layout =
        kov::figure::LayoutFigure(data, scene.figure, image, type);
    if (!layout) return 0;
    // The white ground in bands, one thread each, as the picture's first fill.
    DrawInBands(image, threads, [](kov::plot::Image& band) {
        kov::plot::clear(band, 0xFFFFFF);
        return 0;
    });
    if (scene.figure.map) {
        const std::optional<kov::figure::MapLayout> map =
            kov::figure::LayoutMap(data, scene.figure, type, image);
        if (map) kov::figure::DrawMap(image, type, data, scene.figure, *map);
        return 0;
    }
    kov::figure::DrawFigure(image, type, data, scene.figure, *layout);
    return 0;
}

std::string SceneSvg(const SurfplotScene& scene, const kov::plot::Image& frame,
                     const kov::plot::Font& font) {
    if (!figure_surface(scene.kind)) return std::string();
    const kov::figure::FigureData data = SceneFigureData(scene);
    const kov::figure::Lettering type{scene.face.get(), &font};
    const std::optional<kov::figure::FigureLayout> layout =
        kov::figure::LayoutFigure(data, scene.figure, frame, type);
    if (!layout) return std::string();
    kov::figure::SvgSheet sheet(frame.width, frame.height, type);
    if (scene.figure.map) {
        const std::optional<kov::figure::MapLayout> map =
            kov::figure::LayoutMap(data, scene.figure, type, frame);
        if (map) kov::figure::DrawMap(sheet, type, data, scene.figure, *map);
        return sheet.Finish();
    }
    kov::figure::DrawFigure(sheet, type, data, scene.figure, *layout);
    return sheet.Finish();
}
