// Prints what writing surfplot's default 6000 x 4800 picture as a PNG costs
// at several compression settings: with libpng, and with libspng where the
// build found it (Debian's libspng-dev), each filter and zlib strategy and
// level encoded seven times into memory, the median time and the file's
// size. Then kovPNG_Save itself, to a file. docs/performance.md quotes the
// table; kovPNG_Save's setting is the one chosen from it.
//
// The picture is the program's own, drawn in-process with its captions, in a
// scratch folder under /tmp that holds a copy of the font.
//
//   png_settings [REPEATS]

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_runs.h"
#include "default_picture.h"
#include "plot/memory.h"
#include "plot/png.h"

#ifdef KOV_HAVE_SPNG
#    include <spng.h>
#endif

namespace {

namespace fs = std::filesystem;
using child_runs::median;
using child_runs::seconds_since;
using Bytes = std::vector<unsigned char>;

struct Setting {
    const char* filterName;
    int pngFilter;   // libpng's filter set
    int spngFilter;  // libspng's filter choice
    const char* strategyName;
    int strategy;  // zlib's
    int level;
};

const Setting kSettings[] = {
    {"none", PNG_FILTER_NONE, 8, "default", Z_DEFAULT_STRATEGY, 1},
    {"sub", PNG_FILTER_SUB, 16, "default", Z_DEFAULT_STRATEGY, 1},
    {"up", PNG_FILTER_UP, 32, "default", Z_DEFAULT_STRATEGY, 1},
    {"all (adaptive)", PNG_ALL_FILTERS, 248, "default", Z_DEFAULT_STRATEGY, 1},
    {"up", PNG_FILTER_UP, 32, "default", Z_DEFAULT_STRATEGY, 3},
    {"up", PNG_FILTER_UP, 32, "default", Z_DEFAULT_STRATEGY, 6},
    {"all (adaptive)", PNG_ALL_FILTERS, 248, "default", Z_DEFAULT_STRATEGY, 6},
    {"none", PNG_FILTER_NONE, 8, "Z_RLE", Z_RLE, 1},
    {"sub", PNG_FILTER_SUB, 16, "Z_RLE", Z_RLE, 1},
    {"up", PNG_FILTER_UP, 32, "Z_RLE", Z_RLE, 1},
    {"paeth", PNG_FILTER_PAETH, 128, "Z_RLE", Z_RLE, 1},
};

void append(png_structp png, png_bytep data, std::size_t bytes) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + bytes);
}

void no_flush(png_structp) {}

// The canvas (rows bottom-up, red, green, blue) as a PNG in memory through
// libpng. Empty when libpng stops.
Bytes encode_libpng(const unsigned char* pixels, int width, int height, const Setting& s) {
    Bytes out;
    out.reserve(std::size_t{16} << 20);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, append, no_flush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, s.pngFilter);
    png_set_compression_strategy(png, s.strategy);
    png_set_compression_level(png, s.level);
    png_write_info(png, info);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) png_write_row(png, pixels + (height - 1 - y) * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

#ifdef KOV_HAVE_SPNG
int append_spng(spng_ctx*, void* user, void* data, std::size_t bytes) {
    auto* out = static_cast<Bytes*>(user);
    const auto* at = static_cast<const unsigned char*>(data);
    out->insert(out->end(), at, at + bytes);
    return 0;
}

// The same through libspng, row by row. Empty when libspng stops.
Bytes encode_libspng(const unsigned char* pixels, int width, int height, const Setting& s) {
    Bytes out;
    out.reserve(std::size_t{16} << 20);
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_png_stream(ctx, append_spng, &out);
    spng_ihdr ihdr = {};
    ihdr.width = static_cast<std::uint32_t>(width);
    ihdr.height = static_cast<std::uint32_t>(height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx, &ihdr);
    spng_set_option(ctx, SPNG_FILTER_CHOICE, s.spngFilter);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_STRATEGY, s.strategy);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, s.level);
    int error = spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG,
                                  SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height && error == 0; ++y) {
        error = spng_encode_row(ctx, pixels + (height - 1 - y) * rowBytes, rowBytes);
    }
    spng_ctx_free(ctx);
    return error == 0 || error == SPNG_EOI ? out : Bytes();
}
#endif

template <class Encode>
void measure(const char* library, const Setting& s, int repeats, Encode encode) {
    std::vector<double> times;
    std::size_t bytes = 0;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const Bytes file = encode();
        times.push_back(seconds_since(start));
        bytes = file.size();
    }
    std::printf("| %s | %s | %s | %d | %.3f | %zu |\n", library, s.filterName, s.strategyName,
                s.level, median(times), bytes);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string folder = child_runs::make_scratch_folder("png_settings");
    if (folder.empty()) return 1;
    const fs::path previous = fs::current_path();
    fs::current_path(folder);

    int w = 0;
    int h = 0;
    unsigned char* pixels = default_picture::draw(w, h);
    if (pixels == nullptr) return 1;

    std::printf("The default %d x %d picture, %d runs each, medians (seconds)\n\n", w, h, repeats);
    std::printf("| library | filter | zlib strategy | level | time, s | bytes |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Setting& s : kSettings) {
        measure("libpng", s, repeats, [&] { return encode_libpng(pixels, w, h, s); });
    }
#ifdef KOV_HAVE_SPNG
    for (const Setting& s : kSettings) {
        measure("libspng", s, repeats, [&] { return encode_libspng(pixels, w, h, s); });
    }
#else
    std::printf("\n(libspng not found by the build: its rows are left out)\n");
#endif

    std::vector<double> times;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        if (kovPNG_Save("picture", w, h, pixels) != 0) {
            std::fprintf(stderr, "%s\n", kovPNG_FailureReason());
            return 1;
        }
        times.push_back(seconds_since(start));
    }
    std::printf("\nkovPNG_Save to a file in %s: %.3f s, %ju bytes\n", folder.c_str(), median(times),
                static_cast<std::uintmax_t>(fs::file_size("picture.png")));
    kovMemory_Free(pixels);
    fs::current_path(previous);
    fs::remove_all(folder);
    return 0;
}
