// What a linsolve run on a large dense system file is made of, step by step
// in one process, beside the floors no program reading that file and solving
// that system can go below on this machine:
// - read: the file's bytes read in 8 MiB blocks and dropped (the page cache
//   copied out, as `cat FILE > /dev/null` does);
// - parse: the file read into numbers as linsolve reads it (read_table_stream);
// - dgesv: LAPACK's plain LU solve (dgetrf and dgetrs through dgesv) of the
//   same matrix held column by column, the least a solve of it costs;
// - solve: linsolve's whole solve (solve_system_in_place: balancing check,
//   dgesvx with refinement, condition and error bounds, residuals);
// - print: the solution formatted as linsolve prints it (%.17g), into memory.
// Each step runs RUNS times; printed are its best and median wall times and
// its best CPU time (all threads).
//
//   linsolve_floor FILE [RUNS]     FILE: n rows of n + 1 numbers (linsolve_bench writes one)
//
// OPENBLAS_NUM_THREADS is set to 2 when it is not set, as linsolve_bench does.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "linalg/column_major.h"
#include "linalg/system_solve.h"
#include "linsolve/system_file.h"

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv,
                       double* b, const int* ldb, int* info);

namespace {

// The process's CPU time so far, of all its threads, in seconds.
double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The wall and CPU times of a step's runs.
struct Times {
    std::vector<double> walls, cpus;
};

void time_step(Times* times, const std::function<void()>& step) {
    const double cpu = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    times->walls.push_back(wall.count());
    times->cpus.push_back(cpu_seconds() - cpu);
}

void report(const char* name, Times t, const char* what) {
    std::sort(t.walls.begin(), t.walls.end());
    std::sort(t.cpus.begin(), t.cpus.end());
    std::printf("  %-7s %8.3f s  %8.3f s  %8.3f s   %s\n", name, t.walls.front(),
                t.walls[t.walls.size() / 2], t.cpus.front(), what);
}

// The system in path, or an empty table when it cannot be read.
NumberTable parse(const std::string& path) {
    TableReader reader(TableRules{});
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {};
    const StreamEnd end = read_table_stream(file, &reader, SIZE_MAX);
    std::fclose(file);
    if (end != StreamEnd::whole) {
        std::fprintf(stderr, "linsolve_floor: %s:%d: %s\n", path.c_str(), reader.error().line,
                     reader.error().message.c_str());
        return {};
    }
    return std::move(reader.table());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::atoi(argv[2]) < 1)) {
        std::fprintf(stderr, "usage: linsolve_floor FILE [RUNS]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int runs = argc == 3 ? std::atoi(argv[2]) : 3;
    setenv("OPENBLAS_NUM_THREADS", "2", 0);

    Times reading, parsing, lu_alone, solving, printing;
    for (int r = 0; r < runs; ++r) {
        time_step(&reading, [&] {
            const int fd = open(path.c_str(), O_RDONLY);
            if (fd < 0) return;
            std::vector<char> block(std::size_t{8} << 20);
            while (read(fd, block.data(), block.size()) > 0) {
            }
            close(fd);
        });
    }
    NumberTable table;
    for (int r = 0; r < runs; ++r) {
        time_step(&parsing, [&] { table = parse(path); });
    }
    if (table.rows == 0 || table.width != table.rows + 1) {
        std::fprintf(stderr, "linsolve_floor: %s is not a square system with one right-hand side\n",
                     path.c_str());
        return 1;
    }
    const std::vector<double> b = split_augmented(&table, 1);
    const int n = static_cast<int>(table.rows);
    const HugeVector<double> columns = column_major(table.values, table.rows);
    for (int r = 0; r < runs; ++r) {
        HugeVector<double> lu = columns;
        std::vector<double> x = b;
        std::vector<int> pivots(table.rows);
        const int one = 1;
        int info = 0;
        time_step(&lu_alone,
                  [&] { dgesv_(&n, &one, lu.data(), &n, pivots.data(), x.data(), &n, &info); });
        if (info != 0) {
            std::fprintf(stderr, "linsolve_floor: dgesv: info %d\n", info);
            return 1;
        }
    }
    SystemSolution solution;
    for (int r = 0; r < runs; ++r) {
        time_step(&solving, [&] { solution = solve_system_in_place(table.values, b, n); });
    }
    if (solution.outcome != SolveOutcome::solved) {
        std::fprintf(stderr, "linsolve_floor: the system is not solved\n");
        return 1;
    }
    for (int r = 0; r < runs; ++r) {
        std::string text;
        time_step(&printing, [&] {
            char number[32];
            for (double v : solution.x) {
                text.append(number, static_cast<std::size_t>(
                                        std::snprintf(number, sizeof number, "%.17g\n", v)));
            }
        });
    }
    std::printf("%s: %d unknowns; OPENBLAS_NUM_THREADS=%s; %d runs of each step\n", path.c_str(), n,
                std::getenv("OPENBLAS_NUM_THREADS"), runs);
    std::printf("  step     wall best  wall median  CPU best\n");
    report("read", reading, "the file's bytes read and dropped");
    report("parse", parsing, "the file read into numbers (read_table_stream)");
    report("dgesv", lu_alone, "LAPACK's plain LU solve of the matrix");
    report("solve", solving, "linsolve's solve (solve_system_in_place)");
    report("print", printing, "x formatted with %.17g into memory");
    return 0;
}
