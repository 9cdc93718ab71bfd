#include "plot/encode.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#    include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "fileio/replace_file.h"
#include "plot/cores.h"

namespace kov::plot {
namespace {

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

bool to_memory(void* data, const unsigned char* bytes, std::size_t count) {
    auto* out = static_cast<std::vector<unsigned char>*>(data);
    try {
        out->insert(out->end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool to_replacement(void*, const unsigned char* bytes, std::size_t count) {
    return kovReplace_Write(bytes, count) == 0;
}

bool size_matches(const Image& image, int width, int height) {
    return !image.pixels.empty() && width >= 1 && height >= 1 && width == image.width &&
           height == image.height;
}

// The caller's staging block, or one of the encoder's own in owned.
std::span<unsigned char> staging_block(std::span<unsigned char> given, std::size_t bytes,
                                       std::unique_ptr<unsigned char[]>& owned) {
    if (given.size() >= bytes) return given.first(bytes);
    owned.reset(new (std::nothrow) unsigned char[bytes]);
    if (!owned) return {};
    return {owned.get(), bytes};
}

// Copies count pixels from src to dst, the first and third byte of each
// exchanged: red, green, blue becomes blue, green, red.
void copy_swapped_bytes(unsigned char* dst, const unsigned char* src, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, dst += 3, src += 3) {
        const unsigned char red = src[0];
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = red;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// copy_swapped_bytes five pixels at a time with one byte shuffle. Each
// 16-byte load and store reaches one byte past the five pixels (the next
// pixel's red, stored unchanged and then rewritten by the next step), so the
// steps stop while at least six pixels remain and the rest go byte by byte.
__attribute__((target("ssse3"))) void copy_swapped_ssse3(unsigned char* dst,
                                                          const unsigned char* src,
                                                          std::size_t count) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    std::size_t i = 0;
    for (; i + 6 <= count; i += 5) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * i), _mm_shuffle_epi8(v, order));
    }
    copy_swapped_bytes(dst + 3 * i, src + 3 * i, count - i);
}
#endif

// copy_swapped_bytes, with the processor's byte shuffle where it has one
// (checked once at run time).
void copy_swapped(unsigned char* dst, const unsigned char* src, std::size_t count) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) {
        copy_swapped_ssse3(dst, src, count);
        return;
    }
#endif
    copy_swapped_bytes(dst, src, count);
}

}  // namespace

Sink memory_sink(std::vector<unsigned char>& bytes) { return {to_memory, &bytes}; }

Sink replace_file_sink() { return {to_replacement, nullptr}; }

void bmp_header(int width, int height, unsigned char (&h)[kBmpHeaderBytes]) {
    std::memset(h, 0, sizeof h);
    const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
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
}

namespace {

// The image's rows as a BMP stores them: bottom row first, each padded to a
// multiple of 4 bytes, red and blue exchanged when asked.
struct BmpRows {
    const Image& image;
    bool swapRedBlue;
    std::size_t rowBytes;
    std::size_t paddedBytes;
    std::size_t rowsPerBlock;

    // The block of file rows from row on into block; returns the rows in it.
    std::size_t convert(std::size_t row, unsigned char* block) const {
        const std::size_t rows = static_cast<std::size_t>(image.height);
        const std::size_t count = std::min(rowsPerBlock, rows - row);
        for (std::size_t k = 0; k < count; ++k) {
            const int y = image.height - 1 - static_cast<int>(row + k);
            const unsigned char* src = image.pixels.data() + pixel_offset(image, 0, y);
            unsigned char* dst = block + k * paddedBytes;
            if (swapRedBlue) {
                copy_swapped(dst, src, rowBytes / 3);
            } else {
                std::memcpy(dst, src, rowBytes);
            }
            std::memset(dst + rowBytes, 0, paddedBytes - rowBytes);
        }
        return count;
    }
};

// The rows converted by a helper thread into one of two blocks while the
// caller's thread hands the other to the sink, in file order; every sink
// write happens on the caller's thread. Nothing when the thread cannot be
// started (the caller then writes the rows itself).
std::optional<Status> write_rows_overlapped(const BmpRows& source, const Sink& sink,
                                            std::array<unsigned char*, 2> blocks) {
    const std::size_t rows = static_cast<std::size_t>(source.image.height);
    const std::size_t blockCount = (rows + source.rowsPerBlock - 1) / source.rowsPerBlock;
    std::mutex lock;
    std::condition_variable changed;
    std::array<std::size_t, 2> filled{0, 0};  // rows waiting in each block; 0: free
    bool stop = false;
    const auto convert_all = [&] {
        for (std::size_t n = 0; n < blockCount; ++n) {
            const std::size_t slot = n % 2;
            {
                std::unique_lock<std::mutex> hold(lock);
                changed.wait(hold, [&] { return stop || filled[slot] == 0; });
                if (stop) return;
            }
            const std::size_t count = source.convert(n * source.rowsPerBlock, blocks[slot]);
            {
                const std::lock_guard<std::mutex> hold(lock);
                filled[slot] = count;
            }
            changed.notify_all();
        }
    };
    std::thread converter;
    try {
        converter = std::thread(convert_all);
    } catch (const std::system_error&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    Status status = Status::ok;
    for (std::size_t n = 0; n < blockCount; ++n) {
        const std::size_t slot = n % 2;
        std::size_t count = 0;
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, [&] { return filled[slot] != 0; });
            count = filled[slot];
        }
        const bool written = sink.write(sink.data, blocks[slot], count * source.paddedBytes);
        {
            const std::lock_guard<std::mutex> hold(lock);
            filled[slot] = 0;
            if (!written) stop = true;
        }
        changed.notify_all();
        if (!written) {
            status = Status::writeFailed;
            break;
        }
    }
    converter.join();
    return status;
}

}  // namespace

Status write_bmp_rows(const Image& image, bool swapRedBlue, const Sink& sink,
                      std::span<unsigned char> staging) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    const std::size_t paddedBytes = static_cast<std::size_t>(padded_row_bytes(image.width));
    const std::size_t rows = static_cast<std::size_t>(image.height);
    if (rowBytes == 0 || rows == 0 || image.pixels.empty()) return Status::ok;
    const unsigned char* pixels = image.pixels.data();
    // Packed bottom-up rows that need no change are the file's bytes already.
    if (!swapRedBlue && paddedBytes == rowBytes &&
        image.rowStride == -static_cast<std::ptrdiff_t>(rowBytes)) {
        const unsigned char* bottom = pixels + pixel_offset(image, 0, image.height - 1);
        return sink.write(sink.data, bottom, rowBytes * rows) ? Status::ok : Status::writeFailed;
    }
    // Otherwise whole rows at a time through staging blocks, converted on the
    // way: large writes without a second image-sized buffer and without
    // touching the image.
    const std::size_t rowsPerBlock = std::max<std::size_t>(1, kStagingBytes / paddedBytes);
    const std::size_t blockBytes = rowsPerBlock * paddedBytes;
    std::unique_ptr<unsigned char[]> owned;
    const std::span<unsigned char> block = staging_block(staging, blockBytes, owned);
    if (block.empty()) return Status::outOfMemory;
    const BmpRows source{image, swapRedBlue, rowBytes, paddedBytes, rowsPerBlock};
    // A second block lets a helper thread convert the next rows while the
    // sink takes the last ones; without it (or without the thread) the rows
    // go through the one block in turn.
    std::unique_ptr<unsigned char[]> second(new (std::nothrow) unsigned char[blockBytes]);
    if (second && rows > rowsPerBlock) {
        const std::optional<Status> overlapped =
            write_rows_overlapped(source, sink, {block.data(), second.get()});
        if (overlapped) return *overlapped;
    }
    for (std::size_t row = 0; row < rows; row += rowsPerBlock) {
        const std::size_t count = source.convert(row, block.data());
        if (!sink.write(sink.data, block.data(), count * paddedBytes)) return Status::writeFailed;
    }
    return Status::ok;
}

Status encode_bmp(const Image& image, int width, int height, const Sink& sink,
                  std::span<unsigned char> staging) {
    // The rows written are the image's: a header of another size would
    // describe a picture the file does not hold.
    if (!size_matches(image, width, height)) return Status::badSize;
    unsigned char header[kBmpHeaderBytes];
    bmp_header(width, height, header);
    if (!sink.write(sink.data, header, kBmpHeaderBytes)) return Status::writeFailed;
    return write_bmp_rows(image, true, sink, staging);
}

namespace {

// What the PNG writer's pieces go through on their way to the sink: small
// ones (chunk heads, checksums) gather in the staging block, large ones go
// straight on after what waits there.
struct Output {
    const Sink* sink = nullptr;
    unsigned char* staging = nullptr;
    std::size_t capacity = 0;
    std::size_t used = 0;  // bytes waiting in staging
    bool writeFailed = false;
};

bool flush_staging(Output& out) {
    if (out.used == 0) return true;
    const bool written = out.sink->write(out.sink->data, out.staging, out.used);
    out.used = 0;
    if (!written) out.writeFailed = true;
    return written;
}

bool gather(void* data, const unsigned char* bytes, std::size_t count) {
    auto* out = static_cast<Output*>(data);
    if (out->writeFailed) return false;
    if (count > out->capacity - out->used) {
        if (!flush_staging(*out)) return false;
        if (count >= out->capacity) {
            if (!out->sink->write(out->sink->data, bytes, count)) out->writeFailed = true;
            return !out->writeFailed;
        }
    }
    std::memcpy(out->staging + out->used, bytes, count);
    out->used += count;
    return true;
}

// One band of the picture's rows compressed on its own: the rows filtered
// ("up": each byte less the byte above it, the first row less zeros; a
// filter byte of 2 before each row) and deflated raw by ISA-L's igzip at its
// level 1, ending on a byte boundary with an empty stored block (a sync
// flush) unless it is the last band, which ends the deflate stream. Bands
// compressed this way and joined in order are one deflate stream; their
// Adler-32 sums combine into the zlib stream's.
struct PngBand {
    int first = 0;  // rows first .. last
    int last = -1;
    bool final = false;
    std::vector<unsigned char> deflated;
    uLong adler = 1;
    std::size_t filteredBytes = 0;
    int deflateStatus = COMP_OK;  // igzip's status when it stopped
    bool outOfMemory = false;
};

// Filtered bytes handed to the compressor at a time: whole rows, about this
// many (at least one row).
constexpr std::size_t kFilteredBlockBytes = std::size_t{256} << 10;

// Output room kept beyond a block's own size: stored-block heads and what
// the compressor holds back from earlier blocks (its window and look-ahead).
constexpr std::size_t kDeflateSlack = std::size_t{128} << 10;

// Filters rows first .. last of the image into out, each row's filter byte
// first.
void filter_rows(const Image& image, int first, int last, unsigned char* out) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    for (int y = first; y <= last; ++y, out += rowBytes + 1) {
        const unsigned char* row = image.pixels.data() + pixel_offset(image, 0, y);
        out[0] = 2;  // up
        if (y == 0) {
            std::memcpy(out + 1, row, rowBytes);
            continue;
        }
        const unsigned char* above = image.pixels.data() + pixel_offset(image, 0, y - 1);
        for (std::size_t k = 0; k < rowBytes; ++k) {
            out[k + 1] = static_cast<unsigned char>(row[k] - above[k]);
        }
    }
}

void compress_band(const Image& image, PngBand& band) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3 + 1;
    const int rowsPerBlock = static_cast<int>(std::max<std::size_t>(1, kFilteredBlockBytes / rowBytes));
    std::vector<unsigned char> filtered;
    std::vector<unsigned char> levelBuffer;
    try {
        filtered.resize(rowBytes * static_cast<std::size_t>(rowsPerBlock));
        levelBuffer.resize(ISAL_DEF_LVL1_DEFAULT);
        band.deflated.resize(filtered.size() / 4 + 4096);
    } catch (const std::bad_alloc&) {
        band.outOfMemory = true;
        return;
    }
    isal_zstream z;
    isal_deflate_init(&z);
    z.level = 1;
    z.level_buf = levelBuffer.data();
    z.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
    z.gzip_flag = IGZIP_DEFLATE;  // raw: the zlib wrapping is the writer's
    std::size_t used = 0;
    for (int y = band.first; y <= band.last; y += rowsPerBlock) {
        const int last = std::min(band.last, y + rowsPerBlock - 1);
        const std::size_t bytes = rowBytes * static_cast<std::size_t>(last - y + 1);
        filter_rows(image, y, last, filtered.data());
        band.adler = isal_adler32(static_cast<std::uint32_t>(band.adler), filtered.data(), bytes);
        band.filteredBytes += bytes;
        const bool closing = last == band.last;
        z.next_in = filtered.data();
        z.avail_in = static_cast<std::uint32_t>(bytes);
        z.end_of_stream = closing && band.final ? 1 : 0;
        z.flush = closing && !band.final ? SYNC_FLUSH : NO_FLUSH;
        for (;;) {
            // Room for the block's worst case is kept free; a block that
            // does not fit goes on after the vector has grown.
            if (band.deflated.size() - used < bytes + kDeflateSlack) {
                try {
                    band.deflated.resize(std::max(band.deflated.size() * 2, used + bytes + kDeflateSlack));
                } catch (const std::bad_alloc&) {
                    band.outOfMemory = true;
                    return;
                }
            }
            z.next_out = band.deflated.data() + used;
            const std::size_t room = std::min<std::size_t>(band.deflated.size() - used, 1U << 30);
            z.avail_out = static_cast<std::uint32_t>(room);
            const int status = isal_deflate(&z);
            used += room - z.avail_out;
            if (status != COMP_OK) {
                band.deflateStatus = status;
                return;
            }
            // The block is taken when the input is gone and the output had
            // room left; a closing block also when its flush is complete (a
            // new block header is due) or the stream has ended.
            if (z.avail_in != 0 || z.avail_out == 0) continue;
            if (!closing) break;
            const int state = z.internal_state.state;
            if (band.final ? state == ZSTATE_END : state == ZSTATE_NEW_HDR) break;
        }
    }
    band.deflated.resize(used);
}

void put_be32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Largest chunk data this writer puts in one chunk.
constexpr std::size_t kPngChunkBytes = std::size_t{1} << 30;

// One chunk: length, type, data, the CRC of type and data.
bool write_chunk(const Sink& sink, const char* type, const unsigned char* data,
                 std::size_t bytes) {
    unsigned char head[8];
    put_be32(head, static_cast<std::uint32_t>(bytes));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (bytes > 0) crc = crc32_z(crc, data, bytes);
    unsigned char tail[4];
    put_be32(tail, static_cast<std::uint32_t>(crc));
    return sink.write(sink.data, head, 8) && (bytes == 0 || sink.write(sink.data, data, bytes)) &&
           sink.write(sink.data, tail, 4);
}

bool write_chunks(const Sink& sink, const char* type, const unsigned char* data,
                  std::size_t bytes) {
    do {
        const std::size_t piece = std::min(bytes, kPngChunkBytes);
        if (!write_chunk(sink, type, data, piece)) return false;
        data += piece;
        bytes -= piece;
    } while (bytes > 0);
    return true;
}

// Rows of filtered data per band at the least: smaller pictures are one band.
constexpr std::size_t kLeastBandBytes = std::size_t{1} << 20;
constexpr int kMostPngBands = 8;

// The PNG stream: signature, header, the image data as IDAT chunks of the
// bands' joined deflate streams inside one zlib stream, end. A band holds at
// least 1 MiB of filtered rows (smaller pictures are one band), at most
// kMostPngBands of them; they are compressed at once on the cores available.
Status write_png(const Image& image, const Sink& sink, EncodeReason* reason) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3 + 1;
    const std::size_t rows = static_cast<std::size_t>(image.height);
    const std::size_t byBytes = std::max<std::size_t>(1, rowBytes * rows / kLeastBandBytes);
    const int count = static_cast<int>(
        std::min<std::size_t>({byBytes, rows, static_cast<std::size_t>(kMostPngBands)}));
    std::vector<PngBand> bands(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        PngBand& band = bands[static_cast<std::size_t>(k)];
        band.first = static_cast<int>(rows * static_cast<std::size_t>(k) / count);
        band.last = static_cast<int>(rows * static_cast<std::size_t>(k + 1) / count) - 1;
        band.final = k + 1 == count;
    }
    // The bands depend on the picture alone; the threads only share them out.
    const int threads = std::min(count, available_cores());
    const auto compress_every = [&image, &bands, threads](int t) {
        for (std::size_t k = static_cast<std::size_t>(t); k < bands.size();
             k += static_cast<std::size_t>(threads)) {
            compress_band(image, bands[k]);
        }
    };
    run_at_once(threads, compress_every);

    uLong adler = 1;
    for (const PngBand& band : bands) {
        if (band.outOfMemory) return Status::outOfMemory;
        if (band.deflateStatus != COMP_OK) {
            if (reason != nullptr) {
                std::snprintf(reason->text, sizeof reason->text, "the deflate encoder stopped (%d)",
                              band.deflateStatus);
            }
            return Status::encoderFailed;
        }
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filteredBytes));
    }

    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char header[13];
    put_be32(header, static_cast<std::uint32_t>(image.width));
    put_be32(header + 4, static_cast<std::uint32_t>(image.height));
    header[8] = 8;   // bits per sample
    header[9] = 2;   // RGB
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering, one filter type per row
    header[12] = 0;  // not interlaced
    // The zlib header (deflate, 32 KiB window, fastest) opens the first
    // IDAT, the Adler-32 of all the filtered rows closes the last.
    static const unsigned char kZlibHeader[2] = {0x78, 0x01};
    unsigned char trailer[4];
    put_be32(trailer, static_cast<std::uint32_t>(adler));
    bool written = sink.write(sink.data, kSignature, 8) && write_chunk(sink, "IHDR", header, 13) &&
                   write_chunk(sink, "IDAT", kZlibHeader, 2);
    for (std::size_t k = 0; written && k < bands.size(); ++k) {
        if (bands[k].deflated.empty()) continue;
        written = write_chunks(sink, "IDAT", bands[k].deflated.data(), bands[k].deflated.size());
    }
    written = written && write_chunk(sink, "IDAT", trailer, 4) &&
              write_chunk(sink, "IEND", nullptr, 0);
    return written ? Status::ok : Status::writeFailed;
}

}  // namespace

Status encode_png(const Image& image, int width, int height, const Sink& sink,
                  std::span<unsigned char> staging, EncodeReason* reason) {
    if (!size_matches(image, width, height)) return Status::badSize;
    // Small writes (chunk heads, checksums) gather in the staging block and
    // reach the sink in large writes.
    std::unique_ptr<unsigned char[]> owned;
    const std::span<unsigned char> block = staging_block(staging, kStagingBytes, owned);
    if (block.empty()) return Status::outOfMemory;
    Output out;
    out.sink = &sink;
    out.staging = block.data();
    out.capacity = block.size();
    const Sink gathered{gather, &out};
    Status status = write_png(image, gathered, reason);
    if (status == Status::ok && !flush_staging(out)) status = Status::writeFailed;
    if (out.writeFailed) status = Status::writeFailed;
    return status;
}

}  // namespace kov::plot
