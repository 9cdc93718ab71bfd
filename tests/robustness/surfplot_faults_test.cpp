// surfplot as a whole under injected faults: an image folder it cannot write,
// a write that fails part-way (a file-size limit, as a full disk would), a
// font file that is missing, empty, short or too long, and a report file it
// cannot write. Each run happens in a fresh folder holding a copy of the
// program (so no font lies beside it) and ends with the message and the exit
// status of its case; a failed run leaves the previous picture byte for byte
// and no partial file.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/statistics_box.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kImage = "3DEquationPlot12ShadedMandelbrotSet.bmp";
constexpr const char* kReport = "___output_statistics.txt";
constexpr const char* kFont = "kovMSDOS.fon";
constexpr const char* kPrevious = "the previous picture, kept byte for byte";
constexpr std::uintmax_t kImageBytes = 6000ull * 4800 * 3 + 56;
constexpr rlim_t kFileSizeLimit = 1 << 20;  // bytes: the picture stops part-way
constexpr uid_t kNobody = 65534;            // the unprivileged user and group

enum class Font { Good, Missing, Empty, Short, Long };
enum class Image { Unchanged, Written };

struct Case {
    const char* name;
    Font font;
    bool folderReadOnly;  // the image folder (the working directory) cannot be written
    bool reportReadOnly;  // the report file exists and cannot be written
    bool sizeLimit;       // writes stop with EFBIG past kFileSizeLimit bytes
    // What the run must show.
    int status;
    const char* message;       // printed between the banner and the statistics box
    int frames;                // in the statistics box
    const char* reportError;   // standard error first: the report file's message, or ""
    const char* pictureError;  // then the picture's reason, or nullptr for none
    Image image;
    bool captionInk;  // a written picture shows the title's ink
};

constexpr const char* kReportError = "Cannot open input file.\n";

const Case kCases[] = {
    {"FontMissing", Font::Missing, false, false, false, 1, "kovQelplot: Cannot open font set.\n", 0,
     "", nullptr, Image::Unchanged, false},
    // The font file holds no glyphs, or only the first of them: it is read as
    // far as it goes, the run succeeds and the missing glyphs have no ink.
    {"FontEmpty", Font::Empty, false, false, false, 0, "", 1, "", nullptr, Image::Written, false},
    {"FontShort", Font::Short, false, false, false, 0, "", 1, "", nullptr, Image::Written, false},
    // Only the first 8192 bytes are glyphs; the rest is never read.
    {"FontLong", Font::Long, false, false, false, 0, "", 1, "", nullptr, Image::Written, true},
    {"FolderReadOnly", Font::Good, true, false, false, 1, "", 1, kReportError, "Permission denied",
     Image::Unchanged, false},
    {"WriteStopsPartWay", Font::Good, false, false, true, 1, "", 1, "", "File too large",
     Image::Unchanged, false},
    {"ReportReadOnly", Font::Good, false, true, false, 0, "", 1, kReportError, nullptr,
     Image::Written, true},
};

// Standard error: the report's message (if any), then one line with the
// picture's reason (if any).
bool is_error_text(const std::string& err, const Case& c) {
    const std::string first = c.reportError;
    if (err.compare(0, first.size(), first) != 0) return false;
    const std::string rest = err.substr(first.size());
    if (c.pictureError == nullptr) return rest.empty();
    const std::string lead = "kovQelplot: Cannot write the picture: ";
    return rest.compare(0, lead.size(), lead) == 0 && rest.back() == '\n' &&
           std::count(rest.begin(), rest.end(), '\n') == 1 &&
           rest.find(c.pictureError) != std::string::npos;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Blue, green, red bytes of picture pixel (x, y) in a 6000 x 4800 BMP.
std::string pixel_of(const std::string& bmp, int x, int y) {
    const std::size_t at = 56 + static_cast<std::size_t>(4799 - y) * 18000 + x * 3;
    return at + 3 <= bmp.size() ? bmp.substr(at, 3) : std::string();
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program copy in folder with the case's fault. Permissions do not
// hold back root, so a run that needs them drops to the unprivileged user.
Result run_surfplot(const fs::path& folder, const Case& c) {
    const fs::path outPath = folder.parent_path() / (std::string(c.name) + ".stdout");
    const fs::path errPath = folder.parent_path() / (std::string(c.name) + ".stderr");
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool dropPrivileges = geteuid() == 0 && (c.folderReadOnly || c.reportReadOnly);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        if (chdir(folder.c_str()) != 0) _exit(125);
        if (c.sizeLimit) {
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
            const struct rlimit limit { kFileSizeLimit, kFileSizeLimit };
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (dropPrivileges &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(126);
        }
        execl("./surfplot", "surfplot", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out);
    close(err);
    Result result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    result.out = read_file(outPath);
    result.err = read_file(errPath);
    return result;
}

// A fresh folder with the program and the case's font, previous picture and
// report file.
fs::path prepare(const Case& c) {
    const fs::path folder = fs::current_path() / c.name;
    if (fs::exists(folder)) fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder);
    fs::create_directory(folder);
    fs::copy_file(KOV_SURFPLOT, folder / "surfplot");
    const std::string font = read_file(KOV_FONT_FILE);
    switch (c.font) {
        case Font::Good: write_file(folder / kFont, font); break;
        case Font::Missing: break;
        case Font::Empty: write_file(folder / kFont, ""); break;
        case Font::Short: write_file(folder / kFont, font.substr(0, 1000)); break;
        case Font::Long: write_file(folder / kFont, font + std::string(8192, '\1')); break;
    }
    if (c.image == Image::Unchanged) write_file(folder / kImage, kPrevious);
    if (c.reportReadOnly) {
        write_file(folder / kReport, "earlier report\n");
        fs::permissions(folder / kReport,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(folder, fs::perms::all);  // the unprivileged user may create the picture
    }
    if (c.folderReadOnly) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    }
    return folder;
}

}  // namespace

TEST(SurfplotFaults, EachEndsWithItsMessageAndStatusAndNoPartialPicture) {
    const std::string banner = read_file(KOV_BANNER);
    ASSERT_EQ(banner.size(), 1679u);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = prepare(c);
        const std::set<std::string> before = names_in(folder);
        const Result r = run_surfplot(folder, c);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);

        EXPECT_EQ(r.status, c.status) << r.err;
        ASSERT_EQ(r.out.substr(0, banner.size()), banner);
        const std::string rest = r.out.substr(banner.size());
        const std::string message = c.message;
        EXPECT_EQ(rest.substr(0, message.size()), message);
        EXPECT_EQ(test_support::statistics_box_fault(
                      rest.substr(std::min(message.size(), rest.size())), c.frames),
                  "");
        EXPECT_TRUE(is_error_text(r.err, c)) << r.err;

        // Nothing but the picture and the report may appear, and no temporary file stays.
        std::set<std::string> expected = before;
        if (!c.folderReadOnly) expected.insert(kReport);
        if (c.image == Image::Written) expected.insert(kImage);
        EXPECT_EQ(names_in(folder), expected);

        const std::string image = read_file(folder / kImage);
        if (c.image == Image::Unchanged) {
            EXPECT_EQ(image, kPrevious);
        } else {
            ASSERT_EQ(image.size(), kImageBytes);
            // The title's first cell is opaque white from (40, 40); the glyph
            // '3' has ink from its second font column, so (44, 40) is black
            // when the glyph was loaded and white when it was not.
            EXPECT_EQ(pixel_of(image, 40, 40), std::string(3, '\xff'));
            EXPECT_EQ(pixel_of(image, 44, 40), std::string(3, c.captionInk ? '\0' : '\xff'));
        }
        if (c.reportReadOnly) {
            EXPECT_EQ(read_file(folder / kReport), "earlier report\n");
        }
        fs::remove(folder / kImage);  // 86 MB each; the rest stays for a look
    }
}
