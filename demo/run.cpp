#include "demo/run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "demo/bands.h"
#include "demo/fontfile.h"
#include "demo/scene.h"
#include "fileio/replace_file.h"
#include "plot/bmp.h"
#include "plot/canvas.h"
#include "plot/file.h"
#include "plot/font.h"
#include "plot/memory.h"
#include "plot/png.h"
#include "plot/raster.h"
#include "plot/timer.h"

#ifndef KOV_VERSION
#    error "KOV_VERSION (the project version) is set by the build"
#endif

namespace {

constexpr int kFrameTarget = 1;
constexpr int kDefaultTextScale = 4;  // canvas pixels per font pixel at the default size

constexpr int kBannerText = 70;  // columns between the box's bars and margins
constexpr const char* kBorder =
    " *----------------------------------------------------------------------------*";

// One boxed banner line: a bar, 76 columns of content and a bar. The left text
// starts three columns after the bar, the right text ends three before it.
void print_banner_line(std::FILE* out, const char* left, const char* right) {
    char line[128];
    const int leftWidth = kBannerText - static_cast<int>(std::char_traits<char>::length(right));
    std::snprintf(line, sizeof line, " |   %-*s%s   |", leftWidth, left, right);
    std::fprintf(out, "%s\n", line);
}

// Text on as many banner lines as it needs, broken at the last blank that
// keeps a line within the box (or within a word that fills a line alone).
void print_banner_text(std::FILE* out, const std::string& text) {
    std::string rest = text;
    while (rest.size() > static_cast<std::size_t>(kBannerText)) {
        std::size_t cut = rest.rfind(' ', kBannerText);
        if (cut == std::string::npos || cut == 0) cut = kBannerText;
        print_banner_line(out, rest.substr(0, cut).c_str(), "");
        rest.erase(0, cut);
        rest.erase(0, rest.find_first_not_of(' '));
    }
    print_banner_line(out, rest.c_str(), "");
}

// The run's own messages: on a command line every one on standard error under
// the program's name; the no-argument run keeps its console words, on
// standard output among the banner and the box.
const char* message_prefix(const SurfplotRequest& request) {
    return request.commandLine ? "surfplot: " : "kovQelplot: ";
}

std::FILE* message_stream(const SurfplotRequest& request) {
    return request.commandLine ? request.err : request.out;
}

void say_failure(const SurfplotRequest& request, const char* text) {
    std::fprintf(message_stream(request), "%s%s\n", message_prefix(request), text);
}

// The font from the first place that has a usable one: the working directory,
// beside the executable, then the installed share directory. When none has,
// standard error names each place and what is wrong there; what standard
// output holds so far goes out first, so a terminal shows the two in order.
bool load_font(const SurfplotRequest& request, kov::plot::Font& font) {
    std::vector<std::string> faults;
    if (LoadFirstUsableFont(FontFileCandidates(CurrentExecutablePath()), faults, font)) return true;
    std::fflush(request.out);
    for (const std::string& fault : faults) {
        std::fprintf(request.err, "%s%s\n", message_prefix(request), fault.c_str());
    }
    return false;
}

// A rate in frames per second as an int, truncated toward zero; values
// outside the int range (or undefined) are clamped instead of converted.
int truncate_rate(double rate) {
    if (!(rate > -2147483648.0)) return rate < 0.0 ? -2147483647 - 1 : 0;
    if (rate >= 2147483647.0) return 2147483647;
    return static_cast<int>(rate);
}

// The timing box, shown and filed as the request asks; a box that cannot be
// filed is reported on standard error, after what standard output holds so
// far. Returns what filing it returned, or 0 when it is not filed.
int report_statistics(const SurfplotRequest& request) {
    int filed = 0;
    char box[kovTimer_StatisticsBoxSize];
    kovTimer_FormatStatistics(box);
    if (!request.quiet) std::fprintf(request.out, "\n%s\n", box);
    // The box goes out before the file is written, so a signal that ends the
    // program during the write does not take it along.
    std::fflush(request.out);
    if (request.report) filed = kovFile_AppendText(kovTimer_ReportFile, box);
    if (filed != 0) std::fprintf(request.err, "surfplot: %s\n", kovFile_FailureReason());
    return filed;
}

// Black captions on white cells, 8 x s pixels per character, and the frame
// rate when more than one frame was drawn.
void draw_captions(kov::plot::Image& image, const kov::plot::Font& font, const SceneWords& words,
                   int s) {
    const kov::plot::TextStyle style{0x000000, 0xFFFFFF, s, true, {}};
    kov::plot::draw_text(image, font, style, 10 * s, 10 * s, words.captions[0]);
    kov::plot::draw_text(image, font, style, 10 * s, 25 * s, words.captions[1]);
    kov::plot::draw_text(image, font, style, 10 * s, 40 * s, words.captions[2]);
    const int frames = kovTimer_GetFrameCount();
    if (frames != 1) {
        char number[16];  // "-2147483648" and the terminator fit
        kov::plot::draw_text(image, font, style, 10 * s, 55 * s, "Frames =");
        kov::plot::draw_text(image, font, style, 10 * s, 70 * s, "Frames Per Second =");
        std::snprintf(number, sizeof number, "%d", frames);
        kov::plot::draw_text(image, font, style, 80 * s, 55 * s, number);
        std::snprintf(number, sizeof number, "%d",
                      truncate_rate(kovTimer_FramesPerSecond(static_cast<unsigned>(frames))));
        kov::plot::draw_text(image, font, style, 170 * s, 70 * s, number);
    }
}

// Starts the frame timer and loads the font; false when either cannot be
// opened (said so, and the timing box shown and filed when the font fails).
bool start_frames(const SurfplotRequest& request, const SurfplotScene& scene,
                  kov::plot::Font& font) {
    if (!kovTimer_Start(scene.words.title.c_str(), kFrameTarget)) {
        say_failure(request, "Cannot open timer device.");
        return false;
    }
    if (!load_font(request, font)) {
        say_failure(request, "Cannot open font set.");
        report_statistics(request);
        return false;
    }
    return true;
}

}  // namespace

int CaptionScale(int width, int height) {
    const double ratio = std::min(static_cast<double>(width) / kDefaultWidth,
                                  static_cast<double>(height) / kDefaultHeight);
    return std::max(1, static_cast<int>(std::lround(kDefaultTextScale * ratio)));
}

std::string PictureFileName(const SurfplotRequest& request) {
    if (!request.ending.empty()) return request.name + request.ending;
    switch (request.format) {
        case PictureFormat::kPng: return request.name + ".png";
        case PictureFormat::kSvg: return request.name + ".svg";
        case PictureFormat::kBmp: break;
    }
    return request.name + ".bmp";
}

void PrintBanner(const SurfplotRequest& request) {
    std::FILE* out = request.out;
    const SceneWords words = DescribeScene(request);
    const std::string file = PictureFileName(request);
    const bool here = file.find('/') == std::string::npos;
    std::string size = "Picture of " + std::to_string(request.width) + " x " +
                       std::to_string(request.height) + " pixels, " +
                       (request.format == PictureFormat::kSvg ? "vector shapes as SVG"
                                                              : "24 bits per pixel");
    if (words.fitted) size += ", fitted to the surface";
    std::string writes = "Writes " + file + (here ? " into the working directory and " : " and ");
    writes += request.report ? std::string("appends its timing box to ") + kovTimer_ReportFile
                             : std::string("files no timing box");

    std::fprintf(out, "%s\n", kBorder);
    print_banner_line(out, "", "");
    print_banner_line(out, "kovtools surfplot", "Version " KOV_VERSION);
    print_banner_text(out, words.subtitle);
    print_banner_text(out, size);
    print_banner_line(out, "", "");
    std::fprintf(out, "%s\n", kBorder);
    print_banner_line(out, "", "");
    print_banner_line(out, "", "");
    print_banner_line(out, "", "");
    std::fprintf(out, "%s\n", kBorder);
    print_banner_line(out, "kovtools: console programs for engineering and applied mathematics", "");
    print_banner_line(out, "surfplot, steamprops, evapdesign and linsolve", "");
    std::fprintf(out, "%s\n", kBorder);
    print_banner_text(out, words.surface);
    print_banner_text(out, words.over);
    std::fprintf(out, "%s\n", kBorder);
    print_banner_text(out, writes);
    print_banner_line(out, "Reads kovMSDOS.fon from here, beside surfplot or ../share/kovtools", "");
    std::fprintf(out, "%s", kBorder);
}

int RenderSurfplotPicture(const SurfplotRequest& request, const SurfplotScene& scene,
                          unsigned char* pixels) {
    // The canvas over the buffer is what the picture's file is written from;
    // the drawing goes straight into the same buffer as the core's image.
    const int bytes = kov2D_InitializeCanvas(request.width, request.height, pixels);
    kov::plot::Image image;
    kov::plot::make_image({pixels, static_cast<std::size_t>(bytes)}, request.width,
                          request.height, kov::plot::RowOrder::bottomUp, image);
    const int threads = ThreadsForPicture(request.threads, request.width, request.height);
    // The fresh buffer's first touch, where the system supplies its pages,
    // is this white fill: shared among the threads as the drawing is.
    DrawInBands(image, threads, [](kov::plot::Image& band) {
        kov::plot::clear(band, 0xFFFFFF);
        return 0;
    });

    kov::plot::Font font;
    if (!start_frames(request, scene, font)) return 0;
    const std::optional<kov::plot::View> view = SceneView(scene, image);
    if (!view) {
        say_failure(request, "The view box has no volume.");
        return 0;
    }

    // Only the frame loop is timed; the flag is tested after each frame.
    int zeroLength = 0;
    kovTimer_MarkStart();
    do {
        zeroLength += DrawScene(scene, image, *view, font, threads);
        kovTimer_FrameDone();
    } while (!kovTimer_GetStopFlag());
    kovTimer_MarkStop();
    for (int i = 0; i < zeroLength; ++i) say_failure(request, "zero-length vector");

    if (SceneHasCaptions(scene))
        draw_captions(image, font, PictureWords(scene, image, *view), CaptionScale(request.width, request.height));
    kov2D_UpdateDisplay();
    report_statistics(request);
    return 1;
}

namespace {

// The picture's buffer: the canvas's bytes and one spare. For a command line
// a request that cannot be met is reported in the picture's terms and gives
// nullptr; otherwise it takes the fatal path.
unsigned char* picture_buffer(const SurfplotRequest& request, int bytes) {
    if (!request.commandLine) return static_cast<unsigned char*>(kovMemory_Calloc(bytes + 1));
    auto* buffer = static_cast<unsigned char*>(kovMemory_TryCalloc(bytes + 1));
    if (buffer == nullptr) {
        std::fflush(request.out);
        std::fprintf(request.err,
                     "surfplot: out of memory: a picture of %d x %d pixels needs %lld bytes; "
                     "nothing written.\n",
                     request.width, request.height, static_cast<long long>(bytes) + 1);
    }
    return buffer;
}

int save_picture(const SurfplotRequest& request, unsigned char* pixels) {
    const std::string file = PictureFileName(request);
    if (request.format == PictureFormat::kPng) {
        return kovPNG_SaveFile(file.c_str(), request.width, request.height, pixels);
    }
    return kovBMP_SaveFile(file.c_str(), request.width, request.height, pixels);
}

const char* save_failure(const SurfplotRequest& request) {
    return request.format == PictureFormat::kPng ? kovPNG_FailureReason() : kovBMP_FailureReason();
}

// The figure as SVG: drawn in the timed frame loop as a raster figure is,
// then written through the replace-file writer. Returns the exit status.
int write_svg(const SurfplotRequest& request, const SurfplotScene& scene) {
    kov::plot::Image frame;
    frame.width = request.width;
    frame.height = request.height;
    frame.clip = {0, 0, request.width - 1, request.height - 1};
    kov::plot::Font font;
    if (!start_frames(request, scene, font)) return 1;
    if (!SceneView(scene, frame)) {
        say_failure(request, "The view box has no volume.");
        return 1;
    }
    std::string document;
    kovTimer_MarkStart();
    do {
        document = SceneSvg(scene, frame, font);
        kovTimer_FrameDone();
    } while (!kovTimer_GetStopFlag());
    kovTimer_MarkStop();
    report_statistics(request);
    std::fflush(request.out);
    const std::string file = PictureFileName(request);
    if (kovReplace_Open(file.c_str(), ".kovSVG-") != 0 ||
        kovReplace_Write(document.data(), document.size()) != 0 || kovReplace_Commit() != 0) {
        const std::string reason = kovReplace_FailureReason();
        kovReplace_Abandon();
        std::fprintf(request.err, "surfplot: Cannot write the picture: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}

// The cells left out of a written picture, counted on standard error.
void report_left_out(const SurfplotRequest& request, const SurfplotScene& scene) {
    if (scene.surface.leftOut <= 0) return;
    std::fprintf(request.err, "surfplot: %lld of %lld cells left out: %s at one of their corners.\n",
                 static_cast<long long>(scene.surface.leftOut),
                 static_cast<long long>(scene.surface.cells),
                 scene.kind == SurfaceKind::kData ? "a value is missing"
                                                  : "the function is not finite");
}

int run(const SurfplotRequest& request) {
    SurfplotScene scene;
    std::string why;
    if (!BuildScene(request, scene, &why)) {
        std::fprintf(request.err, "surfplot: %s; no picture written.\n", why.c_str());
        return 1;
    }
    if (scene.kind != SurfaceKind::kMandelbrot && !scene.face) {
        std::fprintf(request.err,
                     "surfplot: no outline font found; the figure's text is in the 8x8 font.\n");
    }
    if (SceneLeavesOutColorbar(scene, request.width, request.height)) {
        std::fprintf(request.err,
                     "surfplot: the picture is too narrow for the colour bar beside the box; "
                     "the figure is drawn without it.\n");
    }
    if (!request.quiet) PrintBanner(request);
    if (request.format == PictureFormat::kSvg) {
        const int status = write_svg(request, scene);
        if (status == 0) report_left_out(request, scene);
        return status;
    }
    const int bytes = kov2D_InitializeCanvas(request.width, request.height, nullptr);
    if (bytes == 0) return 1;  // refused, and said so
    unsigned char* buffer = picture_buffer(request, bytes);
    if (buffer == nullptr) return 1;
    int status = 0;
    if (RenderSurfplotPicture(request, scene, buffer) == 0) {
        status = 1;  // the timer or the font could not be opened; already reported
    } else {
        // The banner and the statistics go out before the long write, so a
        // signal that ends the program during it does not take them along.
        std::fflush(request.out);
        if (save_picture(request, buffer) != 0) {
            std::fprintf(request.err, "%sCannot write the picture: %s\n", message_prefix(request),
                         save_failure(request));
            status = 1;
        } else {
            report_left_out(request, scene);
        }
    }
    kovMemory_Free(buffer);
    return status;
}

}  // namespace

int RunSurfplot(const SurfplotRequest& request) {
    // Memory that runs out in a container or the expression library ends the
    // run as the component's allocator ends it: its message, its status.
    try {
        return run(request);
    } catch (const std::bad_alloc&) {
        kov_FatalError("out of memory");
    }
}
