// Rows per second of the steamprops command line: a 10000-row range of
// pressures (each solved for its temperature by bisection) or temperatures,
// as an aligned table or CSV, in-process to /dev/null and end to end through
// the built program with its standard output on /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "steamtable/command.h"

namespace {

constexpr long ROWS = 10000;

// Lookups of exactly ROWS rows, all on the saturation curve.
struct Lookup {
    const char* name;
    std::vector<std::string> args;
};
const Lookup kLookups[] = {
    {"pressures, table", {"--si", "--pressure-range", "1:10000:1"}},
    {"pressures, csv", {"--si", "--pressure-range", "1:10000:1", "--csv"}},
    {"temperatures, table", {"--temperature-range", "40:139.99:0.01"}},
    {"temperatures, csv", {"--temperature-range", "40:139.99:0.01", "--csv"}},
};

std::vector<char*> argv_of(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

void BM_CommandInProcess(benchmark::State& state) {
    const Lookup& lookup = kLookups[state.range(0)];
    std::vector<std::string> words = {"steamprops"};
    words.insert(words.end(), lookup.args.begin(), lookup.args.end());
    std::vector<char*> argv = argv_of(words);
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (!sink) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    for (auto _ : state) {
        const int status =
            steamprops_command(static_cast<int>(words.size()), argv.data(), sink, sink);
        if (status != 0) state.SkipWithError("the command did not print every row");
    }
    std::fclose(sink);
    state.SetLabel(lookup.name);
    state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_CommandInProcess)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The whole program: start, parse, compute, print to /dev/null, exit.
void BM_ProgramEndToEnd(benchmark::State& state) {
    const Lookup& lookup = kLookups[state.range(0)];
    std::vector<std::string> words = {STEAMPROPS_PATH};
    words.insert(words.end(), lookup.args.begin(), lookup.args.end());
    std::vector<char*> argv = argv_of(words);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not run to status 0");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    state.SetLabel(lookup.name);
    state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_ProgramEndToEnd)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
