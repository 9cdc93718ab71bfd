// surfplot as a whole under injected faults: an image folder it cannot write,
// a write that fails part-way (a file-size limit, as a full disk would), font
// files that are missing, empty, short, too long, a folder or a named pipe,
// with and without a good font where the program looks next, a report file it
// cannot write, a picture whose permission bits or symbolic link must be kept,
// signals that stop it while the picture is written, and an address-space
// limit. Each run happens in a fresh folder holding a copy of the program in
// bin/ (so no font lies beside it unless the case puts one there) and ends
// with the message and the exit status of its case; a failed or stopped run
// leaves the previous picture byte for byte and no partial file.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/statistics_box.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kImage = "3DEquationPlot12ShadedMandelbrotSet.bmp";
constexpr const char* kReport = "___output_statistics.txt";
constexpr const char* kFont = "kovMSDOS.fon";
constexpr const char* kPrevious = "the previous picture, kept byte for byte";
constexpr std::uintmax_t kImageBytes = 6000ull * 4800 * 3 + 56;
// More than a few statistics boxes (each under kovTimer_StatisticsBoxSize
// bytes) and less than the picture's first block of rows.
constexpr std::uintmax_t kPictureMark = 16 * 1024;
constexpr rlim_t kFileSizeLimit = 1 << 20;             // bytes: the picture stops part-way
constexpr uid_t kNobody = 65534;                       // the unprivileged user and group
constexpr auto kRunLimit = std::chrono::seconds(120);  // a run that takes longer hangs

// The font file in the working directory.
enum class Font { Good, Missing, Empty, Short, Long, Directory, Fifo };
// Where the program finds a good font when the working directory has none:
// nowhere, beside it in bin/, or in share/kovtools/ beside bin/.
enum class Fallback { None, BesideProgram, Share };
enum class Image { Unchanged, Written };

struct Case {
    const char* name;
    Font font;
    Fallback fallback;
    bool folderReadOnly;  // the image folder (the working directory) cannot be written
    bool reportReadOnly;  // the report file exists and cannot be written
    bool sizeLimit;       // writes stop past kFileSizeLimit bytes; SIGXFSZ as the system sets it
    // What the run must show.
    int status;
    const char* message;       // printed between the banner and the statistics box
    int frames;                // in the statistics box
    const char* fontFault;     // standard error first: what is wrong with ./kovMSDOS.fon, or
                               // nullptr when a font is loaded
    const char* reportError;   // then the report file's message, or ""
    const char* pictureError;  // then the picture's reason, or nullptr for none
    Image image;
    bool captionInk;  // a written picture shows the title's ink
};

constexpr const char* kReportError =
    "surfplot: cannot write output file ___output_statistics.txt: Permission denied\n";
constexpr const char* kNoFont = "kovQelplot: Cannot open font set.\n";
constexpr const char* kMissing = "cannot be opened: No such file or directory";
constexpr const char* kIsDirectory = "is a directory, not a font file";
constexpr const char* kIsFifo = "is a named pipe, not a font file";
constexpr const char* kIsEmpty = "is empty, not a font file";
constexpr const char* kIsShort = "holds 1000 bytes, fewer than the font's 8192";

const Case kCases[] = {
    // A font file that cannot be the font is passed over; with no good one
    // anywhere, each place is named with its fault and the run ends.
    {"FontMissing", Font::Missing, Fallback::None, false, false, false, 1, kNoFont, 0, kMissing, "",
     nullptr, Image::Unchanged, false},
    {"FontEmpty", Font::Empty, Fallback::None, false, false, false, 1, kNoFont, 0, kIsEmpty, "",
     nullptr, Image::Unchanged, false},
    {"FontShort", Font::Short, Fallback::None, false, false, false, 1, kNoFont, 0, kIsShort, "",
     nullptr, Image::Unchanged, false},
    {"FontDirectory", Font::Directory, Fallback::None, false, false, false, 1, kNoFont, 0,
     kIsDirectory, "", nullptr, Image::Unchanged, false},
    {"FontFifo", Font::Fifo, Fallback::None, false, false, false, 1, kNoFont, 0, kIsFifo, "",
     nullptr, Image::Unchanged, false},
    // ... and the good font where the program looks next is used.
    {"FontEmptyGoodBeside", Font::Empty, Fallback::BesideProgram, false, false, false, 0, "", 1,
     nullptr, "", nullptr, Image::Written, true},
    {"FontShortGoodBeside", Font::Short, Fallback::BesideProgram, false, false, false, 0, "", 1,
     nullptr, "", nullptr, Image::Written, true},
    {"FontDirectoryGoodBeside", Font::Directory, Fallback::BesideProgram, false, false, false, 0,
     "", 1, nullptr, "", nullptr, Image::Written, true},
    {"FontFifoGoodBeside", Font::Fifo, Fallback::BesideProgram, false, false, false, 0, "", 1,
     nullptr, "", nullptr, Image::Written, true},
    {"FontDirectoryGoodInShare", Font::Directory, Fallback::Share, false, false, false, 0, "", 1,
     nullptr, "", nullptr, Image::Written, true},
    // Only the first 8192 bytes are glyphs; the rest is never read.
    {"FontLong", Font::Long, Fallback::None, false, false, false, 0, "", 1, nullptr, "", nullptr,
     Image::Written, true},
    {"FolderReadOnly", Font::Good, Fallback::None, true, false, false, 1, "", 1, nullptr,
     kReportError, "Permission denied", Image::Unchanged, false},
    // SIGXFSZ is left at its default action: the program keeps itself alive.
    {"WriteStopsPartWay", Font::Good, Fallback::None, false, false, true, 1, "", 1, nullptr, "",
     "File too large", Image::Unchanged, false},
    {"ReportReadOnly", Font::Good, Fallback::None, false, true, false, 0, "", 1, nullptr,
     kReportError, nullptr, Image::Written, true},
};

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

// Standard error: a line per place the font was looked for (when none served),
// the report's message (if any), then one line with the picture's reason (if
// any). The program runs from bin/ in folder.
bool is_error_text(const std::string& err, const Case& c, const fs::path& folder) {
    std::string first = c.reportError;
    if (c.fontFault != nullptr) {
        const std::string bin = fs::canonical(folder / "bin").string();
        first = std::string("kovQelplot: ./kovMSDOS.fon ") + c.fontFault + "\n" +
                "kovQelplot: " + bin + "/kovMSDOS.fon " + kMissing + "\n" + "kovQelplot: " + bin +
                "/../share/kovtools/kovMSDOS.fon " + kMissing + "\n" + first;
    }
    if (err.compare(0, first.size(), first) != 0) return false;
    const std::string rest = err.substr(first.size());
    if (c.pictureError == nullptr) return rest.empty();
    const std::string lead = "kovQelplot: Cannot write the picture: ";
    return rest.compare(0, lead.size(), lead) == 0 && rest.back() == '\n' &&
           std::count(rest.begin(), rest.end(), '\n') == 1 &&
           rest.find(c.pictureError) != std::string::npos;
}

struct Limits {
    bool dropPrivileges = false;  // run as the unprivileged user (permissions bind root too)
    rlim_t fileSize = RLIM_INFINITY;
    rlim_t addressSpace = RLIM_INFINITY;
};

struct Result {
    int status = -1;  // exit status, or -1 when ended by a signal or not run
    int signal = 0;   // the signal that ended it
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Starts the program copy folder/bin/surfplot in folder, its output going to
// files beside folder named after the run.
pid_t start_surfplot(const fs::path& folder, const Limits& limits) {
    const std::string base = (folder.parent_path() / folder.filename()).string();
    const int out = open((base + ".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((base + ".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        if (chdir(folder.c_str()) != 0) _exit(125);
        // The program meets signals and limits as a shell would hand them over.
        for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) signal(signo, SIG_DFL);
        const struct rlimit noCore { 0, 0 };
        setrlimit(RLIMIT_CORE, &noCore);
        const struct rlimit fileSize { limits.fileSize, limits.fileSize };
        if (limits.fileSize != RLIM_INFINITY) setrlimit(RLIMIT_FSIZE, &fileSize);
        const struct rlimit addressSpace { limits.addressSpace, limits.addressSpace };
        if (limits.addressSpace != RLIM_INFINITY) setrlimit(RLIMIT_AS, &addressSpace);
        if (limits.dropPrivileges &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(126);
        }
        execl("bin/surfplot", "surfplot", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out);
    close(err);
    return pid;
}

// Waits for the run to end, at most kRunLimit; a run that takes longer is
// ended and counts as hung.
Result finish_surfplot(const fs::path& folder, pid_t pid) {
    Result result;
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    int status = 0;
    while (pid > 0) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 || std::chrono::steady_clock::now() > deadline) {
            result.timedOut = done >= 0;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    const std::string base = (folder.parent_path() / folder.filename()).string();
    result.out = read_file(base + ".stdout");
    result.err = read_file(base + ".stderr");
    return result;
}

// True while the process has not ended (it is left to be waited for).
bool still_running(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

Result run_surfplot(const fs::path& folder, const Limits& limits) {
    return finish_surfplot(folder, start_surfplot(folder, limits));
}

// A fresh folder named for the run with the program in bin/; the good font
// nowhere.
fs::path fresh_folder(const std::string& name) {
    const fs::path folder = fs::current_path() / name;
    if (fs::exists(folder)) fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder);
    fs::create_directories(folder / "bin");
    fs::copy_file(KOV_SURFPLOT, folder / "bin" / "surfplot");
    return folder;
}

// A fresh folder with the program and the case's fonts, previous picture and
// report file.
fs::path prepare(const Case& c) {
    const fs::path folder = fresh_folder(c.name);
    const std::string font = read_file(KOV_FONT_FILE);
    switch (c.font) {
        case Font::Good: write_file(folder / kFont, font); break;
        case Font::Missing: break;
        case Font::Empty: write_file(folder / kFont, ""); break;
        case Font::Short: write_file(folder / kFont, font.substr(0, 1000)); break;
        case Font::Long: write_file(folder / kFont, font + std::string(8192, '\1')); break;
        case Font::Directory: fs::create_directory(folder / kFont); break;
        case Font::Fifo: mkfifo((folder / kFont).c_str(), 0644); break;
    }
    if (c.fallback == Fallback::BesideProgram) write_file(folder / "bin" / kFont, font);
    if (c.fallback == Fallback::Share) {
        fs::create_directories(folder / "share" / "kovtools");
        write_file(folder / "share" / "kovtools" / kFont, font);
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

// "" when the file holds the previous picture, otherwise what it holds (its
// size and first bytes: a picture in full would flood the log).
std::string previous_fault(const fs::path& path) {
    const std::string image = read_file(path);
    if (image == kPrevious) return "";
    return std::to_string(image.size()) + " bytes: '" + image.substr(0, 40) + "'";
}

// The banner, the message and the statistics box: "" when out is what the
// case prints, otherwise what differs.
std::string output_fault(const std::string& out, const std::string& message, int frames) {
    const std::string banner = read_file(KOV_BANNER);
    if (out.compare(0, banner.size(), banner) != 0) return "no banner in:\n" + out;
    const std::string rest = out.substr(banner.size());
    if (rest.compare(0, message.size(), message) != 0) return "no '" + message + "' in:\n" + rest;
    return test_support::statistics_box_fault(rest.substr(message.size()), frames);
}

// The picture holds the title: its first cell is opaque white from (40, 40);
// the glyph '3' has ink from its second font column, so (44, 40) is black
// when the glyph was loaded and white when it was not.
void expect_caption(const std::string& image, bool ink) {
    EXPECT_EQ(pixel_of(image, 40, 40), std::string(3, '\xff'));
    EXPECT_EQ(pixel_of(image, 44, 40), std::string(3, ink ? '\0' : '\xff'));
}

}  // namespace

TEST(SurfplotFaults, EachEndsWithItsMessageAndStatusAndNoPartialPicture) {
    ASSERT_EQ(read_file(KOV_BANNER).size(), 1679u);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = prepare(c);
        const std::set<std::string> before = names_in(folder);
        Limits limits;
        limits.dropPrivileges = geteuid() == 0 && (c.folderReadOnly || c.reportReadOnly);
        if (c.sizeLimit) limits.fileSize = kFileSizeLimit;
        const Result r = run_surfplot(folder, limits);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);

        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(output_fault(r.out, c.message, c.frames), "");
        EXPECT_TRUE(is_error_text(r.err, c, folder)) << r.err;

        // Nothing but the picture and the report may appear, and no temporary file stays.
        std::set<std::string> expected = before;
        if (!c.folderReadOnly) expected.insert(kReport);
        if (c.image == Image::Written) expected.insert(kImage);
        EXPECT_EQ(names_in(folder), expected);

        if (c.image == Image::Unchanged) {
            EXPECT_EQ(previous_fault(folder / kImage), "");
        } else {
            const std::string image = read_file(folder / kImage);
            EXPECT_EQ(image.size(), kImageBytes);
            if (image.size() == kImageBytes) expect_caption(image, c.captionInk);
        }
        if (c.reportReadOnly) {
            EXPECT_EQ(read_file(folder / kReport), "earlier report\n");
        }
        fs::remove(folder / kImage);  // 86 MB each; the rest stays for a look
    }
}

// The file of the picture being written, as the running program holds it: a
// descriptor on a file in folder with no name (O_TMPFILE) or a hidden one, and
// how many bytes were written to it; 0 while there is none. The statistics
// file is written the same way just before the picture; it never holds
// kPictureMark bytes in these tests, which the picture's first block passes.
std::uintmax_t picture_bytes_written(pid_t pid, const fs::path& folder) {
    const std::string fdFolder = "/proc/" + std::to_string(pid) + "/fd";
    const std::string inFolder = folder.string() + "/";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fdFolder, error)) {
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (error) continue;
        const std::string t = target.string();
        if (t.compare(0, inFolder.size(), inFolder) != 0) continue;
        if (t.find("(deleted)") == std::string::npos && t.find(".kovBMP-") == std::string::npos) {
            continue;
        }
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" +
                           entry.path().filename().string());
        std::string key;
        std::uintmax_t position = 0;
        if (info >> key >> position && key == "pos:") return position;
    }
    return 0;
}

// Stops the running program with SIGSTOP once its picture's file holds the
// header, and while it is stopped sends signo if the file is still short of
// the whole picture; then lets it go on. True when signo was sent: it then
// arrives in the middle of the write however fast the write runs.
bool signal_during_write(pid_t pid, const fs::path& folder, int signo) {
    while (still_running(pid)) {
        if (picture_bytes_written(pid, folder) < kPictureMark) continue;
        kill(pid, SIGSTOP);
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WEXITED | WNOWAIT);
        if (info.si_code != CLD_STOPPED) return false;
        const std::uintmax_t written = picture_bytes_written(pid, folder);
        const bool midway = written >= kPictureMark && written < kImageBytes;
        if (midway) kill(pid, signo);
        kill(pid, SIGCONT);
        return midway;
    }
    return false;
}

// A signal that arrives while the picture is written ends the program as it
// would have (killed by that signal), after what was printed went out; the
// folder keeps the previous picture and nothing else of the run.
TEST(SurfplotFaults, SignalDuringTheWriteLeavesThePreviousPictureAlone) {
    for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGKILL}) {
        SCOPED_TRACE(strsignal(signo));
        const fs::path folder = fresh_folder(std::string("Signal") + std::to_string(signo));
        write_file(folder / kFont, read_file(KOV_FONT_FILE));
        write_file(folder / kReport, "");
        const std::set<std::string> expected{"bin", kFont, kImage, kReport};
        bool sent = false;
        Result r;
        for (int attempt = 0; attempt < 5 && !sent; ++attempt) {
            write_file(folder / kImage, kPrevious);
            const pid_t pid = start_surfplot(folder, Limits{});
            sent = signal_during_write(pid, folder, signo);
            r = finish_surfplot(folder, pid);
        }
        ASSERT_TRUE(sent) << "the picture's write was never caught under way";
        EXPECT_EQ(r.signal, signo);
        EXPECT_EQ(output_fault(r.out, "", 1), "");
        EXPECT_EQ(names_in(folder), expected);
        EXPECT_EQ(previous_fault(folder / kImage), "");
    }
}

// Replacing a picture keeps what the user made of it: its permission bits, and
// a symbolic link named like it, whose target is what gets replaced. A loop of
// links ends the run with the reason and status 1.
TEST(SurfplotFaults, ReplacedPictureKeepsItsModeAndItsLinks) {
    const fs::path folder = fresh_folder("KeepModeAndLink");
    write_file(folder / kFont, read_file(KOV_FONT_FILE));
    write_file(folder / kImage, kPrevious);
    fs::permissions(folder / kImage, fs::perms::owner_read | fs::perms::owner_write);
    Result r = run_surfplot(folder, Limits{});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::file_size(folder / kImage), kImageBytes);
    EXPECT_EQ(fs::status(folder / kImage).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    fs::remove(folder / kImage);
    fs::create_directory(folder / "pictures");
    write_file(folder / "pictures" / "kept.bmp", kPrevious);
    fs::create_symlink("pictures/kept.bmp", folder / kImage);
    r = run_surfplot(folder, Limits{});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(folder / kImage));
    EXPECT_EQ(fs::read_symlink(folder / kImage), "pictures/kept.bmp");
    EXPECT_EQ(fs::file_size(folder / "pictures" / "kept.bmp"), kImageBytes);
    EXPECT_EQ(names_in(folder / "pictures"), std::set<std::string>{"kept.bmp"});
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"bin", kFont, kImage, kReport, "pictures"}));
    expect_caption(read_file(folder / "pictures" / "kept.bmp"), true);
    fs::remove(folder / "pictures" / "kept.bmp");

    // A chain of links that comes back on itself names no file to replace.
    fs::remove(folder / kImage);
    fs::create_symlink("loop.bmp", folder / kImage);
    fs::create_symlink(kImage, folder / "loop.bmp");
    r = run_surfplot(folder, Limits{});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("kovQelplot: Cannot write the picture: cannot create '") + kImage +
                         "': Too many levels of symbolic links\n");
    EXPECT_EQ(fs::read_symlink(folder / kImage), "loop.bmp");
    EXPECT_EQ(fs::read_symlink(folder / "loop.bmp"), kImage);
    EXPECT_EQ(names_in(folder),
              (std::set<std::string>{"bin", kFont, kImage, kReport, "loop.bmp", "pictures"}));
}

// Under an address-space limit the run either writes the whole picture or
// ends (out of memory: the message and status 255) with the previous picture
// and no file of its own. The limits tried are found around the smallest one
// that lets the run finish, and include some where the picture's buffer fits
// but the write's own needs do not.
TEST(SurfplotFaults, AddressSpaceLimitNeverLeavesAFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit lets through";
#else
    const fs::path folder = fresh_folder("AddressSpaceLimit");
    write_file(folder / kFont, read_file(KOV_FONT_FILE));
    write_file(folder / kReport, "");  // a run that ends before its statistics files none
    const std::set<std::string> expected{"bin", kFont, kImage, kReport};
    bool reachedTheWrite = false;  // some run rendered the picture and then ran out of memory
    // One run under the limit (bytes), checked; true when it wrote the picture.
    const auto run = [&](rlim_t limit) {
        SCOPED_TRACE(testing::Message() << "address-space limit " << limit);
        write_file(folder / kImage, kPrevious);
        Limits limits;
        limits.addressSpace = limit;
        const Result r = run_surfplot(folder, limits);
        EXPECT_EQ(r.signal, 0);
        EXPECT_TRUE(r.status == 0 || r.status == 255) << r.status;
        EXPECT_EQ(names_in(folder), expected);
        if (r.status == 0) {
            EXPECT_EQ(fs::file_size(folder / kImage), kImageBytes);
        } else {
            EXPECT_EQ(previous_fault(folder / kImage), "");
            EXPECT_NE(r.out.find("out of memory (kovMemory_Calloc "), std::string::npos) << r.out;
            if (r.out.find("frames/s") != std::string::npos) reachedTheWrite = true;
        }
        return r.status == 0;
    };
    constexpr rlim_t kStep = rlim_t{1} << 16;  // bytes
    rlim_t fails = rlim_t{1} << 26;            // the picture's 86 MB cannot fit
    rlim_t passes = rlim_t{1} << 30;
    ASSERT_FALSE(run(fails));
    ASSERT_TRUE(run(passes));
    while (passes - fails > kStep) {
        const rlim_t middle = (fails + passes) / 2 / kStep * kStep;
        if (run(middle)) {
            passes = middle;
        } else {
            fails = middle;
        }
    }
    for (rlim_t below : {1, 2, 4, 8, 12, 16, 32, 64}) run(passes - below * kStep);
    EXPECT_TRUE(reachedTheWrite) << "no limit tried stopped the run between drawing and writing";
    fs::remove(folder / kImage);
#endif
}
