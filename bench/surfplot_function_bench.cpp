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

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/function_surface.h"

#ifndef SURFPLOT_PATH
#    error "SURFPLOT_PATH (the surfplot executable) is set by the build"
#endif
#ifndef FONT_PATH
#    error "FONT_PATH (the generated kovMSDOS.fon) is set by the build"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kExpression = "sin(x)*cos(y)";
constexpr int kXPoints = 732;
constexpr int kYPoints = 722;
constexpr int kEvaluationRuns = 11;

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

// Runs argv (argv[0] a path) in folder, output on /dev/null. Returns the wall
// time in seconds, or -1 when it did not run or did not exit with status 0.
double run(const std::string& folder, const std::vector<std::string>& argv) {
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child < 0) return -1.0;
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0 || dup2(quiet, STDERR_FILENO) < 0 ||
            chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1.0;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? wall : -1.0;
}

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
    char name[] = "/tmp/surfplot_function_bench.XXXXXX";
    if (mkdtemp(name) == nullptr) {
        std::perror("surfplot_function_bench: scratch folder");
        return 1;
    }
    const std::string folder = name;
    fs::copy_file(FONT_PATH, folder + "/kovMSDOS.fon");

    std::printf("sin(x)*cos(y) over -5:5 x -5:5 on %d x %d points, 6000 x 4800 PNG\n\n", kXPoints,
                kYPoints);
    std::vector<double> evaluation;
    for (int i = 0; i < kEvaluationRuns; ++i) {
        FunctionSurface surface;
        std::string why;
        const auto start = Clock::now();
        if (!EvaluateFunctionSurface(kExpression, -5, 5, -5, 5, kXPoints, kYPoints, &surface,
                                     &why)) {
            std::fprintf(stderr, "surfplot_function_bench: %s\n", why.c_str());
            return 1;
        }
        evaluation.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    print_times("muparser bulk evaluation, 528,504 points", evaluation);

    std::vector<double> surfplot;
    for (int i = 0; i < runs; ++i) {
        const double t = run(folder, {SURFPLOT_PATH, "--function", kExpression, "--grid",
                                      std::to_string(kXPoints) + "x" + std::to_string(kYPoints),
                                      "--size", "6000x4800", "--format", "png", "--quiet",
                                      "--no-report"});
        if (t < 0.0) {
            std::fprintf(stderr, "surfplot_function_bench: surfplot failed\n");
            return 1;
        }
        surfplot.push_back(t);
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
            const double t = run(folder, {gnuplot, "function.gp"});
            if (t < 0.0) {
                std::fprintf(stderr, "surfplot_function_bench: gnuplot failed\n");
                return 1;
            }
            times.push_back(t);
        }
        print_times("gnuplot png, splot with pm3d, wall", times);
        std::printf("\n  %-40s %8.1f  (goal: at least 4)\n", "ratio gnuplot / surfplot",
                    median(times) / median(surfplot));
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
