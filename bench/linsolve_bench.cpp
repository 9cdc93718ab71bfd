// linsolve end to end beside numpy on the same file: a random system of 2000
// unknowns (fixed seed, %.17g) is written to /tmp once per run, then solved
// in turn by the linsolve program and, when Debian's numpy is installed, by
// /usr/bin/python3 with numpy.loadtxt and numpy.linalg.solve, each RUNS times
// as child processes, alternating. Printed: the best and median wall times
// of each, their ratio, and the backward and forward errors of linsolve's
// solution against the system's known one.
//
//   linsolve_bench [N [RUNS]]     defaults 2000 unknowns, 5 runs each
//
// Both children share this process's environment; OPENBLAS_NUM_THREADS is
// set to 2 when it is not set, so that both use the same BLAS threads.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/linsolve/random_system.h"

extern char** environ;

namespace {

constexpr int DEFAULT_UNKNOWNS = 2000;
constexpr int DEFAULT_RUNS = 5;
constexpr std::uint64_t SEED = 20240611;
constexpr const char* PYTHON = "/usr/bin/python3";  // Debian's, with Debian's numpy

// The numpy side: the same file, the same solution printed the same way.
constexpr const char* NUMPY_SOLVE =
    "import sys, numpy as np\n"
    "M = np.loadtxt(sys.argv[1])\n"
    "x = np.linalg.solve(M[:, :-1], M[:, -1])\n"
    "sys.stdout.write(''.join('%.17g\\n' % v for v in x))\n";

// Runs argv with standard output to out_path; returns the wall time in
// seconds, or a negative number when the child did not end with status 0.
double timed_run(std::vector<std::string> argv, const char* out_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1.0;
    int status = 0;
    waitpid(pid, &status, 0);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return wall.count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2;
}

std::string cpu_model() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown";
}

const char* env_or(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : DEFAULT_UNKNOWNS;
    const int runs = argc > 2 ? std::atoi(argv[2]) : DEFAULT_RUNS;
    if (n < 1 || runs < 1) {
        std::fprintf(stderr, "usage: linsolve_bench [N [RUNS]]\n");
        return 2;
    }
    setenv("OPENBLAS_NUM_THREADS", "2", 0);

    const std::string path = "/tmp/linsolve_bench_" + std::to_string(n) + ".txt";
    const std::string x_path = "/tmp/linsolve_bench_" + std::to_string(n) + ".x";
    const random_system::System system = random_system::make(n, SEED);
    {
        const std::string text = random_system::text(system);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
            std::fclose(file) != 0) {
            std::fprintf(stderr, "linsolve_bench: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("system: %d unknowns, %s, %.1f MB, seed %llu\n", n, path.c_str(),
                    text.size() / 1e6, static_cast<unsigned long long>(SEED));
    }
    std::printf("machine: %ld cores, %s\n", sysconf(_SC_NPROCESSORS_ONLN), cpu_model().c_str());
    std::printf("environment: OPENBLAS_NUM_THREADS=%s OPENBLAS_CORETYPE=%s OPENBLAS_L2_SIZE=%s\n",
                env_or("OPENBLAS_NUM_THREADS", "(unset)"), env_or("OPENBLAS_CORETYPE", "(unset)"),
                env_or("OPENBLAS_L2_SIZE", "(unset)"));

    std::fflush(stdout);
    const bool numpy = timed_run({PYTHON, "-c", "import numpy"}, "/dev/null") >= 0.0;
    std::vector<double> linsolve_times;
    std::vector<double> numpy_times;
    for (int r = 0; r < runs; ++r) {
        const double t = timed_run({LINSOLVE_PATH, "--quiet", path}, x_path.c_str());
        if (t < 0.0) {
            std::fprintf(stderr, "linsolve_bench: linsolve failed on %s\n", path.c_str());
            return 1;
        }
        linsolve_times.push_back(t);
        if (numpy) {
            const double u = timed_run({PYTHON, "-c", NUMPY_SOLVE, path}, "/dev/null");
            if (u < 0.0) {
                std::fprintf(stderr, "linsolve_bench: numpy failed on %s\n", path.c_str());
                return 1;
            }
            numpy_times.push_back(u);
        }
    }

    std::printf("\nwall time, %d runs each, alternating   best      median\n", runs);
    const double l_best = *std::min_element(linsolve_times.begin(), linsolve_times.end());
    const double l_median = median(linsolve_times);
    std::printf("linsolve --quiet FILE                  %6.3f s   %6.3f s\n", l_best, l_median);
    if (numpy) {
        const double p_best = *std::min_element(numpy_times.begin(), numpy_times.end());
        const double p_median = median(numpy_times);
        std::printf("numpy loadtxt + linalg.solve           %6.3f s   %6.3f s\n", p_best, p_median);
        std::printf(
            "ratio linsolve / numpy                 %6.3f     %6.3f     (goal: at most 0.333)\n",
            l_best / p_best, l_median / p_median);
    } else {
        std::printf("numpy: not found for %s, no side-by-side figures\n", PYTHON);
    }

    std::vector<double> x;
    if (std::FILE* file = std::fopen(x_path.c_str(), "r")) {
        double v = 0.0;
        while (std::fscanf(file, "%lf", &v) == 1) x.push_back(v);
        std::fclose(file);
    }
    if (x.size() != static_cast<std::size_t>(n)) {
        std::fprintf(stderr, "linsolve_bench: %s holds %zu values, not %d\n", x_path.c_str(),
                     x.size(), n);
        return 1;
    }
    const double backward = random_system::backward_error(system, x);
    std::printf(
        "\nlinsolve's solution: backward error %.2e = %.4f n eps (goal: at most 10 n eps), "
        "forward error %.2e\n",
        backward, backward / (n * DBL_EPSILON), random_system::forward_error(system, x));
    return 0;
}
