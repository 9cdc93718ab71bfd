#include "plot/png.h"

#include <limits.h>
#include <png.h>
#include <zlib.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "plot/canvas.h"
#include "plot/internal.h"
#include "plot/memory.h"
#include "fileio/replace_file.h"

namespace {

struct PngState {
    char failureReason[PATH_MAX + 256] = {};  // why the last failed save failed
};
PngState pngState;

// The hidden name of a picture being written, where the system gives it one.
constexpr const char* kTemporaryPrefix = ".kovPNG-";

// libpng hands over the file in pieces of a few bytes (chunk lengths, types,
// checksums) and of its compression buffer; they are gathered in a staging
// block and reach the file in large writes.
constexpr std::size_t kStagingBytes = std::size_t{1} << 20;  // bytes

// The largest width and height the format allows (2^31 - 1); libpng's own
// default limit is lower, and the canvas decides the size.
constexpr png_uint_32 kPngMaxSide = 0x7FFFFFFF;

// What libpng's callbacks share during one save.
struct Output {
    unsigned char* staging = nullptr;  // kStagingBytes bytes, from kovMemory_Calloc
    std::size_t used = 0;              // bytes waiting in staging
    int writeFailed = 0;               // the replacement refused bytes: its reason stands
    char message[256] = {};            // otherwise libpng's reason for stopping
};

// Sends what waits in the staging block to the replacement. False when the
// system refuses it.
bool flush_staging(Output& out) {
    if (out.used == 0) return true;
    const int written = kovReplace_Write(out.staging, out.used);
    out.used = 0;
    if (written != 0) out.writeFailed = 1;
    return written == 0;
}

// libpng's error handler: keeps the reason and returns to encode's setjmp,
// as libpng requires of a handler (it must not return).
[[noreturn]] void stop_encoding(png_structp png, png_const_charp message) {
    auto* out = static_cast<Output*>(png_get_error_ptr(png));
    std::snprintf(out->message, sizeof out->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings concern optional features this writer does not use: not shown.
void ignore_warning(png_structp, png_const_charp) {}

// libpng's output: bytes into the staging block, and a full block on to the
// replacement.
void put_bytes(png_structp png, png_bytep data, std::size_t bytes) {
    auto* out = static_cast<Output*>(png_get_io_ptr(png));
    while (bytes > 0) {
        if (out->used == kStagingBytes && !flush_staging(*out)) png_error(png, "write refused");
        const std::size_t room = kStagingBytes - out->used;
        const std::size_t piece = bytes < room ? bytes : room;
        std::memcpy(out->staging + out->used, data, piece);
        out->used += piece;
        data += piece;
        bytes -= piece;
    }
}

// libpng's flush requests need nothing: the staging block goes out when it
// is full and once the stream is complete.
void flush_nothing(png_structp) {}

// The rows from the top of the picture down: the buffer holds them bottom-up,
// red, green, blue, which is the byte order of a PNG RGB row.
void write_rows(png_structp png, const unsigned char* pixels, int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        png_write_row(png, pixels + static_cast<std::size_t>(height - 1 - y) * rowBytes);
    }
}

// The whole PNG stream into the staging block and on to the open replacement.
// True when libpng finished; false when it stopped (reason in the Output). No
// object with a destructor lives here: libpng's errors return by longjmp.
bool encode(png_structp png, png_infop info, const unsigned char* pixels, int width, int height) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_user_limits(png, kPngMaxSide, kPngMaxSide);
    png_set_write_fn(png, png_get_error_ptr(png), put_bytes, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // One filter for every row, so libpng spends nothing on choosing: "up"
    // turns rows that repeat the row above into zeros and smooth shading into
    // small numbers. zlib's run-length mode then finds those runs at little
    // cost; its compression level plays no part in that mode.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_write_info(png, info);
    write_rows(png, pixels, width, height);
    png_write_end(png, nullptr);
    return true;
}

void fail_with(const std::string& target, const char* reason) {
    std::snprintf(pngState.failureReason, sizeof pngState.failureReason, "cannot write '%s': %s",
                  target.c_str(), reason);
}

}  // namespace

const char* kovPNG_FailureReason() { return pngState.failureReason; }

int kovPNG_Save(const char* name, int width, int height, unsigned char* pixels) {
    return kovPNG_SaveFile((std::string(name) + ".png").c_str(), width, height, pixels);
}

int kovPNG_SaveFile(const char* path, int width, int height, unsigned char* pixels) {
    const std::string target = path;
    const Canvas& c = plot_internal::canvas();
    if (pixels == nullptr || width < 1 || height < 1 || width != c.width || height != c.height) {
        char reason[160];
        std::snprintf(reason, sizeof reason,
                      "a picture of %d x %d pixels over a canvas of %d x %d is refused", width,
                      height, c.width, c.height);
        fail_with(target, reason);
        return -1;
    }
    // The staging block and libpng's structures come before the file is
    // created: running out of memory for them ends the program (the block)
    // or fails the save, either way without a file. What libpng allocates
    // while it encodes fails the save like any of its errors, and the
    // replacement is abandoned.
    Output out;
    out.staging = static_cast<unsigned char*>(kovMemory_Calloc(static_cast<int>(kStagingBytes)));
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, stop_encoding, ignore_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        kovMemory_Free(out.staging);
        fail_with(target, "out of memory for the PNG encoder");
        return -1;
    }

    int result = kovReplace_Open(target.c_str(), kTemporaryPrefix);
    if (result != 0) {
        std::snprintf(pngState.failureReason, sizeof pngState.failureReason, "%s",
                      kovReplace_FailureReason());
    } else if (encode(png, info, pixels, width, height) && flush_staging(out)) {
        result = kovReplace_Commit();
        if (result != 0) {
            std::snprintf(pngState.failureReason, sizeof pngState.failureReason, "%s",
                          kovReplace_FailureReason());
        }
    } else {
        kovReplace_Abandon();
        result = -1;
        if (out.writeFailed) {
            std::snprintf(pngState.failureReason, sizeof pngState.failureReason, "%s",
                          kovReplace_FailureReason());
        } else {
            fail_with(target, out.message);
        }
    }
    png_destroy_write_struct(&png, &info);
    kovMemory_Free(out.staging);
    return result;
}
