// surfplot: renders the Mandelbrot set as a shaded 3D surface into a
// 6000 x 4800, 24-bit picture with captions, prints and files the frame-timing
// statistics and writes the picture as a BMP file in the working directory.

#include <cstdio>
#include <string>
#include <vector>

#include "demo/fontfile.h"
#include "demo/frame.h"
#include "plot/bmp.h"
#include "plot/canvas.h"
#include "plot/memory.h"
#include "plot/text.h"
#include "plot/timer.h"
#include "plot/view.h"

#ifndef KOV_VERSION
#    error "KOV_VERSION (the project version) is set by the build"
#endif

// Prints the 21-line, 79-column banner; the last line has no newline. Returns 0.
int PrintBanner();

// Sets the canvas up over pixels (width x height, 3 bytes per pixel). With a
// null buffer only reports the buffer size: imageBytes + 1. Otherwise renders
// the surface, the captions and the statistics and returns imageBytes + 1, or
// 0 when the timer or the font cannot be opened (the message is printed).
int RenderMandelbrotSurface(int width, int height, int bitsPerPixel, unsigned char* pixels);

namespace {

constexpr int kImageWidth = 6000;   // pixels
constexpr int kImageHeight = 4800;  // pixels
constexpr int kBitsPerPixel = 24;
constexpr const char* kTitle = "3D Equation Plot -- 12 -- Mandelbrot Set : f(z) = z^2 + c";
constexpr const char* kImageName = "3DEquationPlot12ShadedMandelbrotSet";
constexpr const char* kCaptionLine1 = "kovtools " KOV_VERSION " -- surfplot, the kov plotting demo";
constexpr const char* kCaptionLine2 = "Mandelbrot heights on a 0.005 grid, shaded in red";
constexpr int kFrameTarget = 1;
constexpr int kTextScale = 4;  // canvas pixels per font pixel

constexpr const char* kBorder =
    " *----------------------------------------------------------------------------*";

// One boxed banner line: a bar, 76 columns of content and a bar. The left text
// starts three columns after the bar, the right text ends three before it.
void print_banner_line(const char* left, const char* right) {
    char line[128];
    const int leftWidth = 70 - static_cast<int>(std::char_traits<char>::length(right));
    std::snprintf(line, sizeof line, " |   %-*s%s   |", leftWidth, left, right);
    std::printf("%s\n", line);
}

// The font from the first place that has a usable one: the working directory,
// beside the executable, then the installed share directory. When none has,
// standard error names each place and what is wrong there; what standard
// output holds so far goes out first, so a terminal shows the two in order.
int load_font() {
    std::vector<std::string> faults;
    if (LoadFirstUsableFont(FontFileCandidates(CurrentExecutablePath()), faults)) return 1;
    std::fflush(stdout);
    for (const std::string& fault : faults) std::fprintf(stderr, "kovQelplot: %s\n", fault.c_str());
    return 0;
}

// A rate in frames per second as an int, truncated toward zero; values
// outside the int range (or undefined) are clamped instead of converted.
int truncate_rate(double rate) {
    if (!(rate > -2147483648.0)) return rate < 0.0 ? -2147483647 - 1 : 0;
    if (rate >= 2147483647.0) return 2147483647;
    return static_cast<int>(rate);
}

}  // namespace

int PrintBanner() {
    std::printf("%s\n", kBorder);
    print_banner_line("", "");
    print_banner_line("kovtools surfplot", "Version " KOV_VERSION);
    print_banner_line("Shaded Mandelbrot surface demo of the kov plotting component", "");
    print_banner_line("Picture of 6000 x 4800 pixels, 24 bits per pixel", "");
    print_banner_line("", "");
    std::printf("%s\n", kBorder);
    print_banner_line("", "");
    print_banner_line("", "");
    print_banner_line("", "");
    std::printf("%s\n", kBorder);
    print_banner_line("kovtools: console programs for engineering and applied mathematics", "");
    print_banner_line("surfplot, steamprops, evapdesign and linsolve", "");
    std::printf("%s\n", kBorder);
    print_banner_line("The surface: heights of the normalised escape potential", "");
    print_banner_line("over -2.5 <= x < 1.15, -1.8 <= y < 1.8, seen from 240 and 30 degrees", "");
    std::printf("%s\n", kBorder);
    print_banner_line("Writes 3DEquationPlot12ShadedMandelbrotSet.bmp into the working", "");
    print_banner_line("directory and appends its timing box to ___output_statistics.txt", "");
    print_banner_line("Reads kovMSDOS.fon from here, beside surfplot or ../share/kovtools", "");
    std::printf("%s", kBorder);
    return 0;
}

int RenderMandelbrotSurface(int width, int height, int bitsPerPixel, unsigned char* pixels) {
    const int n = kov2D_InitializeCanvas(width, height, pixels);
    if (pixels == nullptr) return n + 1;

    kov2D_SetBackgroundColor(0xFFFFFF);
    kov2D_ClearCanvas();
    kovText_SetOpaque(0);
    kovText_SetBackgroundColor(0xFFFFFF);

    if (!kovTimer_Start(kTitle, kFrameTarget)) {
        std::printf("kovQelplot: Cannot open timer device.\n");
        return 0;
    }
    if (!load_font()) {
        std::printf("kovQelplot: Cannot open font set.\n");
        kovTimer_PrintStatistics();
        return 0;
    }
    kovText_SetScale(kTextScale);

    kov3D_InitializePrism(-2.5, -1.8, 0.0, 1.15, 1.8, 1.0, 1, 2000.0, 240.0, 30.0, -7500.0,
                          10000.0);
    kov2D_SetPenSize(0);
    kov2D_SetColor(bitsPerPixel == 24 ? 0xFF0000 : 0);

    // Only the frame loop is timed; the flag is tested after each frame.
    kovTimer_MarkStart();
    do {
        DrawMandelbrotFrame();
        kovTimer_FrameDone();
    } while (!kovTimer_GetStopFlag());
    kovTimer_MarkStop();

    // Black captions on white cells, 32 pixels per character.
    kovText_SetOpaque(1);
    kovText_SetScale(kTextScale);
    kovText_SetColor(0);
    const int s = kTextScale;
    kovText_DrawString(10 * s, 10 * s, kTitle);
    kovText_DrawString(10 * s, 25 * s, kCaptionLine1);
    kovText_DrawString(10 * s, 40 * s, kCaptionLine2);
    const int frames = kovTimer_GetFrameCount();
    if (frames != 1) {
        kovText_DrawString(10 * s, 55 * s, "Frames =");
        kovText_DrawString(10 * s, 70 * s, "Frames Per Second =");
        kovText_DrawInteger(80 * s, 55 * s, frames);
        kovText_DrawInteger(170 * s, 70 * s,
                            truncate_rate(kovTimer_FramesPerSecond(static_cast<unsigned>(frames))));
    }

    kov2D_UpdateDisplay();
    kovTimer_PrintStatistics();
    return n + 1;
}

int main() {
    PrintBanner();
    const int bytes = RenderMandelbrotSurface(kImageWidth, kImageHeight, kBitsPerPixel, nullptr);
    auto* buffer = static_cast<unsigned char*>(kovMemory_Calloc(bytes));
    int status = 0;
    if (RenderMandelbrotSurface(kImageWidth, kImageHeight, kBitsPerPixel, buffer) == 0) {
        status = 1;  // the timer or the font could not be opened; already reported
    } else {
        // The banner and the statistics go out before the long write, so a
        // signal that ends the program during it does not take them along.
        std::fflush(stdout);
        if (kovBMP_Save(kImageName, kImageWidth, kImageHeight, buffer) != 0) {
            std::fprintf(stderr, "kovQelplot: Cannot write the picture: %s\n",
                         kovBMP_FailureReason());
            status = 1;
        }
    }
    kovMemory_Free(buffer);
    return status;
}
