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
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "demo/frame.h"

#ifndef SURFPLOT_PATH
#    error "SURFPLOT_PATH (the surfplot executable) is set by the build"
#endif
#ifndef FONT_PATH
#    error "FONT_PATH (the generated kovMSDOS.fon) is set by the build"
#endif

namespace {

namespace fs = std::filesystem;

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

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

// A scratch folder under /tmp with the font, removed at the end.
const std::string& scratch() {
    static const std::string dir = [] {
        char name[] = "/tmp/surfplot_png_bench.XXXXXX";
        if (mkdtemp(name) == nullptr) return std::string();
        fs::copy_file(FONT_PATH, std::string(name) + "/kovMSDOS.fon");
        return std::string(name);
    }();
    return dir;
}

// Runs argv[0] (searched on the path) with the arguments in the scratch
// folder, standard output and error on /dev/null. Returns the wall time in
// seconds, or -1 when it could not run or did not exit with status 0.
double run(const std::vector<std::string>& argv) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) return -1.0;
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0 || dup2(quiet, STDERR_FILENO) < 0 ||
            chdir(scratch().c_str()) != 0) {
            _exit(127);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1.0;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? wall : -1.0;
}

void BM_DefaultBmpAgainstPng(benchmark::State& state) {
    if (scratch().empty()) {
        state.SkipWithError("cannot create a scratch folder");
        return;
    }
    std::vector<double> bmp, png;
    for (auto _ : state) {
        const double b = run({SURFPLOT_PATH});
        const double p = run({SURFPLOT_PATH, "--format", "png"});
        if (b < 0.0 || p < 0.0) {
            state.SkipWithError("surfplot failed");
            return;
        }
        bmp.push_back(b);
        png.push_back(p);
        state.SetIterationTime(p);
    }
    const fs::path file = fs::path(scratch()) / "3DEquationPlot12ShadedMandelbrotSet.png";
    summary()["default run to BMP, wall"] = median(bmp);
    summary()["default run to PNG, wall"] = median(png);
    png_megabytes() = static_cast<double>(fs::file_size(file)) / kMegabyte;
    state.counters["bmp_s"] = median(bmp);
    state.counters["png_s"] = median(png);
}
BENCHMARK(BM_DefaultBmpAgainstPng)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// The frame time of the last box in the report file, in seconds (its
// ms/frame line); -1 when there is none.
double filed_frame_seconds() {
    std::ifstream in(scratch() + "/___output_statistics.txt");
    std::string line;
    double seconds = -1.0;
    while (std::getline(in, line)) {
        const std::size_t at = line.find(" ms/frame");
        const std::size_t bar = at == std::string::npos ? at : line.rfind('|', at);
        if (bar != std::string::npos) seconds = std::atof(line.c_str() + bar + 1) / 1000.0;
    }
    return seconds;
}

void BM_Fit1920Png(benchmark::State& state) {
    std::vector<double> times, loops;
    for (auto _ : state) {
        const double t = run({SURFPLOT_PATH, "--size", "1920x1080", "--fit", "--format", "png"});
        const double loop = filed_frame_seconds();
        if (t < 0.0 || loop < 0.0) {
            state.SkipWithError("surfplot failed or filed no box");
            return;
        }
        times.push_back(t);
        loops.push_back(loop);
        state.SetIterationTime(t);
    }
    summary()["1920x1080 --fit to PNG, wall"] = median(times);
    summary()["1920x1080 --fit, frame loop as filed"] = median(loops);
}
BENCHMARK(BM_Fit1920Png)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

// Where a program of that name is found on the search path, or "".
std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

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
        const double t = run({gnuplot, "surface.gp"});
        if (t < 0.0) {
            state.SkipWithError("gnuplot failed");
            return;
        }
        times.push_back(t);
        state.SetIterationTime(t);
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
