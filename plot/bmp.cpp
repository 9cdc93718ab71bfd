#include "plot/bmp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plot/canvas.h"
#include "plot/internal.h"
#include "plot/memory.h"

namespace {

struct BmpState {
    std::string failureReason;  // why the last failed write failed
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

int fail(const std::string& what, const std::string& path, int error) {
    bmp.failureReason = what + " '" + path + "': " + std::strerror(error);
    return -1;
}

bool write_all(std::FILE* file, const void* data, std::size_t bytes) {
    return bytes == 0 || std::fwrite(data, 1, bytes, file) == bytes;
}

// The pixel rows in the file's order go through a staging block of whole rows
// at a time, converted on the way when asked: large writes without a second
// image-sized buffer and without touching the canvas.
constexpr std::size_t kStagingBytes = std::size_t{1} << 20;  // bytes, about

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

// Header, then every canvas row padded to 4 bytes. True when all was handed to
// the stream without error; the caller still checks the close.
bool write_image(std::FILE* file, const unsigned char* header, const unsigned char* pixels,
                 ByteOrder order) {
    const Canvas& c = plot_internal::canvas();
    if (!write_all(file, header, kBmpHeaderBytes)) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(c.width) * c.bytesPerPixel;
    const std::size_t paddedBytes = static_cast<std::size_t>(padded_row_bytes(c.width));
    const std::size_t rows = static_cast<std::size_t>(c.height);
    if (order == ByteOrder::kAsStored && paddedBytes == rowBytes) {
        // Already in file order and unpadded: the buffer is the data.
        if (!write_all(file, pixels, rowBytes * rows)) return false;
        return std::fflush(file) == 0 && std::ferror(file) == 0;
    }
    if (rowBytes > 0 && rows > 0) {
        const std::size_t rowsPerBlock = std::max<std::size_t>(1, kStagingBytes / paddedBytes);
        const std::size_t stagingBytes = rowsPerBlock * paddedBytes;
        auto* staging = static_cast<unsigned char*>(
            kovMemory_Calloc(static_cast<int>(stagingBytes)));  // zero: the padding
        bool written = true;
        for (std::size_t row = 0; row < rows && written; row += rowsPerBlock) {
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
            written = write_all(file, staging, count * paddedBytes);
        }
        kovMemory_Free(staging);
        if (!written) return false;
    }
    return std::fflush(file) == 0 && std::ferror(file) == 0;
}

// Writes straight into an existing target that is not a regular file (a
// device such as /dev/null), where a rename cannot take its place.
int write_in_place(const std::string& path, const unsigned char* header,
                   const unsigned char* pixels, ByteOrder order) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return fail("cannot create", path, errno);
    const bool written = write_image(file, header, pixels, order);
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) return fail("cannot write", path, error);
    if (!closed) return fail("cannot write", path, errno);
    return 0;
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Where the target is a symbolic link, the picture replaces the file it names.
std::string resolve_link(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

// kovBMP_WriteFile, with the pixel rows taken as stored or converted on the way.
int write_file(const char* name, const unsigned char* header, const unsigned char* pixels,
               ByteOrder order) {
    const std::string target = resolve_link(std::string(name) + ".bmp");
    struct stat info;
    if (stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return write_in_place(target, header, pixels, order);
    }
    // A temporary file in the target's folder, so that the rename stays on one
    // file system and replaces the target in one step.
    std::string temporary = folder_of(target) + "/.kovBMP-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return fail("cannot create", target, errno);
    const mode_t mask = umask(0);  // the mode a plain create would give
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        return fail("cannot create", target, error);
    }
    const bool written = write_image(file, header, pixels, order);
    int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && !closed) error = errno;
    if (!written || !closed) {
        unlink(temporary.c_str());
        return fail("cannot write", target, error);
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        unlink(temporary.c_str());
        return fail("cannot replace", target, error);
    }
    return 0;
}

}  // namespace

const char* kovBMP_FailureReason() { return bmp.failureReason.c_str(); }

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
    return write_file(name, header, pixels, ByteOrder::kAsStored);
}

int kovBMP_Save(const char* name, int width, int height, unsigned char* pixels) {
    const int headerBytes = kovBMP_BuildHeader(width, height, nullptr);
    auto* header = static_cast<unsigned char*>(kovMemory_Calloc(headerBytes));
    kovBMP_BuildHeader(width, height, header);
    // The file wants blue, green, red: the rows are converted on their way
    // out, so the canvas stays as it is and no second image-sized buffer is
    // needed.
    const int result = write_file(name, header, pixels, ByteOrder::kSwapRedBlue);
    kovMemory_Free(header);
    return result;
}
