// The whole surfplot run as a benchmark: each iteration starts the program in
// a scratch folder (console output discarded), waits for it, and reads the
// frame-loop time from the statistics box it files. The benchmark's real time
// is the whole run (start-up, render, captions, BMP write); the counter
// frame_loop_s is the part the program itself times.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifndef SURFPLOT_PATH
#    error "SURFPLOT_PATH (the surfplot executable) is set by the build"
#endif

namespace {

// Runs the program in dir with standard output on /dev/null; true when it ends
// with status 0.
bool run_surfplot(const std::string& dir) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0 || chdir(dir.c_str()) != 0) _exit(127);
        execl(SURFPLOT_PATH, SURFPLOT_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The main-loop time of the last filed box, in seconds; -1 when none is found.
double frame_loop_seconds(const std::string& reportPath) {
    std::ifstream in(reportPath);
    std::string line;
    double seconds = -1.0;
    while (std::getline(in, line)) {
        const std::size_t at = line.find(" main-loop time");
        if (at == std::string::npos) continue;
        int hours = 0, minutes = 0, secs = 0, hundredths = 0;
        if (std::sscanf(line.c_str(), " | %d:%d:%d.%d", &hours, &minutes, &secs, &hundredths) ==
            4) {
            seconds = hours * 3600.0 + minutes * 60.0 + secs + hundredths / 100.0;
        }
    }
    return seconds;
}

void BM_SurfplotWholeRun(benchmark::State& state) {
    char scratch[] = "/tmp/surfplot_bench.XXXXXX";
    if (mkdtemp(scratch) == nullptr) {
        state.SkipWithError("cannot create a scratch folder");
        return;
    }
    const std::string dir = scratch;
    const std::string report = dir + "/___output_statistics.txt";
    double loopTotal = 0.0;
    for (auto _ : state) {
        std::filesystem::remove(report);
        if (!run_surfplot(dir)) {
            state.SkipWithError("surfplot did not end with status 0");
            break;
        }
        const double loop = frame_loop_seconds(report);
        if (loop < 0.0) {
            state.SkipWithError("no statistics box filed");
            break;
        }
        loopTotal += loop;
    }
    state.counters["frame_loop_s"] =
        benchmark::Counter(loopTotal, benchmark::Counter::kAvgIterations);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_SurfplotWholeRun)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
