#include "plot/bmp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plot/canvas.h"
#include "fileio/replace_file.h"
#include "plot/testing.h"
#include "plot_test_support.h"
#include "save_faults.h"

namespace {

namespace fs = std::filesystem;
using save_faults::Bytes;
using save_faults::names_in;
using save_faults::paint;
using save_faults::read_file;

fs::path fresh_folder() { return save_faults::fresh_folder("bmp"); }

// count bytes of the file from offset on.
Bytes read_range(const fs::path& path, std::size_t offset, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    Bytes b(count);
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(count));
    b.resize(static_cast<std::size_t>(in.gcount()));
    return b;
}

// Where a program of that name is found on the search path, or "" when not.
std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

std::uint32_t get32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// The header of the demo's 6000 x 4800 picture, written out by hand:
// 86400000 = 0x05265C00 pixel bytes, 86400056 = 0x05265C38 in the file.
constexpr unsigned char kDemoHeader[kBmpHeaderBytes] = {
    'B',  'M',                                                   // signature
    0x38, 0x5C, 0x26, 0x05,                                      // file size
    0,    0,    0,    0,                                         // reserved
    56,   0,    0,    0,                                         // pixel data offset
    40,   0,    0,    0,                                         // information header size
    0x70, 0x17, 0,    0,                                         // width 6000
    0xC0, 0x12, 0,    0,                                         // height 4800
    1,    0,                                                     // planes
    24,   0,                                                     // bits per pixel
    0,    0,    0,    0,                                         // no compression
    0x00, 0x5C, 0x26, 0x05,                                      // image size
    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // resolutions, colours
    0,    0,                                                     // filler: the data starts at 56
};

TEST(KovBMPBuildHeader, DemoHeaderFieldByField) {
    EXPECT_EQ(kovBMP_BuildHeader(6000, 4800, nullptr), 56);
    unsigned char header[kBmpHeaderBytes + 4];
    std::fill(std::begin(header), std::end(header), 0xEE);
    EXPECT_EQ(kovBMP_BuildHeader(6000, 4800, header), 56);
    for (int i = 0; i < kBmpHeaderBytes; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(header[i], kDemoHeader[i]);
    }
    EXPECT_EQ(header[kBmpHeaderBytes], 0xEE);  // nothing written past 56 bytes
}

struct SizeCase {
    int width;
    int height;
    std::uint32_t imageSize;  // rows padded to 4 bytes, |height| rows
};

const SizeCase kSizes[] = {
    {1, 1, 4},
    {2, 1, 8},
    {3, 2, 24},
    {4, 3, 36},
    {5, 3, 48},
    {4, -3, 36},  // a negative height counts by its absolute value
    {6000, -4800, 86400000},
};

TEST(KovBMPBuildHeader, SizesCountPaddedRowsAndKeepTheHeightsSign) {
    for (const SizeCase& s : kSizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        Bytes header(kBmpHeaderBytes);
        kovBMP_BuildHeader(s.width, s.height, header.data());
        EXPECT_EQ(get32(header, 34), s.imageSize);
        EXPECT_EQ(get32(header, 2), s.imageSize + 56);
        EXPECT_EQ(get32(header, 18), static_cast<std::uint32_t>(s.width));
        EXPECT_EQ(get32(header, 22), static_cast<std::uint32_t>(s.height));  // stored as given
    }
}

// The file's pixel data for the art, built by the format's rules: bottom row
// first, blue, green, red per pixel, rows padded with zeros to 4 bytes.
Bytes expected_data(const std::vector<std::string>& art) {
    Bytes data;
    for (auto row = art.rbegin(); row != art.rend(); ++row) {
        for (char pixel : *row) {
            const Bytes bgr = pixel == '#' ? Bytes{0x00, 0x00, 0xFF} : Bytes{0xFF, 0x00, 0x00};
            data.insert(data.end(), bgr.begin(), bgr.end());
        }
        while (data.size() % 4 != 0) data.push_back(0);
    }
    return data;
}

// An asymmetric 'F' catches swapped channels and flipped rows and columns; the
// width-5 one needs one padding byte per row.
const std::vector<std::vector<std::string>>& kPictures = save_faults::kSmallPictures;

TEST(KovBMPSave, WritesHeaderThenBottomUpBgrRows) {
    const fs::path folder = fresh_folder();
    for (const auto& art : kPictures) {
        SCOPED_TRACE(art[0]);
        plot_test::TestCanvas c = paint(art);
        const std::string base = (folder / "F").string();
        ASSERT_EQ(kovBMP_Save(base.c_str(), c.width, c.height, c.pixels()), 0);
        const Bytes file = read_file(base + ".bmp");
        Bytes header(kBmpHeaderBytes);
        kovBMP_BuildHeader(c.width, c.height, header.data());
        ASSERT_GE(file.size(), header.size());
        EXPECT_EQ(Bytes(file.begin(), file.begin() + kBmpHeaderBytes), header);
        EXPECT_EQ(Bytes(file.begin() + kBmpHeaderBytes, file.end()), expected_data(art));
        EXPECT_EQ(file.size(), 56 + get32(header, 34));
    }
}

// The demo's size, where 3 x width is a multiple of 4: the file is the header
// and the buffer, 56 bytes longer than the image, no padding.
TEST(KovBMPSave, DemoSizedPicture) {
    const fs::path folder = fresh_folder();
    plot_testing::reset_canvas();
    std::vector<unsigned char> buffer(6000 * 4800 * 3 + 1);
    kov2D_InitializeCanvas(6000, 4800, buffer.data());
    kov2D_SetColor(0x123456);
    kov2D_PlotPixel(0, 0);  // top left: the first pixel of the last stored row
    kov2D_SetColor(0xABCDEF);
    kov2D_PlotPixel(5999, 4799);  // bottom right: the last pixel of the first row
    const std::string base = (folder / "demo").string();
    ASSERT_EQ(kovBMP_Save(base.c_str(), 6000, 4800, buffer.data()), 0);
    const fs::path file = base + ".bmp";
    ASSERT_EQ(fs::file_size(file), 86400056u);
    EXPECT_EQ(read_range(file, 0, 56), Bytes(std::begin(kDemoHeader), std::end(kDemoHeader)));
    const std::size_t topLeft = 56 + std::size_t{4799} * 6000 * 3;
    EXPECT_EQ(read_range(file, topLeft, 3), (Bytes{0x56, 0x34, 0x12}));
    const std::size_t bottomRight = 56 + 5999 * 3;
    EXPECT_EQ(read_range(file, bottomRight, 3), (Bytes{0xEF, 0xCD, 0xAB}));
    fs::remove_all(folder);
}

// A base name longer than any fixed name buffer: deep folders make the path
// long, and one over-long name is refused by the file system, not overflowed.
TEST(KovBMPSave, BaseNameOfAnyLength) {
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(kPictures[2]);
    fs::path deep = folder;
    for (int i = 0; i < 12; ++i) deep /= std::string(40, 'a' + i);
    fs::create_directories(deep);
    const std::string longBase = (deep / std::string(200, 'p')).string();
    ASSERT_GT(longBase.size(), 600u);
    EXPECT_EQ(kovBMP_Save(longBase.c_str(), c.width, c.height, c.pixels()), 0);
    EXPECT_EQ(read_file(longBase + ".bmp").size(), 60u);

    const std::string tooLong = (folder / std::string(300, 'q')).string();
    EXPECT_EQ(kovBMP_Save(tooLong.c_str(), c.width, c.height, c.pixels()), -1);
    EXPECT_NE(std::string(kovBMP_FailureReason()), "");
}

// Every name under folder, folders and links included, relative to it.
std::vector<std::string> tree_of(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(entry.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

int mode_of(const fs::path& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Replacing a picture keeps its permission bits, whatever the umask; a new
// picture gets those of a plain create, 0666 less the umask.
struct ModeCase {
    int earlier;  // the earlier picture's bits, or -1 for none
    mode_t umask;
    int expected;
};

const ModeCase kModes[] = {
    {0600, 022, 0600}, {0640, 022, 0640}, {0604, 077, 0604}, {0444, 022, 0444},
    {0755, 022, 0755}, {0666, 077, 0666}, {-1, 022, 0644},   {-1, 077, 0600},
};

TEST(KovBMPSave, ReplacementKeepsThePermissionBits) {
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(kPictures[0]);
    const std::string base = (folder / "picture").string();
    for (const ModeCase& m : kModes) {
        SCOPED_TRACE(testing::Message() << std::oct << m.earlier << " under umask " << m.umask);
        fs::remove(base + ".bmp");
        if (m.earlier >= 0) {
            std::ofstream(base + ".bmp") << "earlier";
            chmod((base + ".bmp").c_str(), static_cast<mode_t>(m.earlier));
        }
        const mode_t saved = umask(m.umask);
        const int result = kovBMP_Save(base.c_str(), c.width, c.height, c.pixels());
        umask(saved);
        ASSERT_EQ(result, 0) << kovBMP_FailureReason();
        EXPECT_EQ(mode_of(base + ".bmp"), m.expected);
        EXPECT_EQ(read_file(base + ".bmp").size(), 56u + 12 * 5);  // 4 x 5 pixels
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"picture.bmp"});
    }
}

// Where the program may set them (as root), the owner and group stay too.
TEST(KovBMPSave, ReplacementKeepsOwnerAndGroupWhereAllowed) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(kPictures[0]);
    const std::string base = (folder / "picture").string();
    std::ofstream(base + ".bmp") << "earlier";
    ASSERT_EQ(chown((base + ".bmp").c_str(), 65534, 65534), 0);
    chmod((base + ".bmp").c_str(), 0640);
    ASSERT_EQ(kovBMP_Save(base.c_str(), c.width, c.height, c.pixels()), 0);
    struct stat info;
    ASSERT_EQ(stat((base + ".bmp").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A symbolic link named like the picture stays a link; the file at the end of
// its chain is what gets replaced, in its own folder, keeping its bits. A
// link to a missing file gets that file created.
struct LinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // name in the folder -> link text
    const char* replaced;                                    // the file that receives the picture
    bool existed;  // it held an earlier picture (mode 0640)
};

const LinkCase kLinks[] = {
    {"SameFolder", {{"picture.bmp", "real.bmp"}}, "real.bmp", true},
    {"OtherFolder", {{"picture.bmp", "one/real.bmp"}}, "one/real.bmp", true},
    {"Absolute", {{"picture.bmp", "<folder>/two/real.bmp"}}, "two/real.bmp", true},
    {"Chain",
     {{"picture.bmp", "one/link.bmp"}, {"one/link.bmp", "../two/real.bmp"}},
     "two/real.bmp",
     true},
    {"Dangling", {{"picture.bmp", "one/new.bmp"}}, "one/new.bmp", false},
};

TEST(KovBMPSave, SymbolicLinkKeepsItsPlaceAndItsTargetIsReplaced) {
    plot_test::TestCanvas c = paint(kPictures[1]);
    const Bytes expected = expected_data(kPictures[1]);
    for (const LinkCase& l : kLinks) {
        SCOPED_TRACE(l.name);
        const fs::path folder = fresh_folder() / l.name;
        fs::create_directories(folder / "one");
        fs::create_directories(folder / "two");
        for (const auto& [name, text] : l.links) {
            std::string resolved = text;
            if (resolved.rfind("<folder>", 0) == 0) {
                resolved = fs::absolute(folder).string() + resolved.substr(8);
            }
            fs::create_symlink(resolved, folder / name);
        }
        if (l.existed) {
            std::ofstream(folder / l.replaced) << "earlier";
            chmod((folder / l.replaced).c_str(), 0640);
        }
        std::vector<std::string> before = tree_of(folder);
        if (!l.existed) before.push_back(l.replaced);
        std::sort(before.begin(), before.end());

        const std::string base = (folder / "picture").string();
        ASSERT_EQ(kovBMP_Save(base.c_str(), c.width, c.height, c.pixels()), 0)
            << kovBMP_FailureReason();
        for (const auto& [name, text] : l.links) {
            EXPECT_TRUE(fs::is_symlink(folder / name)) << name;
        }
        const Bytes file = read_file(folder / l.replaced);
        ASSERT_EQ(file.size(), kBmpHeaderBytes + expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + kBmpHeaderBytes));
        if (l.existed) {
            EXPECT_EQ(mode_of(folder / l.replaced), 0640);
        }
        EXPECT_EQ(tree_of(folder), before);  // no other name anywhere
    }
}

// A link chain that comes back on itself is refused before anything is
// written; the links stay.
TEST(KovBMPSave, LinkLoopGivesMinusOneAndLeavesTheLinks) {
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(kPictures[0]);
    fs::create_symlink("other.bmp", folder / "picture.bmp");
    fs::create_symlink("picture.bmp", folder / "other.bmp");
    const std::string base = (folder / "picture").string();
    EXPECT_EQ(kovBMP_Save(base.c_str(), c.width, c.height, c.pixels()), -1);
    EXPECT_NE(std::strstr(kovBMP_FailureReason(), "Too many levels of symbolic links"), nullptr)
        << kovBMP_FailureReason();
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"other.bmp", "picture.bmp"}));
    EXPECT_EQ(fs::read_symlink(folder / "picture.bmp"), "other.bmp");
}

// In a sticky folder that everyone may write (such as /tmp) a link that
// neither the caller nor the folder's owner made is not followed, as the
// kernel refuses it to a plain open: another user cannot aim the picture at
// the caller's files.
TEST(KovBMPSave, ForeignLinkInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(kPictures[0]);
    const fs::path shared = folder / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string own = "the caller's file";
    std::ofstream(folder / "own.txt") << own;
    fs::create_symlink(fs::absolute(folder / "own.txt"), shared / "picture.bmp");
    ASSERT_EQ(lchown((shared / "picture.bmp").c_str(), 65534, 65534), 0);
    const std::string base = (shared / "picture").string();
    EXPECT_EQ(kovBMP_Save(base.c_str(), c.width, c.height, c.pixels()), -1);
    EXPECT_NE(std::strstr(kovBMP_FailureReason(), "Permission denied"), nullptr)
        << kovBMP_FailureReason();
    EXPECT_EQ(read_file(folder / "own.txt"), Bytes(own.begin(), own.end()));
    EXPECT_EQ(names_in(shared), std::vector<std::string>{"picture.bmp"});

    // The same link made by the folder's owner is followed.
    ASSERT_EQ(lchown((shared / "picture.bmp").c_str(), 0, 0), 0);
    EXPECT_EQ(kovBMP_Save(base.c_str(), c.width, c.height, c.pixels()), 0);
    EXPECT_EQ(read_file(folder / "own.txt").size(), 56u + 12 * 5);
}

// A named pipe named like the picture is written in place, like a device;
// with no reader it fails at once instead of waiting for one.
TEST(KovBMPSaveDeathTest, NamedPipeWithoutReaderFailsAtOnce) {
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(kPictures[0]);
    ASSERT_EQ(mkfifo((folder / "pipe.bmp").c_str(), 0644), 0);
    const std::string base = (folder / "pipe").string();
    const auto save = [&] {
        alarm(10);  // seconds: a save that waits is ended by SIGALRM
        const int result = kovBMP_Save(base.c_str(), c.width, c.height, c.pixels());
        const bool saysWhy = std::strstr(kovBMP_FailureReason(), "No such device or address");
        _exit(result == -1 && saysWhy ? 0 : 1);
    };
    EXPECT_EXIT(save(), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::is_fifo(folder / "pipe.bmp"));
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"pipe.bmp"});
}

// What the write needs is allocated before the file is created: running out
// of memory for it ends the program with no file left. With a padded width
// the staging block is kovBMP_WriteFile's first request.
TEST(KovBMPSaveDeathTest, OutOfMemoryForTheWriteLeavesNoFile) {
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(kPictures[1]);  // 5 pixels: padded rows
    Bytes header(kBmpHeaderBytes);
    kovBMP_BuildHeader(c.width, c.height, header.data());
    const std::string base = (folder / "picture").string();
    save_faults::expect_out_of_memory_leaves_no_file(
        folder, [&] { kovBMP_WriteFile(base.c_str(), header.data(), c.pixels()); });
}

// ImageMagick's identify, where installed, reads our file with the right size
// and colours: red at the top left of the 'F' and along its stem, blue at its
// open side. Its width of 5 needs padded rows.
TEST(KovBMPSave, OpensInAnIndependentReader) {
    const std::string identify = find_program("identify");
    if (identify.empty()) {
        GTEST_SKIP() << "no independent BMP reader here (ImageMagick's identify is not installed)";
    }
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(kPictures[1]);
    const std::string base = (folder / "F").string();
    ASSERT_EQ(kovBMP_Save(base.c_str(), c.width, c.height, c.pixels()), 0);
    // Each sampled pixel as "r,g,b" in 0..255, in a form every version prints alike.
    std::string format = "%w %h";
    for (const char* at : {"p{0,0}", "p{4,0}", "p{0,4}", "p{1,2}", "p{4,4}"}) {
        format +=
            std::string(" %[fx:255*") + at + ".r],%[fx:255*" + at + ".g],%[fx:255*" + at + ".b]";
    }
    const std::string command = "'" + identify + "' -format '" + format + "' '" + base + ".bmp'";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char text[256] = {};
    const std::size_t read = std::fread(text, 1, sizeof text - 1, pipe);
    pclose(pipe);
    EXPECT_EQ(std::string(text, read), "5 5 255,0,0 0,0,255 255,0,0 255,0,0 0,0,255");
}

// Pictures of many rows go out a block of rows at a time. With 1001 pixels a
// row (3003 bytes, one padding byte) the rows span several blocks; every pixel
// a different colour, so a row out of place, a missed conversion or padding
// in the wrong spot shows. kovBMP_WriteFile takes the same bytes as stored.
TEST(KovBMPSave, ManyPaddedRowsAcrossBlocks) {
    const fs::path folder = fresh_folder();
    constexpr int kW = 1001, kH = 900;
    plot_test::TestCanvas c = plot_test::make_canvas(kW, kH);
    const auto colour = [](int x, int y) { return (x * 7919 + y * 104729) & 0xFFFFFF; };
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            kov2D_SetColor(colour(x, y));
            kov2D_PlotPixel(x, y);
        }
    }
    const Bytes before = c.bytes;
    Bytes expected;  // bottom row first, blue, green, red, one zero byte per row
    for (int y = kH - 1; y >= 0; --y) {
        for (int x = 0; x < kW; ++x) {
            const int rgb = colour(x, y);
            expected.push_back(static_cast<unsigned char>(rgb));
            expected.push_back(static_cast<unsigned char>(rgb >> 8));
            expected.push_back(static_cast<unsigned char>(rgb >> 16));
        }
        expected.push_back(0);
    }
    const std::string base = (folder / "rows").string();
    ASSERT_EQ(kovBMP_Save(base.c_str(), kW, kH, c.pixels()), 0);
    const Bytes file = read_file(base + ".bmp");
    ASSERT_EQ(file.size(), kBmpHeaderBytes + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + kBmpHeaderBytes));
    EXPECT_EQ(c.bytes, before);

    // The same rows handed over already in file order.
    Bytes header(kBmpHeaderBytes);
    kovBMP_BuildHeader(kW, kH, header.data());
    kov2D_SwapRedBlue(c.pixels());
    const std::string raw = (folder / "raw").string();
    ASSERT_EQ(kovBMP_WriteFile(raw.c_str(), header.data(), c.pixels()), 0);
    EXPECT_EQ(read_file(raw + ".bmp"), file);
}

}  // namespace
