// surfplot: renders the Mandelbrot set as a shaded 3D surface into a 24-bit
// picture with captions, prints and files the frame-timing statistics and
// writes the picture as a BMP or PNG file. Without arguments it draws the
// 6000 x 4800 BMP in the working directory; with arguments the command line
// says what to draw and where (demo/command.h).

#include <cstdio>

#include "demo/command.h"
#include "demo/run.h"

int main(int argc, char** argv) {
    if (argc > 1) return SurfplotCommand(argc, argv, stdout, stderr);
    return RunSurfplot(SurfplotRequest{});
}
