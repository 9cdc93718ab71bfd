// surfplot writing PNG, side by side with what it is measured against, each
// run of a program in the same scratch folder under /tmp (console output
// discarded), so that all see the same disk and the same load:
//
//   DefaultBmpAgainstPng  in turn, the run without arguments (the 6000 x 4800
//                         BMP) and the same run with --format png: the wall
//                         time of each, their ratio and the PNG's size.
//   Fit1920Png            surfplot --size 1920x1080 --fit --format png, and
//                         the frame-loop time it files in its report.
//   GnuplotPm3d/0         where gnuplot is installed: its png terminal
//                         drawing the same 732 x 722 grid of heights at
//                         1920 x 1080 with pm3d, each quadrangle coloured by
//                         its height, from a data file written beforehand
//                         (the heights cost gnuplot nothing).
//   GnuplotPm3d/1         the same with pm3d lighting: each quadrangle shaded
//                         by its normal, as surfplot shades its triangles.
//
// After the table a summary prints the medians and the goals: the PNG run at
// most 2 times the BMP run, the PNG at most 3 MB, the 1920 x 1080 run at most
// 0.25 s, gnuplot at least 4 times as long as that run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "child_runs.h"
#include "demo/frame.h"

namespace {

namespace fs = std::filesystem;
using child_runs::ChildRun;
using child_runs::find_program;
using child_runs::median;
using child_runs::surfplot_program;

constexpr double kMegabyte = 1e6;  // bytes

// Median seconds of every measured run, for the summary.
std::map<std::string, double>& summary() {
    static std::map<std::string, double> values;
    return values;
}

// The default picture's PNG file, in MB.
double& png_megabytes() {
    static double megabytes = 0.0;
    return megabytes;
}

// A scratch folder under /tmp with the font, removed at the end; "" when it
// cannot be created.
const std::string& scratch() {
    static const std::string dir = child_runs::make_scratch_folder("surfplot_png_bench");
    return dir;
}

// Runs argv in the scratch folder, console output discarded. scratch() is
// called here, in this process and not in the child, so that every run and
// every read of the files they leave share one folder.
ChildRun run(const std::vector<std::string>& argv) { return child_runs::run_in(scratch(), argv); }

void BM_DefaultBmpAgainstPng(benchmark::State& state) {
    if (scratch().empty()) {
        state.SkipWithError("cannot create a scratch folder");
        return;
    }
    std::vector<double> bmp, png;
    for (auto _ : state) {
        const ChildRun b = run({surfplot_program()});
        const ChildRun p = run({surfplot_program(), "--format", "png"});
        if (!b.ok || !p.ok) {
            state.SkipWithError("surfplot failed");
            return;
        }
        bmp.push_back(b.wall);
        png.push_back(p.wall);
        state.SetIterationTime(p.wall);
    }
    const fs::path file = fs::path(scratch()) / "3DEquationPlot12ShadedMandelbrotSet.png";
    summary()["default run to BMP, wall"] = median(bmp);
    summary()["default run to PNG, wall"] = median(png);
    png_megabytes() = static_cast<double>(fs::file_size(file)) / kMegabyte;
    state.counters["bmp_s"] = median(bmp);
    state.counters["png_s"] = median(png);
}
BENCHMARK(BM_DefaultBmpAgainstPng)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_Fit1920Png(benchmark::State& state) {
    std::vector<double> times, loops;
    for (auto _ : state) {
        const ChildRun child =
            run({surfplot_program(), "--size", "1920x1080", "--fit", "--format", "png"});
        const double loop =
            child_runs::filed_frame_seconds(scratch() + "/___output_statistics.txt");
        if (!child.ok || loop < 0.0) {
            state.SkipWithError("surfplot failed or filed no box");
            return;
        }
        times.push_back(child.wall);
        loops.push_back(loop);
        state.SetIterationTime(child.wall);
    }
    summary()["1920x1080 --fit to PNG, wall"] = median(times);
    summary()["1920x1080 --fit, frame loop as filed"] = median(loops);
}
BENCHMARK(BM_Fit1920Png)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

// The two ways gnuplot is asked to draw the surface, by the benchmark's
// argument: coloured by height, or shaded by the normal.
constexpr const char* kGnuplotStyles[] = {
    "",
    "set pm3d lighting primary 0.8 specular 0.0\n",
};
constexpr const char* kGnuplotNames[] = {
    "gnuplot pm3d by height",
    "gnuplot pm3d lighting",
};

// The demo's grid of heights as gnuplot's data file: "x y z" per point, a
// blank line after each column of points, and a script that draws it in the
// given style.
bool write_gnuplot_files(int style) {
    const std::vector<double> xs = GridValues(-2.5, 1.15);
    const std::vector<double> ys = GridValues(-1.8, 1.8);
    std::vector<double> heights(ys.size());
    std::FILE* data = std::fopen((scratch() + "/heights.dat").c_str(), "w");
    if (data == nullptr) return false;
    for (double x : xs) {
        GridColumnHeights(x, ys.data(), static_cast<int>(ys.size()), heights.data());
        for (std::size_t j = 0; j < ys.size(); ++j) {
            std::fprintf(data, "%.6g %.6g %.6g\n", x, ys[j], heights[j]);
        }
        std::fputc('\n', data);
    }
    if (std::fclose(data) != 0) return false;
    std::FILE* script = std::fopen((scratch() + "/surface.gp").c_str(), "w");
    if (script == nullptr) return false;
    std::fprintf(script,
                 "set terminal png size 1920,1080\n"
                 "set output 'gnuplot.png'\n"
                 "unset key\n"
                 "unset colorbox\n"
                 "set view 60, 330\n"
                 "%s"
                 "set palette defined (0 '#400000', 1 '#ff0000')\n"
                 "splot 'heights.dat' using 1:2:3 with pm3d\n",
                 kGnuplotStyles[style]);
    return std::fclose(script) == 0;
}

void BM_GnuplotPm3d(benchmark::State& state) {
    const std::string gnuplot = find_program("gnuplot");
    if (gnuplot.empty()) {
        state.SkipWithError("gnuplot is not installed (Debian's gnuplot-nox)");
        return;
    }
    const int style = static_cast<int>(state.range(0));
    if (!write_gnuplot_files(style)) {
        state.SkipWithError("cannot write gnuplot's files");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const ChildRun child = run({gnuplot, "surface.gp"});
        if (!child.ok) {
            state.SkipWithError("gnuplot failed");
            return;
        }
        times.push_back(child.wall);
        state.SetIterationTime(child.wall);
    }
    summary()[std::string(kGnuplotNames[style]) + ", wall"] = median(times);
}
BENCHMARK(BM_GnuplotPm3d)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void print_summary() {
    const auto& s = summary();
    const auto get = [&](const char* key) {
        const auto it = s.find(key);
        return it == s.end() ? 0.0 : it->second;
    };
    std::printf("\nMedians in seconds\n");
    for (const auto& [name, value] : s) std::printf("  %-44s %8.3f\n", name.c_str(), value);
    std::printf("\nGoals\n");
    const double bmp = get("default run to BMP, wall");
    if (bmp > 0.0) {
        std::printf("  %-44s %8.2f  (at most 2)\n", "ratio PNG run / BMP run",
                    get("default run to PNG, wall") / bmp);
        std::printf("  %-44s %8.2f  (at most 3)\n", "default PNG file, MB", png_megabytes());
    }
    const double fit = get("1920x1080 --fit to PNG, wall");
    if (fit > 0.0) {
        std::printf("  %-44s %8.3f  (at most 0.25)\n", "1920x1080 --fit to PNG, s", fit);
        for (const char* name : kGnuplotNames) {
            const double gnuplot = get((std::string(name) + ", wall").c_str());
            if (gnuplot <= 0.0) continue;
            const std::string label = std::string("ratio ") + name + " / surfplot";
            std::printf("  %-44s %8.1f  (at least 4)\n", label.c_str(), gnuplot / fit);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    std::error_code ignored;
    if (!scratch().empty()) fs::remove_all(scratch(), ignored);
    return 0;
}
