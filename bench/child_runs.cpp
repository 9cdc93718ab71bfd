#include "child_runs.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#ifndef SURFPLOT_PATH
#    error "SURFPLOT_PATH (the surfplot executable) is set by the build"
#endif

#ifndef FONT_PATH
#    error "FONT_PATH (the generated kovMSDOS.fon) is set by the build"
#endif

namespace child_runs {

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t m = values.size() / 2;
    return values.size() % 2 == 1 ? values[m] : (values[m - 1] + values[m]) / 2.0;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char* surfplot_program() { return SURFPLOT_PATH; }

std::string make_scratch_folder(const std::string& prefix) {
    std::string name = "/tmp/" + prefix + ".XXXXXX";
    if (mkdtemp(name.data()) == nullptr) return std::string();
    std::filesystem::copy_file(FONT_PATH, name + "/kovMSDOS.fon");
    return name;
}

ChildRun run_in(const std::string& folder, const std::vector<std::string>& argv) {
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) return run;
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0 || dup2(quiet, STDERR_FILENO) < 0 ||
            chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child) return run;
    run.wall = seconds_since(start);
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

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

double filed_frame_seconds(const std::string& reportPath) {
    std::ifstream in(reportPath);
    std::string line;
    double seconds = -1.0;
    while (std::getline(in, line)) {
        const std::size_t at = line.find(" ms/frame");
        if (at == std::string::npos) continue;
        const std::size_t bar = line.rfind('|', at);
        if (bar == std::string::npos) continue;
        seconds = std::atof(line.c_str() + bar + 1) / 1000.0;
    }
    return seconds;
}

}  // namespace child_runs
