#pragma once

// surfplot's command line: options for the picture's file and format, its
// size, the view, and what goes to the console and the report file.

#include "demo/run.h"

// Reads the options into request (which keeps its values for the options not
// given). Returns CLI_CONTINUE (cli/cli.h) when the run is to go on;
// otherwise the exit status: 0 after --help or --version (printed on standard
// output), 2 for a command line that cannot be taken (the reason on standard
// error, nothing on standard output).
int ParseSurfplotOptions(int argc, char** argv, SurfplotRequest* request);

// The program with arguments: the options read, then the run. Returns the
// exit status: 0, 1 when the run fails (RunSurfplot), 2 for a command line
// that cannot be taken (then nothing is drawn or written).
int SurfplotCommand(int argc, char** argv);
