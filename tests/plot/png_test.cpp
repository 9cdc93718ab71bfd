#include "plot/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plot/canvas.h"
#include "plot/replace_file.h"
#include "plot/testing.h"
#include "plot_test_support.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder for one test, in the test's own working directory.
fs::path fresh_folder() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const fs::path folder =
        fs::path("png") / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A PNG file as libpng reads it back: its own description of the pixels and
// the pixels as 8-bit RGB, top row first.
struct Decoded {
    bool ok = false;
    std::string message;  // libpng's reason when not ok
    int width = 0;
    int height = 0;
    png_uint_32 format = 0;  // as stored: PNG_FORMAT_RGB for 8-bit RGB without alpha
    Bytes rgb;
};

Decoded decode(const fs::path& path) {
    Decoded d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        d.message = image.message;
        return d;
    }
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    d.format = image.format;
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr) == 0) {
        d.message = image.message;
        png_image_free(&image);
        return d;
    }
    d.ok = true;
    return d;
}

// The canvas's pixels as the picture shows them: top row first, red, green,
// blue. The buffer stores them bottom row first.
Bytes picture_rows(const plot_test::TestCanvas& c) {
    Bytes rgb;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const Color colour = c.at(x, y);
            rgb.push_back(static_cast<unsigned char>(colour >> 16));
            rgb.push_back(static_cast<unsigned char>(colour >> 8));
            rgb.push_back(static_cast<unsigned char>(colour));
        }
    }
    return rgb;
}

// Paints a picture given as text art, one character per pixel: '#' in red
// 0xFF0000, anything else in blue 0x0000FF.
plot_test::TestCanvas paint(const std::vector<std::string>& art) {
    const int width = static_cast<int>(art[0].size());
    const int height = static_cast<int>(art.size());
    plot_test::TestCanvas c = plot_test::make_canvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            kov2D_SetColor(art[y][x] == '#' ? 0xFF0000 : 0x0000FF);
            kov2D_PlotPixel(x, y);
        }
    }
    return c;
}

// Every pixel a colour of its own, from a fixed rule: a row out of place, a
// swapped channel or a wrong filter shows, and the file hardly compresses.
plot_test::TestCanvas speckle(int width, int height) {
    plot_test::TestCanvas c = plot_test::make_canvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t h = (static_cast<std::uint32_t>(x) * 2654435761u) ^
                                    (static_cast<std::uint32_t>(y) * 40503u + 0x9E3779B9u);
            kov2D_SetColor(static_cast<Color>((h ^ (h >> 13)) & 0xFFFFFF));
            kov2D_PlotPixel(x, y);
        }
    }
    return c;
}

// An asymmetric 'F' catches swapped channels and flipped rows and columns.
const std::vector<std::vector<std::string>> kPictures = {
    {"###.", "#...", "##..", "#...", "#..."},
    {"####.", "#....", "###..", "#....", "#...."},
    {"#"},
    {"##.", "#..", ".#."},
    {"#......"},                          // one row
    {"#", ".", "#", "#", ".", ".", "#"},  // one column
};

// The file's first 33 bytes for the 4 x 5 'F', written out by hand: the
// signature, then the IHDR chunk (length 13, width 4, height 5, 8 bits,
// colour type 2 = RGB without alpha, deflate, adaptive filtering rules, not
// interlaced) and its CRC.
constexpr unsigned char kFHeader[] = {
    0x89, 'P',  'N',  'G',  '\r', '\n', 0x1A, '\n',  // signature
    0,    0,    0,    13,   'I',  'H',  'D',  'R',   // IHDR, 13 data bytes
    0,    0,    0,    4,                             // width
    0,    0,    0,    5,                             // height
    8,    2,    0,    0,    0,                       // depth, colour type, methods
    0xED, 0xCF, 0xDA, 0x8C,                          // CRC of "IHDR" and the 13 bytes
};

TEST(KovPNGSave, HeaderSaysEightBitRgbOfTheCanvasSize) {
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(kPictures[0]);
    const std::string base = (folder / "F").string();
    ASSERT_EQ(kovPNG_Save(base.c_str(), c.width, c.height, c.pixels()), 0)
        << kovPNG_FailureReason();
    const Bytes file = read_file(base + ".png");
    ASSERT_GE(file.size(), sizeof kFHeader);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + sizeof kFHeader),
              Bytes(std::begin(kFHeader), std::end(kFHeader)));
    const Bytes end = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    EXPECT_EQ(Bytes(file.end() - 12, file.end()), end);  // the closing chunk
    const Decoded d = decode(base + ".png");
    ASSERT_TRUE(d.ok) << d.message;
    EXPECT_EQ(d.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
}

TEST(KovPNGSave, DecodesToTheCanvasPixelForPixel) {
    const fs::path folder = fresh_folder();
    std::vector<plot_test::TestCanvas> canvases;
    for (const auto& art : kPictures) canvases.push_back(paint(art));
    // Rows of 1001 pixels across several staging blocks of the file.
    canvases.push_back(speckle(1001, 700));
    for (plot_test::TestCanvas& c : canvases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        kov2D_InitializeCanvas(c.width, c.height, c.pixels());
        const Bytes before = c.bytes;
        const std::string base = (folder / "picture").string();
        ASSERT_EQ(kovPNG_Save(base.c_str(), c.width, c.height, c.pixels()), 0)
            << kovPNG_FailureReason();
        EXPECT_EQ(c.bytes, before);  // the canvas and its guards as they were
        const Decoded d = decode(base + ".png");
        ASSERT_TRUE(d.ok) << d.message;
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
        EXPECT_TRUE(d.rgb == picture_rows(c));
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"picture.png"});
    }
}

// The demo's size: the corners land where the picture shows them, and the
// whole decodes to the canvas.
TEST(KovPNGSave, DemoSizedPicture) {
    const fs::path folder = fresh_folder();
    plot_testing::reset_all();
    std::vector<unsigned char> buffer(6000 * 4800 * 3 + 1);
    kov2D_InitializeCanvas(6000, 4800, buffer.data());
    kov2D_SetBackgroundColor(0xFFFFFF);
    kov2D_ClearCanvas();
    kov2D_SetColor(0x123456);
    kov2D_PlotPixel(0, 0);
    kov2D_SetColor(0xABCDEF);
    kov2D_PlotPixel(5999, 4799);
    kov2D_SetColor(0xFF0000);
    for (int x = 1000; x < 5000; ++x) kov2D_PlotPixel(x, x * 4800 / 6000);
    const std::string base = (folder / "demo").string();
    ASSERT_EQ(kovPNG_Save(base.c_str(), 6000, 4800, buffer.data()), 0) << kovPNG_FailureReason();
    const Decoded d = decode(base + ".png");
    ASSERT_TRUE(d.ok) << d.message;
    ASSERT_EQ(d.rgb.size(), std::size_t{6000} * 4800 * 3);
    EXPECT_EQ(Bytes(d.rgb.begin(), d.rgb.begin() + 3), (Bytes{0x12, 0x34, 0x56}));
    EXPECT_EQ(Bytes(d.rgb.end() - 3, d.rgb.end()), (Bytes{0xAB, 0xCD, 0xEF}));
    bool same = true;
    for (int y = 0; y < 4800 && same; ++y) {
        same = std::equal(d.rgb.begin() + std::size_t{6000} * 3 * y,
                          d.rgb.begin() + std::size_t{6000} * 3 * (y + 1),
                          buffer.begin() + std::size_t{6000} * 3 * (4799 - y));
        if (!same) ADD_FAILURE() << "picture row " << y << " differs";
    }
    fs::remove_all(folder);
}

TEST(KovPNGSave, SavesAgainIdentically) {
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(kPictures[1]);
    const std::string first = (folder / "first").string();
    const std::string second = (folder / "second").string();
    ASSERT_EQ(kovPNG_Save(first.c_str(), c.width, c.height, c.pixels()), 0);
    ASSERT_EQ(kovPNG_Save(second.c_str(), c.width, c.height, c.pixels()), 0);
    EXPECT_EQ(read_file(first + ".png"), read_file(second + ".png"));
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"first.png", "second.png"}));
}

// A size other than the canvas's, or no pixels at all, is refused before
// anything is created.
struct Refused {
    const char* name;
    int canvasWidth, canvasHeight;  // the canvas set up
    int width, height;              // the size given to the save
    bool pixels;                    // a buffer is given
};

const Refused kRefused[] = {
    {"WiderThanTheCanvas", 4, 5, 5, 5, true},
    {"ShorterThanTheCanvas", 4, 5, 4, 4, true},
    {"EmptyCanvas", 0, 0, 0, 0, true},
    {"NoBuffer", 4, 5, 4, 5, false},
};

TEST(KovPNGSave, RefusesAnotherSizeOrNoPixelsAndCreatesNothing) {
    const fs::path folder = fresh_folder();
    for (const Refused& r : kRefused) {
        SCOPED_TRACE(r.name);
        plot_test::TestCanvas c = plot_test::make_canvas(r.canvasWidth, r.canvasHeight);
        const std::string base = (folder / "picture").string();
        EXPECT_EQ(kovPNG_Save(base.c_str(), r.width, r.height, r.pixels ? c.pixels() : nullptr),
                  -1);
        EXPECT_NE(std::strstr(kovPNG_FailureReason(), "picture.png"), nullptr)
            << kovPNG_FailureReason();
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

TEST(KovPNGSave, UnwritableFolderGivesMinusOneAndLeavesNothing) {
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(kPictures[0]);
    const Bytes before = c.bytes;
    std::vector<std::string> bases = {(folder / "missing" / "pic").string(), "/proc/kovtools-pic"};
    const fs::path readOnly = folder / "read-only";
    fs::create_directory(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    if (geteuid() != 0) bases.push_back((readOnly / "pic").string());  // root writes anyway
    for (const std::string& base : bases) {
        SCOPED_TRACE(base);
        EXPECT_EQ(kovPNG_Save(base.c_str(), c.width, c.height, c.pixels()), -1);
        EXPECT_NE(std::strstr(kovPNG_FailureReason(), "cannot create"), nullptr)
            << kovPNG_FailureReason();
        EXPECT_FALSE(fs::exists(base + ".png"));
        EXPECT_EQ(c.bytes, before);
    }
    EXPECT_TRUE(fs::is_empty(readOnly));
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"read-only"}));
    fs::permissions(readOnly, fs::perms::owner_all);
}

// The named file is a link to a device that is always full: every write fails.
TEST(KovPNGSave, FullDeviceGivesMinusOne) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(kPictures[0]);
    fs::create_symlink("/dev/full", folder / "full.png");
    const std::string base = (folder / "full").string();
    EXPECT_EQ(kovPNG_Save(base.c_str(), c.width, c.height, c.pixels()), -1);
    EXPECT_NE(std::strstr(kovPNG_FailureReason(), "No space left"), nullptr)
        << kovPNG_FailureReason();
    EXPECT_TRUE(fs::is_symlink(folder / "full.png"));
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"full.png"}));
}

// A write that the system cuts short (a file-size limit, as a full disk
// would) gives -1 with the reason, in a child whose SIGXFSZ would end it at
// its default action; the picture saved before stays byte for byte, and
// neither kind of new file (unnamed, named) is left behind. The speckled
// picture compresses to about 9 KB, well past the limit.
TEST(KovPNGSaveDeathTest, FileSizeLimitKeepsThePreviousPicture) {
    for (int named : {0, 1}) {
        SCOPED_TRACE(named ? "named" : "as chosen");
        const fs::path folder = fresh_folder();
        plot_test::TestCanvas small = paint(kPictures[0]);
        const std::string base = (folder / "picture").string();
        ASSERT_EQ(kovPNG_Save(base.c_str(), small.width, small.height, small.pixels()), 0);
        const Bytes previous = read_file(base + ".png");
        plot_test::TestCanvas large = speckle(64, 48);
        const auto save = [&] {
            std::signal(SIGXFSZ, SIG_DFL);
            plot_testing::force_named_replacement(named);
            const rlimit limit{1000, 1000};  // bytes
            setrlimit(RLIMIT_FSIZE, &limit);
            const int result = kovPNG_Save(base.c_str(), 64, 48, large.pixels());
            const bool saysWhy = std::strstr(kovPNG_FailureReason(), "File too large");
            _exit(result == -1 && saysWhy ? 0 : 1);
        };
        EXPECT_EXIT(save(), testing::ExitedWithCode(0), "");
        EXPECT_EQ(read_file(base + ".png"), previous);
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"picture.png"});
    }
}

// What the save needs is allocated before the file is created: running out
// of memory for it ends the program with no file left.
TEST(KovPNGSaveDeathTest, OutOfMemoryForTheSaveLeavesNoFile) {
    for (int named : {0, 1}) {
        SCOPED_TRACE(named ? "named" : "as chosen");
        const fs::path folder = fresh_folder();
        plot_test::TestCanvas c = paint(kPictures[1]);
        const std::string base = (folder / "picture").string();
        const auto save = [&] {
            plot_testing::redirect_messages(stderr);
            plot_testing::force_named_replacement(named);
            plot_testing::fail_next_calloc();
            kovPNG_Save(base.c_str(), c.width, c.height, c.pixels());
        };
        EXPECT_EXIT(save(), testing::ExitedWithCode(255), "^out of memory");
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

}  // namespace
