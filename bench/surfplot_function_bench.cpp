// surfplot's figure of a function against the bare surface it is built on and
// against gnuplot drawing the same figure.
//
// In-process, on one evaluated grid of sin(x)*cos(y) over -5:5 x -5:5 with
// 241 x 241 points at 1920 x 1080: the bare surface (red patches shaded by
// the core's patch call, no axes, no type) against the whole figure (axes box,
// ticks, labels in the outline font, colour by height, light, colour bar,
// title), the median of many draws of each, alternated. Goal: the figure at
// most 1.5 x the bare surface.
//
// As programs, in the same scratch folder under /tmp (console output
// discarded), paired: each round runs surfplot, then gnuplot, on
//
//   surfplot --function 'sin(x)*cos(y)' --grid 241x241 --size WxH --format png
//            --quiet --no-report
//   gnuplot  set terminal pngcairo size W,H; set isosamples 241,241;
//            set samples 241,241; set pm3d; set palette (viridis's entries); set colorbox;
//            set title; splot sin(x)*cos(y) with pm3d
//            (where gnuplot is installed: Debian's gnuplot-nox)
//
// at 1920 x 1080 and 6000 x 4800, and prints the median wall time of each and
// the median of the rounds' ratios gnuplot / surfplot (goal: at least 8).
//
// In-process at 6000 x 4800 it also times the stages of a run's picture on
// the same grid, each the median of several: the banded white fill of the
// fresh picture, the figure's draw (its own white fill included) with and
// without its edge smoothing, and the PNG encoding into memory.
//
// Usage: surfplot_function_bench [RUNS]   (default 5 rounds per size)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_runs.h"
#include "demo/bands.h"
#include "demo/function_surface.h"
#include "demo/run.h"
#include "demo/scene.h"
#include "plot/encode.h"
#include "plot/font.h"
#include "plot/raster.h"

namespace {

namespace fs = std::filesystem;
using child_runs::ChildRun;
using child_runs::find_program;
using child_runs::median;
using child_runs::run_in;
using child_runs::seconds_since;
using child_runs::surfplot_program;

constexpr const char* kExpression = "sin(x)*cos(y)";
constexpr int kPoints = 241;
constexpr int kDrawRuns = 21;

void print_times(const char* name, const std::vector<double>& times) {
    std::printf("  %-44s median %8.4f s  (", name, median(times));
    for (std::size_t i = 0; i < times.size() && i < 7; ++i) {
        std::printf("%s%.4f", i == 0 ? "" : " ", times[i]);
    }
    std::printf("%s)\n", times.size() > 7 ? " ..." : "");
}

// The figure's scene of the expression on its grid, and a white picture of
// width x height to draw it into.
struct FigureRun {
    SurfplotRequest request;
    SurfplotScene scene;
    std::vector<unsigned char> pixels;
    kov::plot::Image image;

    bool build(int width, int height, kov::plot::RowOrder order) {
        request.function = kExpression;
        request.width = width;
        request.height = height;
        request.xPoints = kPoints;
        request.yPoints = kPoints;
        std::string why;
        if (!BuildScene(request, scene, &why)) {
            std::fprintf(stderr, "surfplot_function_bench: %s\n", why.c_str());
            return false;
        }
        pixels.assign(static_cast<std::size_t>(width) * height * 3, 0xFF);
        return kov::plot::make_image(pixels, width, height, order, image);
    }
};

// The bare surface against the figure, drawn in-process into one picture.
bool in_process() {
    FigureRun run;
    if (!run.build(1920, 1080, kov::plot::RowOrder::topDown)) return false;
    const SurfplotRequest& request = run.request;
    const SurfplotScene& scene = run.scene;
    kov::plot::Image& image = run.image;
    const kov::plot::Font font{};
    // The bare surface in a view fitted to its own box, the figure in its own.
    const std::optional<kov::plot::View> view = SceneView(scene, image);
    const std::optional<kov::plot::View> bareView =
        kov::plot::fit_view(scene.box, image, scene.shownLow, scene.shownHigh,
                            {20, 20, request.width - 21, request.height - 21});
    if (!view || !bareView) return false;
    std::vector<double> bareTimes, figureTimes;
    for (int i = 0; i < kDrawRuns; ++i) {
        auto start = std::chrono::steady_clock::now();
        kov::plot::clear(image, 0xFFFFFF);
        DrawFunctionSurface(image, *bareView, scene.surface);
        bareTimes.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        DrawScene(scene, image, *view, font);
        figureTimes.push_back(seconds_since(start));
    }
    std::printf("In-process, 241 x 241 points at 1920 x 1080, %d draws each, alternated:\n",
                kDrawRuns);
    print_times("bare surface (red patches)", bareTimes);
    print_times(scene.face ? "figure (outline type)" : "figure (bitmap type)", figureTimes);
    std::printf("  %-44s %8.2f  (goal: at most 1.5)\n\n", "ratio figure / bare surface",
                median(figureTimes) / median(bareTimes));
    return true;
}

// The stages of a run's picture at 6000 x 4800, each timed on its own.
bool stages() {
    constexpr int kStageRuns = 7;
    FigureRun run;
    if (!run.build(6000, 4800, kov::plot::RowOrder::bottomUp)) return false;
    const SurfplotRequest& request = run.request;
    const SurfplotScene& scene = run.scene;
    kov::plot::Image& image = run.image;
    const kov::plot::Font font{};
    const std::optional<kov::plot::View> view = SceneView(scene, image);
    if (!view) return false;
    const int threads = DefaultThreads();
    SurfplotScene sharp = scene;
    sharp.figure.smooth = false;
    std::vector<double> clearTimes, drawTimes, sharpTimes, encodeTimes;
    std::vector<unsigned char> encoded;
    for (int i = 0; i < kStageRuns; ++i) {
        auto start = std::chrono::steady_clock::now();
        DrawInBands(image, threads, [](kov::plot::Image& band) {
            kov::plot::clear(band, 0xFFFFFF);
            return 0;
        });
        clearTimes.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        DrawScene(scene, image, *view, font, threads);
        drawTimes.push_back(seconds_since(start));
        encoded.clear();
        start = std::chrono::steady_clock::now();
        if (kov::plot::encode_png(image, request.width, request.height,
                                  kov::plot::memory_sink(encoded)) != kov::plot::Status::ok) {
            std::fprintf(stderr, "surfplot_function_bench: the PNG encoding failed\n");
            return false;
        }
        encodeTimes.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        DrawScene(sharp, image, *view, font, threads);
        sharpTimes.push_back(seconds_since(start));
    }
    std::printf("In-process stages, 241 x 241 points at 6000 x 4800, %d runs each, %d threads:\n",
                kStageRuns, threads);
    print_times("white fill in bands", clearTimes);
    print_times("figure draw (its fill and smoothing included)", drawTimes);
    print_times("the same draw without edge smoothing", sharpTimes);
    print_times("PNG encoding into memory", encodeTimes);
    std::printf("  %-44s %8.2f MB\n\n", "PNG size", encoded.size() / 1e6);
    return true;
}

bool write_gnuplot_script(const std::string& path, int width, int height) {
    std::FILE* script = std::fopen(path.c_str(), "w");
    if (script == nullptr) return false;
    std::fprintf(script,
                 "set terminal pngcairo size %d,%d font 'DejaVu Sans,%d'\n"
                 "set output 'gnuplot.png'\n"
                 "unset key\n"
                 "set title 'z = %s'\n"
                 "set xlabel 'x'\n"
                 "set ylabel 'y'\n"
                 "set zlabel 'z'\n"
                 "set xrange [-5:5]\n"
                 "set yrange [-5:5]\n"
                 "set samples %d,%d\n"
                 "set isosamples %d,%d\n"
                 "set view 60, 330\n"
                 "set pm3d\n"
                 // Nine entries of the viridis table surfplot draws, linear between them.
                 "set palette defined (0 '#440154', 1 '#472c7a', 2 '#3b518b', 3 '#2c718e', "
                 "4 '#21908d', 5 '#27ad81', 6 '#5cc863', 7 '#aadc32', 8 '#fde725')\n"
                 "set colorbox\n"
                 "set grid\n"
                 "splot %s with pm3d\n",
                 width, height, std::max(8, height / 80), kExpression, kPoints, kPoints, kPoints,
                 kPoints, kExpression);
    return std::fclose(script) == 0;
}

bool programs(const std::string& folder, int runs, int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string gnuplot = find_program("gnuplot");
    if (!gnuplot.empty() && !write_gnuplot_script(folder + "/figure.gp", width, height)) return false;
    std::vector<double> ours, theirs, ratios;
    for (int i = 0; i < runs; ++i) {
        const ChildRun child =
            run_in(folder, {surfplot_program(), "--function", kExpression, "--grid",
                            std::to_string(kPoints) + "x" + std::to_string(kPoints), "--size",
                            size, "--format", "png", "--quiet", "--no-report"});
        if (!child.ok) {
            std::fprintf(stderr, "surfplot_function_bench: surfplot failed\n");
            return false;
        }
        ours.push_back(child.wall);
        if (gnuplot.empty()) continue;
        const ChildRun peer = run_in(folder, {gnuplot, "figure.gp"});
        if (!peer.ok) {
            std::fprintf(stderr, "surfplot_function_bench: gnuplot failed\n");
            return false;
        }
        theirs.push_back(peer.wall);
        ratios.push_back(peer.wall / child.wall);
    }
    std::printf("Programs, 241 x 241 points, %s PNG, %d paired rounds:\n", size.c_str(), runs);
    print_times("surfplot --function (figure), wall", ours);
    if (gnuplot.empty()) {
        std::printf("  gnuplot is not installed (Debian's gnuplot-nox): no comparison\n\n");
        return true;
    }
    print_times("gnuplot pngcairo, splot with pm3d, wall", theirs);
    std::printf("  %-44s %8.1f  (goal: at least 8)\n\n", "median of rounds' gnuplot / surfplot",
                median(ratios));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!in_process() || !stages()) return 1;
    const std::string folder = child_runs::make_scratch_folder("surfplot_function_bench");
    if (folder.empty()) {
        std::perror("surfplot_function_bench: scratch folder");
        return 1;
    }
    const bool ok = programs(folder, runs, 1920, 1080) && programs(folder, runs, 6000, 4800);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return ok ? 0 : 1;
}
