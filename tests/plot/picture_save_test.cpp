// The failure cases that kovBMP_Save and kovPNG_Save share, each written once
// and run for both writers: a failed save gives -1 with the reason, leaves the
// earlier picture byte for byte and no file of its own behind, and leaves the
// canvas as it was.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/replace_file.h"
#include "fileio/testing.h"
#include "plot_test_support.h"
#include "save_faults.h"

namespace {

using save_faults::Bytes;
using save_faults::names_in;
using save_faults::paint;
using save_faults::PictureWriter;
using save_faults::read_file;
using save_faults::speckle;
namespace fs = std::filesystem;

// Each case runs once a writer; the writer's name ends the test's name.
class PictureSave : public testing::TestWithParam<PictureWriter> {
   protected:
    const PictureWriter& writer() const { return GetParam(); }
    fs::path fresh_folder() const { return save_faults::fresh_folder("save"); }

    // Saves the 'F' under base and reads it back into earlier: the picture a
    // failed save must leave alone.
    void save_earlier_picture(const std::string& base, Bytes* earlier) const {
        plot_test::TestCanvas small = paint(save_faults::kLetterF);
        ASSERT_EQ(writer().save_canvas(base, small), 0) << writer().reason();
        *earlier = read_file(writer().file(base));
    }

    // After a failed save under folder/picture: the earlier picture stays byte
    // for byte, and no other name is left in the folder.
    void expect_only_the_earlier_picture(const fs::path& folder, const Bytes& earlier) const {
        EXPECT_EQ(read_file(folder / writer().file("picture")), earlier);
        EXPECT_EQ(names_in(folder), (std::vector<std::string>{writer().file("picture")}));
    }
};

using PictureSaveDeathTest = PictureSave;

std::string writer_name(const testing::TestParamInfo<PictureWriter>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Writers, PictureSave,
                         testing::Values(save_faults::kBmpWriter, save_faults::kPngWriter),
                         writer_name);
INSTANTIATE_TEST_SUITE_P(Writers, PictureSaveDeathTest,
                         testing::Values(save_faults::kBmpWriter, save_faults::kPngWriter),
                         writer_name);

// Saving leaves the canvas as it was, so a second save writes the same file.
TEST_P(PictureSave, LeavesCanvasUnchangedAndSavesAgainIdentically) {
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(save_faults::kWideF);
    const Bytes before = c.bytes;
    const std::string first = (folder / "first").string();
    const std::string second = (folder / "second").string();
    ASSERT_EQ(writer().save_canvas(first, c), 0) << writer().reason();
    EXPECT_EQ(c.bytes, before);
    ASSERT_EQ(writer().save_canvas(second, c), 0) << writer().reason();
    EXPECT_EQ(read_file(writer().file(first)), read_file(writer().file(second)));
    EXPECT_EQ(names_in(folder),
              (std::vector<std::string>{writer().file("first"), writer().file("second")}));
}

// A size other than the canvas's, an empty canvas or no pixels at all is
// refused before anything is created: the rows written are the canvas's, so
// a header of another size would describe a picture the file does not hold.
TEST_P(PictureSave, RefusesAnotherSizeOrNoPixelsAndCreatesNothing) {
    struct Refused {
        const char* name;
        int canvasWidth, canvasHeight;  // the canvas set up
        int width, height;              // the size given to the save
        bool pixels;                    // a buffer is given
    };
    const Refused cases[] = {
        {"WiderThanTheCanvas", 4, 5, 5, 5, true},
        {"ShorterThanTheCanvas", 4, 5, 4, 4, true},
        {"TwiceAsWide", 10, 10, 20, 10, true},
        {"EmptyCanvas", 0, 0, 0, 0, true},
        {"NoBuffer", 4, 5, 4, 5, false},
    };
    const fs::path folder = fresh_folder();
    for (const Refused& r : cases) {
        SCOPED_TRACE(r.name);
        plot_test::TestCanvas c = plot_test::make_canvas(r.canvasWidth, r.canvasHeight);
        const std::string base = (folder / "picture").string();
        EXPECT_EQ(writer().save(base.c_str(), r.width, r.height, r.pixels ? c.pixels() : nullptr),
                  -1);
        EXPECT_NE(std::strstr(writer().reason(), writer().file("picture").c_str()), nullptr)
            << writer().reason();
        EXPECT_NE(std::strstr(writer().reason(), "is refused"), nullptr) << writer().reason();
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

// A missing folder, one the system refuses files in, and (but for root, who
// writes anyway) a read-only one: nothing is created and the reason says so.
TEST_P(PictureSave, UnwritableFolderGivesMinusOneAndLeavesNothing) {
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(save_faults::kLetterF);
    const Bytes before = c.bytes;
    std::vector<std::string> bases = {(folder / "missing" / "pic").string(), "/proc/kovtools-pic"};
    const fs::path readOnly = folder / "read-only";
    fs::create_directory(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    if (geteuid() != 0) bases.push_back((readOnly / "pic").string());
    for (const std::string& base : bases) {
        SCOPED_TRACE(base);
        EXPECT_EQ(writer().save_canvas(base, c), -1);
        EXPECT_NE(std::strstr(writer().reason(), "cannot create"), nullptr) << writer().reason();
        EXPECT_FALSE(fs::exists(writer().file(base)));
        EXPECT_EQ(c.bytes, before);
    }
    EXPECT_TRUE(fs::is_empty(readOnly));
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"read-only"}));
    fs::permissions(readOnly, fs::perms::owner_all);
}

// The named file is a link to a device that is always full: every write
// fails, and the link stays as it was.
TEST_P(PictureSave, FullDeviceGivesMinusOne) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(save_faults::kLetterF);
    const std::string link = writer().file("full");
    fs::create_symlink("/dev/full", folder / link);
    EXPECT_EQ(writer().save_canvas((folder / "full").string(), c), -1);
    EXPECT_NE(std::strstr(writer().reason(), "No space left"), nullptr) << writer().reason();
    EXPECT_TRUE(fs::is_symlink(folder / link));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{link}));
}

// A write that the system cuts short (a file-size limit, as a full disk
// would) gives -1 with the reason, in this process with SIGXFSZ ignored; the
// picture saved before stays byte for byte and no other file is left.
TEST_P(PictureSave, FailedWriteKeepsThePreviousFile) {
    const fs::path folder = fresh_folder();
    const std::string base = (folder / "picture").string();
    Bytes previous;
    ASSERT_NO_FATAL_FAILURE(save_earlier_picture(base, &previous));

    plot_test::TestCanvas large = speckle(64, 48);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = 1000;  // bytes
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    const int result = writer().save_canvas(base, large);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, -1);
    EXPECT_NE(std::strstr(writer().reason(), "File too large"), nullptr) << writer().reason();
    expect_only_the_earlier_picture(folder, previous);
}

// With SIGXFSZ at its default action a write past the file-size limit would
// end the program; the save ignores it meanwhile and fails with the reason,
// in a child process. The picture saved before stays byte for byte, and
// neither kind of new file (unnamed, named) is left behind.
TEST_P(PictureSaveDeathTest, FileSizeLimitFailsWithoutEndingTheProgram) {
    for (int named : {0, 1}) {
        SCOPED_TRACE(named ? "named" : "as chosen");
        const fs::path folder = fresh_folder();
        const std::string base = (folder / "picture").string();
        Bytes previous;
        ASSERT_NO_FATAL_FAILURE(save_earlier_picture(base, &previous));
        plot_test::TestCanvas large = speckle(64, 48);
        const auto save = [&] {
            std::signal(SIGXFSZ, SIG_DFL);
            fileio_testing::force_named_replacement(named);
            const rlimit limit{1000, 1000};  // bytes
            setrlimit(RLIMIT_FSIZE, &limit);
            const int result = writer().save_canvas(base, large);
            const bool saysWhy = std::strstr(writer().reason(), "File too large");
            _exit(result == -1 && saysWhy ? 0 : 1);
        };
        EXPECT_EXIT(save(), testing::ExitedWithCode(0), "");
        expect_only_the_earlier_picture(folder, previous);
    }
}

// What the save needs is allocated before the file is created: running out
// of memory for it ends the program with no file left.
TEST_P(PictureSaveDeathTest, OutOfMemoryForTheSaveLeavesNoFile) {
    const fs::path folder = fresh_folder();
    plot_test::TestCanvas c = paint(save_faults::kWideF);
    const std::string base = (folder / "picture").string();
    save_faults::expect_out_of_memory_leaves_no_file(folder,
                                                     [&] { writer().save_canvas(base, c); });
}

}  // namespace
