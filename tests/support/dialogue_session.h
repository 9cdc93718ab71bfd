#pragma once

// Runs a dialogue in the test's own process on memory streams, as the program
// runs it on its standard streams through a pipe, and reads a program's
// transcript cases (tests/<program>/transcripts/<case>.in and .out).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"

namespace test_support {

struct Session {
    int status = -1;  // what the dialogue returned; -1 when it could not run
    std::string output;
    std::string errors;  // what it said on its error stream
};

// Runs dialogue with input as its input stream and collects what it writes
// to its output stream and, unless withoutErrorStream, to its error stream
// (the program's standard error).
inline Session run_session(int (*dialogue)(Console&), const std::string& input,
                           bool withoutErrorStream = false) {
    Session session;
    char* text = nullptr;
    std::size_t size = 0;
    char* errorText = nullptr;
    std::size_t errorSize = 0;
    std::FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");  // read only
    std::FILE* out = open_memstream(&text, &size);
    std::FILE* err = withoutErrorStream ? nullptr : open_memstream(&errorText, &errorSize);
    if (in != nullptr && out != nullptr && (withoutErrorStream || err != nullptr)) {
        Console io{in, out, err};
        session.status = dialogue(io);
    }
    if (err != nullptr) std::fclose(err);
    if (out != nullptr) std::fclose(out);
    if (in != nullptr) std::fclose(in);
    if (text != nullptr) session.output.assign(text, size);
    if (errorText != nullptr) session.errors.assign(errorText, errorSize);
    std::free(text);
    std::free(errorText);
    return session;
}

struct Transcript {
    std::string name;  // the case: the file name without .in
    std::string input;
    std::string expected;
};

inline std::string read_whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every <case>.in of the folder with its <case>.out, sorted by name.
inline std::vector<Transcript> read_transcripts(const std::filesystem::path& folder) {
    std::vector<Transcript> cases;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::filesystem::path& in = entry.path();
        if (in.extension() != ".in") continue;
        std::filesystem::path out = in;
        out.replace_extension(".out");
        cases.push_back({in.stem().string(), read_whole_file(in), read_whole_file(out)});
    }
    std::sort(cases.begin(), cases.end(),
              [](const Transcript& a, const Transcript& b) { return a.name < b.name; });
    return cases;
}

}  // namespace test_support
