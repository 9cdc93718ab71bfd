#include "plot/encode.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core_picture.h"
#include "plot/image.h"
#include "plot/raster.h"

namespace {

using kov::plot::Image;
using kov::plot::RowOrder;
using kov::plot::Sink;
using kov::plot::Status;

// The busy test picture of the given size and seed.
struct Picture : core_picture::Picture {
    Picture(int width, int height, RowOrder order, unsigned seed)
        : core_picture::Picture(width, height, order) {
        core_picture::draw(image, seed);
    }
};

// A sink that takes limit bytes, then refuses, counting its calls.
struct Limited {
    std::size_t limit = 0;
    std::size_t taken = 0;
    int calls = 0;
    static bool write(void* data, const unsigned char*, std::size_t count) {
        auto* self = static_cast<Limited*>(data);
        ++self->calls;
        if (self->taken + count > self->limit) return false;
        self->taken += count;
        return true;
    }
    Sink sink() { return {write, this}; }
};

using Encoder = Status (*)(const Image&, int, int, const Sink&, std::span<unsigned char>);
Status bmp(const Image& i, int w, int h, const Sink& s, std::span<unsigned char> staging) {
    return kov::plot::encode_bmp(i, w, h, s, staging);
}
Status png(const Image& i, int w, int h, const Sink& s, std::span<unsigned char> staging) {
    return kov::plot::encode_png(i, w, h, s, staging);
}

// The BMP in memory: the header, then the rows bottom row first, blue, green,
// red, padded to 4 bytes; the same bytes whichever order the image stores its
// rows in, and the image is left as it was.
TEST(EncodeBmp, WritesHeaderAndPaddedRowsBottomFirst) {
    Picture stored(13, 7, RowOrder::bottomUp, 5);
    Picture topDown(13, 7, RowOrder::topDown, 5);
    const std::vector<unsigned char> before = stored.bytes;
    std::vector<unsigned char> file;
    ASSERT_EQ(kov::plot::encode_bmp(stored.image, 13, 7, kov::plot::memory_sink(file)), Status::ok);
    EXPECT_EQ(stored.bytes, before);
    const int padded = 40;  // 13 x 3 = 39 bytes and one of padding
    ASSERT_EQ(file.size(), static_cast<std::size_t>(kov::plot::kBmpHeaderBytes + padded * 7));
    unsigned char header[kov::plot::kBmpHeaderBytes];
    kov::plot::bmp_header(13, 7, header);
    EXPECT_EQ(std::memcmp(file.data(), header, sizeof header), 0);
    for (int y = 0; y < 7; ++y) {
        const unsigned char* row = file.data() + kov::plot::kBmpHeaderBytes + (6 - y) * padded;
        for (int x = 0; x < 13; ++x) {
            const kov::plot::Color c = kov::plot::color_at(stored.image, x, y);
            ASSERT_EQ((row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x], c) << x << ", " << y;
        }
        EXPECT_EQ(row[39], 0);
    }
    std::vector<unsigned char> again;
    ASSERT_EQ(kov::plot::encode_bmp(topDown.image, 13, 7, kov::plot::memory_sink(again)),
              Status::ok);
    EXPECT_EQ(again, file);
}

// Every width's rows come out blue, green, red, however many whole steps of
// several pixels a row holds and whatever is left over, and the padding is
// zero.
TEST(EncodeBmp, EveryWidthSwapsEachPixelOfTheRow) {
    for (int width : {1, 2, 4, 5, 6, 7, 10, 11, 12, 16, 17, 31, 64, 1001}) {
        SCOPED_TRACE(testing::Message() << width << " pixels wide");
        Picture stored(width, 3, RowOrder::bottomUp, static_cast<unsigned>(width));
        std::vector<unsigned char> file;
        ASSERT_EQ(kov::plot::encode_bmp(stored.image, width, 3, kov::plot::memory_sink(file)),
                  Status::ok);
        const int padded = (width * 3 + 3) / 4 * 4;
        ASSERT_EQ(file.size(), static_cast<std::size_t>(kov::plot::kBmpHeaderBytes + padded * 3));
        for (int y = 0; y < 3; ++y) {
            const unsigned char* row = file.data() + kov::plot::kBmpHeaderBytes + (2 - y) * padded;
            for (int x = 0; x < width; ++x) {
                const kov::plot::Color c = kov::plot::color_at(stored.image, x, y);
                ASSERT_EQ((row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x], c)
                    << x << ", " << y;
            }
            for (int k = width * 3; k < padded; ++k) EXPECT_EQ(row[k], 0) << k;
        }
    }
}

// The PNG in memory reads back, through libpng's own reader, as the image's
// pixels, top row first: a picture of one compressed band, and pictures of
// several bands (at least 1 MiB of rows each) in either row order, whose
// joined deflate streams and combined checksum make one zlib stream.
// A figure's kind of picture: white all over but for a shaded disc with a
// dark rim and a few grey lines, so that most filtered rows are long runs of
// zeros and the rest smooth gradients.
void draw_figure_like(Image& image) {
    kov::plot::clear(image, 0xFFFFFF);
    const double cx = image.width * 0.45, cy = image.height * 0.55;
    const double r = 0.35 * std::min(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            unsigned char* q = image.pixels.data() + kov::plot::pixel_offset(image, x, y);
            if (d < r) {
                const int shade = static_cast<int>(255 * (1.0 - d / r));
                q[0] = static_cast<unsigned char>(shade / 3);
                q[1] = static_cast<unsigned char>(shade);
                q[2] = static_cast<unsigned char>(255 - shade / 2);
            } else if (d < r + 2) {
                q[0] = q[1] = q[2] = 0x40;
            } else if (x % 97 == 0 || y % 89 == 0) {
                q[0] = q[1] = q[2] = 0xD0;
            }
        }
    }
}

TEST(EncodePng, ReadsBackAsTheImage) {
    struct Case {
        int width, height;
        RowOrder order;
        bool figureLike;  // else the busy picture
    };
    // The larger pictures are several bands of several blocks of rows each.
    const Case cases[] = {{50, 31, RowOrder::bottomUp, false},
                          {1000, 800, RowOrder::bottomUp, false},
                          {1501, 1399, RowOrder::topDown, false},
                          {7, 3, RowOrder::bottomUp, true},
                          {2400, 1800, RowOrder::bottomUp, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height
                                        << (c.figureLike ? " figure-like" : " busy"));
        Picture p(c.width, c.height, c.order, 9);
        if (c.figureLike) draw_figure_like(p.image);
        std::vector<unsigned char> file;
        ASSERT_EQ(kov::plot::encode_png(p.image, c.width, c.height, kov::plot::memory_sink(file)),
                  Status::ok);
        png_image decoded;
        std::memset(&decoded, 0, sizeof decoded);
        decoded.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_memory(&decoded, file.data(), file.size()), 0);
        EXPECT_EQ(decoded.width, static_cast<png_uint_32>(c.width));
        EXPECT_EQ(decoded.height, static_cast<png_uint_32>(c.height));
        EXPECT_EQ(decoded.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
        decoded.format = PNG_FORMAT_RGB;
        std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(decoded));
        ASSERT_NE(png_image_finish_read(&decoded, nullptr, rgb.data(), 0, nullptr), 0)
            << decoded.message;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const unsigned char* q = rgb.data() + (std::size_t{static_cast<unsigned>(y)} *
                                                           static_cast<unsigned>(c.width) +
                                                       static_cast<unsigned>(x)) * 3;
                ASSERT_EQ((q[0] << 16) | (q[1] << 8) | q[2], kov::plot::color_at(p.image, x, y))
                    << x << ", " << y;
            }
        }
        // The image data is one zlib stream whose checksum holds (libpng's
        // reader stops at the last row and does not look at it).
        std::vector<unsigned char> stream;
        for (std::size_t at = 8; at + 12 <= file.size();) {
            const std::size_t length = (std::size_t{file[at]} << 24) | (file[at + 1] << 16) |
                                       (file[at + 2] << 8) | file[at + 3];
            ASSERT_LE(at + 12 + length, file.size());
            if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) {
                stream.insert(stream.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                              file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
            }
            at += 12 + length;
        }
        const std::size_t filtered = (std::size_t{static_cast<unsigned>(c.width)} * 3 + 1) *
                                     static_cast<unsigned>(c.height);
        std::vector<unsigned char> inflated(filtered + 1);
        uLongf inflatedBytes = static_cast<uLongf>(inflated.size());
        EXPECT_EQ(uncompress(inflated.data(), &inflatedBytes, stream.data(),
                             static_cast<uLong>(stream.size())),
                  Z_OK);
        EXPECT_EQ(inflatedBytes, filtered);
        // The same picture gives the same file, however the bands were shared out.
        std::vector<unsigned char> again;
        ASSERT_EQ(kov::plot::encode_png(p.image, c.width, c.height, kov::plot::memory_sink(again)),
                  Status::ok);
        EXPECT_TRUE(again == file);
    }
}

// Another size than the image's, or an image without pixels, is refused
// before a byte reaches the sink; a sink that refuses bytes part way ends the
// encoding with writeFailed, with the caller's staging block or without one.
TEST(Encoders, RefuseAnotherSizeAndStopWhereTheSinkRefuses) {
    Picture p(40, 30, RowOrder::bottomUp, 2);
    Image empty;
    empty.width = 40;
    empty.height = 30;
    std::vector<unsigned char> staging(kov::plot::kStagingBytes);
    for (Encoder encode : {bmp, png}) {
        struct Size {
            int width, height;
        };
        for (const Size& s : {Size{41, 30}, Size{40, 29}, Size{0, 30}, Size{40, -30}}) {
            Limited sink{1 << 20};
            EXPECT_EQ(encode(p.image, s.width, s.height, sink.sink(), {}), Status::badSize);
            EXPECT_EQ(sink.calls, 0);
        }
        Limited none{1 << 20};
        EXPECT_EQ(encode(empty, 40, 30, none.sink(), {}), Status::badSize);
        EXPECT_EQ(none.calls, 0);
        std::vector<unsigned char> whole;
        ASSERT_EQ(encode(p.image, 40, 30, kov::plot::memory_sink(whole), {}), Status::ok);
        for (std::size_t limit : {std::size_t{0}, std::size_t{60}, whole.size() - 1}) {
            Limited sink{limit};
            EXPECT_EQ(encode(p.image, 40, 30, sink.sink(), {}), Status::writeFailed) << limit;
            Limited staged{limit};
            EXPECT_EQ(encode(p.image, 40, 30, staged.sink(), staging), Status::writeFailed);
        }
    }
}

// A picture of many staging blocks, rows padded: the rows reach the sink in
// file order whichever row order the image stores, and a sink that refuses
// at any block ends the encoding there, with no write after the refused one.
TEST(EncodeBmp, PictureOfManyBlocksWritesItsRowsInOrderAndStopsAtARefusal) {
    constexpr int kWidth = 1001;  // 3003 bytes a row, padded to 3004
    constexpr int kHeight = 1200;
    const std::size_t padded = 3004;
    const std::size_t rowsPerBlock = kov::plot::kStagingBytes / padded;
    ASSERT_GT(kHeight, 3 * static_cast<int>(rowsPerBlock)) << "fewer blocks than the test needs";
    for (RowOrder order : {RowOrder::bottomUp, RowOrder::topDown}) {
        Picture p(kWidth, kHeight, order, 5);
        unsigned char header[kov::plot::kBmpHeaderBytes];
        kov::plot::bmp_header(kWidth, kHeight, header);
        std::vector<unsigned char> expected(header, header + kov::plot::kBmpHeaderBytes);
        for (int y = kHeight - 1; y >= 0; --y) {
            for (int x = 0; x < kWidth; ++x) {
                const kov::plot::Color c = kov::plot::color_at(p.image, x, y);
                expected.push_back(static_cast<unsigned char>(c & 0xFF));
                expected.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
                expected.push_back(static_cast<unsigned char>((c >> 16) & 0xFF));
            }
            expected.push_back(0);
        }
        std::vector<unsigned char> written;
        ASSERT_EQ(kov::plot::encode_bmp(p.image, kWidth, kHeight, kov::plot::memory_sink(written),
                                        {}),
                  Status::ok);
        EXPECT_TRUE(written == expected);
        const std::size_t block = rowsPerBlock * padded;
        for (std::size_t blocks : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
            Limited sink{kov::plot::kBmpHeaderBytes + blocks * block};
            EXPECT_EQ(kov::plot::encode_bmp(p.image, kWidth, kHeight, sink.sink(), {}),
                      Status::writeFailed);
            EXPECT_EQ(sink.taken, kov::plot::kBmpHeaderBytes + blocks * block);
            EXPECT_EQ(sink.calls, 1 + static_cast<int>(blocks) + 1);  // header, blocks, refused
        }
    }
}

}  // namespace
