// What deflating a picture's filtered rows costs on one thread, by encoder
// and setting: zlib's level 1 in run-length and default mode against ISA-L's
// igzip at its levels 0 to 3, and the Adler-32 sum of the rows by each
// library. The rows are those the PNG writer deflates (each row less the row
// above, a filter byte before it) of two pictures drawn in-process: the
// default Mandelbrot picture and the figure of sin(x)*cos(y) on 241 x 241
// points, both 6000 x 4800. Each setting compresses the whole of the rows as
// one stream, the median of several runs; every stream is inflated by zlib
// and compared with the rows.
//
//   deflate_levels [RUNS]   (default 5)

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "child_runs.h"
#include "default_picture.h"
#include "demo/scene.h"
#include "plot/font.h"
#include "plot/memory.h"
#include "plot/raster.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using child_runs::median;
using child_runs::seconds_since;

// The rows as the PNG writer filters them ("up"), from a picture stored
// bottom row first.
Bytes filtered_rows(const unsigned char* pixels, int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    Bytes out((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = pixels + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        unsigned char* to = out.data() + (rowBytes + 1) * static_cast<std::size_t>(y);
        to[0] = 2;
        for (std::size_t k = 0; k < rowBytes; ++k) {
            to[k + 1] = static_cast<unsigned char>(y == 0 ? row[k] : row[k] - row[k + rowBytes]);
        }
    }
    return out;
}

// The encoders write into out, sized and touched before the clock starts, and
// return the stream's bytes (0 when the encoder stops).
std::size_t deflate_zlib(const Bytes& rows, int strategy, Bytes& out) {
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, -15, 8, strategy);
    z.next_in = const_cast<unsigned char*>(rows.data());
    z.avail_in = static_cast<uInt>(rows.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    const std::size_t bytes = status == Z_STREAM_END ? z.total_out : 0;
    deflateEnd(&z);
    return bytes;
}

std::size_t deflate_igzip(const Bytes& rows, int level, Bytes& out) {
    static const std::uint32_t kLevelBuffer[] = {ISAL_DEF_LVL0_DEFAULT, ISAL_DEF_LVL1_DEFAULT,
                                                 ISAL_DEF_LVL2_DEFAULT, ISAL_DEF_LVL3_DEFAULT};
    Bytes levelBuffer(kLevelBuffer[level]);
    isal_zstream z;
    isal_deflate_init(&z);
    z.level = static_cast<std::uint32_t>(level);
    z.level_buf = levelBuffer.data();
    z.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
    z.end_of_stream = 1;
    z.next_in = const_cast<unsigned char*>(rows.data());
    z.avail_in = static_cast<std::uint32_t>(rows.size());
    z.next_out = out.data();
    z.avail_out = static_cast<std::uint32_t>(out.size());
    const int status = isal_deflate(&z);
    const bool ended = status == COMP_OK && z.internal_state.state == ZSTATE_END;
    return ended ? z.total_out : 0;
}

bool inflates_to(const Bytes& stream, std::size_t bytes, const Bytes& rows) {
    Bytes back(rows.size());
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(bytes);
    z.next_out = back.data();
    z.avail_out = static_cast<uInt>(back.size());
    const int status = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return status == Z_STREAM_END && back == rows;
}

template <class Encode>
void measure(const char* encoder, const char* setting, const Bytes& rows, int runs,
             Encode encode) {
    std::vector<double> times;
    // Room for any setting's stream (at worst stored blocks), its pages
    // touched before the first run.
    Bytes stream(rows.size() + rows.size() / 16 + 65536, 0);
    std::size_t bytes = 0;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        bytes = encode(stream);
        times.push_back(seconds_since(start));
    }
    std::printf("| %s | %s | %.3f | %zu |%s\n", encoder, setting, median(times), bytes,
                inflates_to(stream, bytes, rows) ? "" : " (does not inflate to the rows)");
    std::fflush(stdout);
}

void table(const char* name, const Bytes& rows, int runs) {
    std::printf("\n%s: %zu filtered bytes, %d runs each, medians (seconds)\n\n", name,
                rows.size(), runs);
    std::printf("| encoder | setting | time, s | bytes |\n|---|---|---|---|\n");
    measure("zlib", "level 1, Z_RLE", rows, runs,
            [&](Bytes& out) { return deflate_zlib(rows, Z_RLE, out); });
    measure("zlib", "level 1, default", rows, runs,
            [&](Bytes& out) { return deflate_zlib(rows, Z_DEFAULT_STRATEGY, out); });
    for (int level = 0; level <= 3; ++level) {
        const std::string setting = "level " + std::to_string(level);
        measure("igzip", setting.c_str(), rows, runs,
                [&](Bytes& out) { return deflate_igzip(rows, level, out); });
    }
    std::vector<double> zlibTimes, igzipTimes;
    bool same = true;
    for (int r = 0; r < runs; ++r) {
        auto start = std::chrono::steady_clock::now();
        const uLong a = adler32(1, rows.data(), static_cast<uInt>(rows.size()));
        zlibTimes.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        const std::uint32_t b = isal_adler32(1, rows.data(), rows.size());
        igzipTimes.push_back(seconds_since(start));
        same = same && a == b;
    }
    std::printf("\nAdler-32 of the rows: zlib %.3f s, ISA-L %.3f s%s\n", median(zlibTimes),
                median(igzipTimes), same ? "" : " (the sums differ)");
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string folder = child_runs::make_scratch_folder("deflate_levels");
    if (folder.empty()) return 1;
    const fs::path previous = fs::current_path();
    fs::current_path(folder);

    int width = 0;
    int height = 0;
    unsigned char* pixels = default_picture::draw(width, height);
    if (pixels == nullptr) return 1;
    const Bytes mandelbrot = filtered_rows(pixels, width, height);
    kovMemory_Free(pixels);

    // The figure, drawn as surfplot --function draws it.
    SurfplotRequest figureRequest;
    figureRequest.function = "sin(x)*cos(y)";
    figureRequest.width = 6000;
    figureRequest.height = 4800;
    figureRequest.xPoints = 241;
    figureRequest.yPoints = 241;
    SurfplotScene figure;
    std::string why;
    if (!BuildScene(figureRequest, figure, &why)) {
        std::fprintf(stderr, "deflate_levels: %s\n", why.c_str());
        return 1;
    }
    Bytes picture(std::size_t{6000} * 4800 * 3);
    kov::plot::Image image;
    kov::plot::make_image(picture, 6000, 4800, kov::plot::RowOrder::bottomUp, image);
    const kov::plot::Font font{};
    const std::optional<kov::plot::View> view = SceneView(figure, image);
    if (!view) return 1;
    DrawScene(figure, image, *view, font);
    const Bytes figureRows = filtered_rows(picture.data(), 6000, 4800);

    table("The default picture (6000 x 4800)", mandelbrot, runs);
    table("The figure of sin(x)*cos(y), 241 x 241 points, 6000 x 4800", figureRows, runs);
    fs::current_path(previous);
    fs::remove_all(folder);
    return 0;
}
