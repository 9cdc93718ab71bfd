#pragma once

// Picture encoders: an image as a 24-bit BMP or an 8-bit RGB PNG, written to
// a sink, so a picture can go to memory, a pipe or a file. The encoders keep
// nothing between calls.

#include <cstddef>
#include <span>
#include <vector>

#include "image.h"

namespace kov::plot {

// Where encoded bytes go: write returns false when it refuses them, which
// ends the encoding with Status::writeFailed. data is the caller's.
struct Sink {
    bool (*write)(void* data, const unsigned char* bytes, std::size_t count) = nullptr;
    void* data = nullptr;
};

// Appends to the vector (false when memory runs out).
Sink memory_sink(std::vector<unsigned char>& bytes);

// Writes into the replacement open in fileio's replace-file writer
// (kovReplace_Open .. kovReplace_Commit, which the caller runs). That writer
// holds one replacement for the whole process: one thread at a time.
Sink replace_file_sink();

inline constexpr int kBmpHeaderBytes = 56;  // 14-byte file header, 40-byte information header,
                                            // two zero bytes

// The 56 header bytes for a picture of width x height pixels (a negative
// height is stored as given; sizes use its absolute value, as their low 32 bits).
void bmp_header(int width, int height, unsigned char (&header)[kBmpHeaderBytes]);

// A staging block for the encoders: the caller's, or empty to let the
// encoder take one of its own (Status::outOfMemory when it cannot).
inline constexpr std::size_t kStagingBytes = std::size_t{1} << 20;  // bytes, what they ask for

// The image as a BMP: the header, then the rows bottom row first, blue, green,
// red, each padded with zero bytes to a multiple of 4 bytes. width and height
// must be the image's own (at least one pixel each): another size is refused
// with Status::badSize before anything is written.
Status encode_bmp(const Image& image, int width, int height, const Sink& sink,
                  std::span<unsigned char> staging = {});

// The rows as encode_bmp writes them, without the header, the bytes of each
// pixel as they are stored (already blue, green, red) or exchanged.
Status write_bmp_rows(const Image& image, bool swapRedBlue, const Sink& sink,
                      std::span<unsigned char> staging = {});

// Why an encoding stopped, in the encoder's words, for Status::encoderFailed.
struct EncodeReason {
    char text[256] = {};
};

// The image as an 8-bit RGB PNG (no alpha, not interlaced), top row first.
// Every row is stored with the "up" filter and deflated by ISA-L's igzip at
// its fastest level that still matches strings: large even areas and smooth
// shading shrink to a small file at little more than the cost of reading the
// image once. width and height as for encode_bmp.
Status encode_png(const Image& image, int width, int height, const Sink& sink,
                  std::span<unsigned char> staging = {}, EncodeReason* reason = nullptr);

}  // namespace kov::plot
