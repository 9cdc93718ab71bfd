// surfplot drawing the surface of a function, side by side with gnuplot
// drawing the same function on the same grid at the same size, each program
// run in the same scratch folder under /tmp (console output discarded):
//
//   surfplot --function 'sin(x)*cos(y)' --grid 732x722 --size 6000x4800
//            --format png --quiet --no-report
//   gnuplot  set terminal png size 6000,4800; set isosamples 732,722;
//            set samples 732,722; splot sin(x)*cos(y) with pm3d
//            (where gnuplot is installed: Debian's gnuplot-nox)
//
// and, in-process, the evaluation of the 528,504 points alone as surfplot
// does it (muparser's bulk mode, a block of columns at a time, then the
// range of the values). Prints the median wall time of each, and the ratio
// gnuplot / surfplot against its goal of at least 4.
//
// Usage: surfplot_function_bench [RUNS]   (default 5 runs of each program)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_runs.h"
#include "demo/function_surface.h"

namespace {

namespace fs = std::filesystem;
using child_runs::ChildRun;
using child_runs::find_program;
using child_runs::median;
using child_runs::run_in;
using child_runs::seconds_since;
using child_runs::surfplot_program;

constexpr const char* kExpression = "sin(x)*cos(y)";
constexpr int kXPoints = 732;
constexpr int kYPoints = 722;
constexpr int kEvaluationRuns = 11;

void print_times(const char* name, const std::vector<double>& times) {
    std::printf("  %-40s median %8.3f s  (", name, median(times));
    for (std::size_t i = 0; i < times.size(); ++i) {
        std::printf("%s%.3f", i == 0 ? "" : " ", times[i]);
    }
    std::printf(")\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string folder = child_runs::make_scratch_folder("surfplot_function_bench");
    if (folder.empty()) {
        std::perror("surfplot_function_bench: scratch folder");
        return 1;
    }

    std::printf("sin(x)*cos(y) over -5:5 x -5:5 on %d x %d points, 6000 x 4800 PNG\n\n", kXPoints,
                kYPoints);
    std::vector<double> evaluation;
    for (int i = 0; i < kEvaluationRuns; ++i) {
        FunctionSurface surface;
        std::string why;
        const auto start = std::chrono::steady_clock::now();
        if (!EvaluateFunctionSurface(kExpression, -5, 5, -5, 5, kXPoints, kYPoints, &surface,
                                     &why)) {
            std::fprintf(stderr, "surfplot_function_bench: %s\n", why.c_str());
            return 1;
        }
        evaluation.push_back(seconds_since(start));
    }
    print_times("muparser bulk evaluation, 528,504 points", evaluation);

    std::vector<double> surfplot;
    for (int i = 0; i < runs; ++i) {
        const ChildRun child =
            run_in(folder, {surfplot_program(), "--function", kExpression, "--grid",
                            std::to_string(kXPoints) + "x" + std::to_string(kYPoints), "--size",
                            "6000x4800", "--format", "png", "--quiet", "--no-report"});
        if (!child.ok) {
            std::fprintf(stderr, "surfplot_function_bench: surfplot failed\n");
            return 1;
        }
        surfplot.push_back(child.wall);
    }
    print_times("surfplot --function, wall", surfplot);

    const std::string gnuplot = find_program("gnuplot");
    if (gnuplot.empty()) {
        std::printf("  gnuplot is not installed (Debian's gnuplot-nox): no comparison\n");
    } else {
        std::FILE* script = std::fopen((folder + "/function.gp").c_str(), "w");
        if (script == nullptr) return 1;
        std::fprintf(script,
                     "set terminal png size 6000,4800\n"
                     "set output 'gnuplot.png'\n"
                     "unset key\n"
                     "unset colorbox\n"
                     "set xrange [-5:5]\n"
                     "set yrange [-5:5]\n"
                     "set samples %d,%d\n"
                     "set isosamples %d,%d\n"
                     "set view 60, 330\n"
                     "set palette defined (0 '#400000', 1 '#ff0000')\n"
                     "splot %s with pm3d\n",
                     kXPoints, kYPoints, kXPoints, kYPoints, kExpression);
        if (std::fclose(script) != 0) return 1;
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            const ChildRun child = run_in(folder, {gnuplot, "function.gp"});
            if (!child.ok) {
                std::fprintf(stderr, "surfplot_function_bench: gnuplot failed\n");
                return 1;
            }
            times.push_back(child.wall);
        }
        print_times("gnuplot png, splot with pm3d, wall", times);
        std::printf("\n  %-40s %8.1f  (goal: at least 4)\n", "ratio gnuplot / surfplot",
                    median(times) / median(surfplot));
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
