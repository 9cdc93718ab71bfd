#pragma once

// surfplot's command line: options for the picture's file and format, its
// size, the view, and what goes to the console and the report file.

#include <cstdio>

#include "demo/run.h"

// Reads the options into request (which keeps its values for the options not
// given). Returns CLI_CONTINUE (cli/cli.h) when the run is to go on;
// otherwise the exit status: 0 after --help or --version (printed on out),
// 2 for a command line that cannot be taken (the reason on err, nothing on
// out).
int ParseSurfplotOptions(int argc, char** argv, SurfplotRequest* request, std::FILE* out,
                         std::FILE* err);

// The program with arguments: the options read (their help, version and
// usage errors on out and err), then the run, which prints through the
// plotting component's console operations as the program without arguments
// does (RunSurfplot). Returns the exit status: 0, 1 when the run fails, 2 for
// a command line that cannot be taken (then nothing is drawn or written).
int SurfplotCommand(int argc, char** argv, std::FILE* out, std::FILE* err);
