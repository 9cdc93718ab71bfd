#include "plot/bmp.h"

#include <limits.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "plot/canvas.h"
#include "plot/internal.h"
#include "plot/memory.h"
#include "fileio/replace_file.h"

namespace {

struct BmpState {
    char failureReason[PATH_MAX + 256] = {};  // why the last failed write failed
};
BmpState bmp;

void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// Bytes of one stored row: 3 per pixel, padded to a multiple of 4.
std::int64_t padded_row_bytes(std::int64_t width) {
    const std::int64_t bytes = width * 3;
    return bytes < 0 ? bytes : (bytes + 3) / 4 * 4;
}

// The pixel rows in the file's order go through a staging block of whole rows
// at a time, converted on the way when asked: large writes without a second
// image-sized buffer and without touching the canvas.
constexpr std::size_t kStagingBytes = std::size_t{1} << 20;  // bytes, about

// The hidden name of a picture being written, where the system gives it one.
constexpr const char* kTemporaryPrefix = ".kovBMP-";

enum class ByteOrder { kAsStored, kSwapRedBlue };

// Copies count pixels from src to dst, the first and third byte of each
// exchanged: red, green, blue becomes blue, green, red.
void copy_swapped(unsigned char* dst, const unsigned char* src, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, dst += 3, src += 3) {
        const unsigned char red = src[0];
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = red;
    }
}

// Header, then every canvas row padded to 4 bytes, into the open
// replacement. staging holds rowsPerBlock padded rows (zero padding), or is
// null when the rows go out as they are stored. True when all was written.
bool write_image(const unsigned char* header, const unsigned char* pixels, ByteOrder order,
                 unsigned char* staging, std::size_t rowsPerBlock) {
    const Canvas& c = plot_internal::canvas();
    if (kovReplace_Write(header, kBmpHeaderBytes) != 0) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(c.width) * c.bytesPerPixel;
    const std::size_t paddedBytes = static_cast<std::size_t>(padded_row_bytes(c.width));
    const std::size_t rows = static_cast<std::size_t>(c.height);
    if (staging == nullptr) return kovReplace_Write(pixels, rowBytes * rows) == 0;
    for (std::size_t row = 0; row < rows; row += rowsPerBlock) {
        const std::size_t count = std::min(rowsPerBlock, rows - row);
        for (std::size_t k = 0; k < count; ++k) {
            const unsigned char* src = pixels + (row + k) * rowBytes;
            unsigned char* dst = staging + k * paddedBytes;
            if (order == ByteOrder::kSwapRedBlue) {
                copy_swapped(dst, src, rowBytes / 3);
            } else {
                std::memcpy(dst, src, rowBytes);
            }
        }
        if (kovReplace_Write(staging, count * paddedBytes) != 0) return false;
    }
    return true;
}

// kovBMP_WriteFile, with the pixel rows taken as stored or converted on the
// way. The staging block is allocated before the file is created, so running
// out of memory ends the program without a file left behind.
int write_file(const std::string& target, const unsigned char* header, const unsigned char* pixels,
               ByteOrder order) {
    const Canvas& c = plot_internal::canvas();
    const std::size_t rowBytes = static_cast<std::size_t>(c.width) * c.bytesPerPixel;
    const std::size_t paddedBytes = static_cast<std::size_t>(padded_row_bytes(c.width));
    const std::size_t rows = static_cast<std::size_t>(c.height);
    unsigned char* staging = nullptr;
    std::size_t rowsPerBlock = 0;
    const bool asStored = order == ByteOrder::kAsStored && paddedBytes == rowBytes;
    if (!asStored && rowBytes > 0 && rows > 0) {
        rowsPerBlock = std::max<std::size_t>(1, kStagingBytes / paddedBytes);
        staging = static_cast<unsigned char*>(
            kovMemory_Calloc(static_cast<int>(rowsPerBlock * paddedBytes)));  // zero: the padding
    }
    int result = kovReplace_Open(target.c_str(), kTemporaryPrefix);
    if (result == 0) {
        if (write_image(header, pixels, order, staging, rowsPerBlock)) {
            result = kovReplace_Commit();
        } else {
            kovReplace_Abandon();
            result = -1;
        }
    }
    if (staging != nullptr) kovMemory_Free(staging);
    if (result != 0) {
        std::snprintf(bmp.failureReason, sizeof bmp.failureReason, "%s",
                      kovReplace_FailureReason());
    }
    return result;
}

}  // namespace

const char* kovBMP_FailureReason() { return bmp.failureReason; }

int kovBMP_BuildHeader(int width, int height, unsigned char* destination) {
    if (destination == nullptr) return kBmpHeaderBytes;
    auto* h = static_cast<unsigned char*>(kovMemory_Calloc(kBmpHeaderBytes));
    const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
    // Sizes are stored as their low 32 bits, as the format's fields hold them.
    const std::int64_t imageSize = padded_row_bytes(width) * rows;
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, static_cast<std::uint32_t>(kBmpHeaderBytes + imageSize));  // whole file
    put32(h + 10, kBmpHeaderBytes);                                         // pixel data offset
    put32(h + 14, 40);                                                      // information header
    put32(h + 18, static_cast<std::uint32_t>(width));
    put32(h + 22, static_cast<std::uint32_t>(height));  // positive: bottom row first
    put16(h + 26, 1);                                   // planes
    put16(h + 28, 24);                                  // bits per pixel
    put32(h + 34, static_cast<std::uint32_t>(imageSize));
    std::memcpy(destination, h, kBmpHeaderBytes);  // bytes 54 and 55 stay zero
    kovMemory_Free(h);
    return kBmpHeaderBytes;
}

int kovBMP_WriteFile(const char* name, const unsigned char* header, const unsigned char* pixels) {
    return write_file(std::string(name) + ".bmp", header, pixels, ByteOrder::kAsStored);
}

int kovBMP_Save(const char* name, int width, int height, unsigned char* pixels) {
    return kovBMP_SaveFile((std::string(name) + ".bmp").c_str(), width, height, pixels);
}

int kovBMP_SaveFile(const char* path, int width, int height, unsigned char* pixels) {
    // The rows written are the canvas's: a header of another size would
    // describe a picture the file does not hold.
    const Canvas& c = plot_internal::canvas();
    if (pixels == nullptr || width < 1 || height < 1 || width != c.width || height != c.height) {
        std::snprintf(bmp.failureReason, sizeof bmp.failureReason,
                      "cannot write '%s': a picture of %d x %d pixels over a canvas of %d x %d is "
                      "refused",
                      path, width, height, c.width, c.height);
        return -1;
    }
    const int headerBytes = kovBMP_BuildHeader(width, height, nullptr);
    auto* header = static_cast<unsigned char*>(kovMemory_Calloc(headerBytes));
    kovBMP_BuildHeader(width, height, header);
    // The file wants blue, green, red: the rows are converted on their way
    // out, so the canvas stays as it is and no second image-sized buffer is
    // needed.
    const int result = write_file(path, header, pixels, ByteOrder::kSwapRedBlue);
    kovMemory_Free(header);
    return result;
}
