#include "fileio/replace_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/testing.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = ".kovBMP-";
constexpr const char* kEarlier = "the earlier file";
constexpr uid_t kNobody = 65534;  // the unprivileged user and group

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// How many names in folder start with the hidden prefix.
int hidden_names(const fs::path& folder) {
    const std::vector<std::string> names = names_in(folder);
    return static_cast<int>(std::count_if(
        names.begin(), names.end(), [](const std::string& n) { return n.rfind(kPrefix, 0) == 0; }));
}

// The two ways a replacement can hold its new file: unnamed where the system
// offers it (O_TMPFILE), and the named hidden file every system has.
enum class Way { kAsChosen, kNamed };
constexpr Way kWays[] = {Way::kAsChosen, Way::kNamed};

const char* name_of(Way way) { return way == Way::kNamed ? "named" : "as chosen"; }

// Each case in a fresh folder holding "picture.bmp" with the earlier content;
// the replacement's ways and hook are back at their start values afterwards.
class ReplaceFileTest : public testing::Test {
   protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::absolute(fs::path("replace") /
                               (std::string(info->test_suite_name()) + "." + info->name()));
        fresh();
    }
    void TearDown() override {
        kovReplace_Abandon();
        fileio_testing::force_named_replacement(0);
        fileio_testing::set_replacement_hook(nullptr);
    }
    // Empties the folder and puts the earlier picture back.
    void fresh() {
        if (fs::exists(folder_)) fs::permissions(folder_, fs::perms::owner_all);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        write_file(picture(), kEarlier);
    }
    fs::path picture() const { return folder_ / "picture.bmp"; }
    // The folder holds the earlier picture alone.
    void expect_untouched() const {
        EXPECT_EQ(names_in(folder_), std::vector<std::string>{"picture.bmp"});
        EXPECT_EQ(read_file(picture()), kEarlier);
    }

    fs::path folder_;
};

TEST_F(ReplaceFileTest, CommitPutsTheNewContentInPlaceAndNothingElse) {
    for (Way way : kWays) {
        for (int options : {0, kovReplace_Synced}) {
            SCOPED_TRACE(testing::Message() << name_of(way) << ", options " << options);
            fresh();
            fileio_testing::force_named_replacement(way == Way::kNamed);
            ASSERT_EQ(kovReplace_Open(picture().c_str(), kPrefix, options), 0)
                << kovReplace_FailureReason();
            ASSERT_EQ(kovReplace_Write("new ", 4), 0);
            // Meanwhile the target is as it was; a named new file shows under its
            // hidden name.
            EXPECT_EQ(read_file(picture()), kEarlier);
            if (way == Way::kNamed) {
                EXPECT_EQ(hidden_names(folder_), 1);
            }
            ASSERT_EQ(kovReplace_Write("content", 7), 0);
            ASSERT_EQ(kovReplace_Commit(), 0) << kovReplace_FailureReason();
            EXPECT_EQ(names_in(folder_), std::vector<std::string>{"picture.bmp"});
            EXPECT_EQ(read_file(picture()), "new content");
        }
    }
}

// Where the system offers unnamed files (Linux on ext4, tmpfs, xfs, btrfs),
// the replacement uses one: no name appears in the folder while writing.
TEST_F(ReplaceFileTest, UnnamedWhereTheSystemOffersIt) {
    const int probe = open(folder_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system has no O_TMPFILE: " << std::strerror(errno);
    close(probe);
    ASSERT_EQ(kovReplace_Open(picture().c_str(), kPrefix), 0) << kovReplace_FailureReason();
    ASSERT_EQ(kovReplace_Write("x", 1), 0);
    EXPECT_EQ(names_in(folder_), std::vector<std::string>{"picture.bmp"});
    kovReplace_Abandon();
    expect_untouched();
}

// Signals and their actions are the caller's again once the replacement ends:
// the handler and the ignored SIGXFSZ last only while a file is open.
TEST_F(ReplaceFileTest, SignalActionsComeBackAfterCommitAndAbandon) {
    const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};
    for (Way way : kWays) {
        for (bool commit : {true, false}) {
            SCOPED_TRACE(testing::Message() << name_of(way) << (commit ? " commit" : " abandon"));
            fileio_testing::force_named_replacement(way == Way::kNamed);
            struct sigaction before[5];
            for (int i = 0; i < 5; ++i) sigaction(kSignals[i], nullptr, &before[i]);
            ASSERT_EQ(kovReplace_Open(picture().c_str(), kPrefix), 0);
            struct sigaction during;
            sigaction(SIGXFSZ, nullptr, &during);
            EXPECT_EQ(during.sa_handler, SIG_IGN);
            if (commit) {
                EXPECT_EQ(kovReplace_Commit(), 0);
            } else {
                kovReplace_Abandon();
            }
            for (int i = 0; i < 5; ++i) {
                struct sigaction after;
                sigaction(kSignals[i], nullptr, &after);
                EXPECT_EQ(after.sa_handler, before[i].sa_handler) << strsignal(kSignals[i]);
            }
            sigset_t blocked;
            sigprocmask(SIG_BLOCK, nullptr, &blocked);
            EXPECT_EQ(sigismember(&blocked, SIGTERM), 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Every failure leaves the folder as it was: the earlier file, nothing else.

// The test hook between naming and renaming: a directory takes the target's
// name, so the rename fails.
void take_target_name(const char* target) {
    fs::remove(target);
    fs::create_directories(fs::path(target) / "inside");
}

enum class Fault {
    kMissingFolder,   // the target's folder does not exist
    kNameTooLong,     // the target's name is longer than a name may be
    kLinkLoop,        // the target is a link in a loop
    kSizeLimit,       // a write goes past the file-size limit (SIGXFSZ at its default)
    kReadOnlyFolder,  // the folder cannot be written (as the unprivileged user)
    kRenameFails,     // the target's name is taken by a directory before the rename
    kAbandoned,       // the caller gives up after some writes
};

struct FaultCase {
    const char* name;
    Fault fault;
    const char* reason;  // in kovReplace_FailureReason(); nullptr: no reason is set
};

const FaultCase kFaults[] = {
    {"MissingFolder", Fault::kMissingFolder, "No such file or directory"},
    {"NameTooLong", Fault::kNameTooLong, "File name too long"},
    {"LinkLoop", Fault::kLinkLoop, "Too many levels of symbolic links"},
    {"SizeLimit", Fault::kSizeLimit, "File too large"},
    {"ReadOnlyFolder", Fault::kReadOnlyFolder, "Permission denied"},
    {"RenameFails", Fault::kRenameFails, "cannot replace"},  // "Is a directory"
    {"Abandoned", Fault::kAbandoned, nullptr},
};

// Runs the case's replacement in this process (or a child); 0 when every call
// answered as the case says.
int replace_with_fault(const FaultCase& c, const fs::path& folder) {
    std::string target = (folder / "picture.bmp").string();
    if (c.fault == Fault::kMissingFolder) target = (folder / "missing" / "picture.bmp").string();
    if (c.fault == Fault::kNameTooLong) target = (folder / std::string(300, 'p')).string();
    if (c.fault == Fault::kLinkLoop) target = (folder / "loop-a").string();
    if (c.fault == Fault::kSizeLimit) {
        signal(SIGXFSZ, SIG_DFL);
        const struct rlimit limit { 1000, 1000 };  // bytes
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    }
    if (c.fault == Fault::kReadOnlyFolder) {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return 11;
    }
    if (c.fault == Fault::kRenameFails) fileio_testing::set_replacement_hook(take_target_name);
    if (kovReplace_Open(target.c_str(), kPrefix) != 0) {
        const bool atOpen = c.fault == Fault::kMissingFolder || c.fault == Fault::kNameTooLong ||
                            c.fault == Fault::kLinkLoop || c.fault == Fault::kReadOnlyFolder;
        return atOpen && std::strstr(kovReplace_FailureReason(), c.reason) != nullptr ? 0 : 1;
    }
    const std::string block(4096, 'x');
    int failedWrites = 0;
    for (int i = 0; i < 4; ++i) failedWrites += kovReplace_Write(block.data(), block.size()) != 0;
    if (c.fault == Fault::kAbandoned) {
        kovReplace_Abandon();
        return failedWrites == 0 ? 0 : 2;
    }
    if (c.fault == Fault::kSizeLimit && failedWrites == 0) return 3;
    if (kovReplace_Commit() != -1) return 4;
    return std::strstr(kovReplace_FailureReason(), c.reason) != nullptr ? 0 : 5;
}

TEST_F(ReplaceFileTest, EveryFailureLeavesTheFolderAsItWas) {
    for (const FaultCase& c : kFaults) {
        for (Way way : kWays) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << name_of(way));
            fresh();
            if (c.fault == Fault::kLinkLoop) {
                fs::create_symlink("loop-b", folder_ / "loop-a");
                fs::create_symlink("loop-a", folder_ / "loop-b");
            }
            if (c.fault == Fault::kReadOnlyFolder) {
                if (geteuid() != 0) continue;  // acting as another user needs root
                fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
            }
            fileio_testing::force_named_replacement(way == Way::kNamed);
            if (c.fault == Fault::kSizeLimit || c.fault == Fault::kReadOnlyFolder) {
                // Limits and the user stay with a child; SIGXFSZ may not end it.
                EXPECT_EXIT(_exit(replace_with_fault(c, folder_)), testing::ExitedWithCode(0), "");
            } else {
                EXPECT_EQ(replace_with_fault(c, folder_), 0) << kovReplace_FailureReason();
            }
            std::vector<std::string> expected{"picture.bmp"};
            if (c.fault == Fault::kLinkLoop) expected = {"loop-a", "loop-b", "picture.bmp"};
            if (c.fault == Fault::kRenameFails) {
                // The hook's directory stands where the picture was.
                EXPECT_TRUE(fs::is_directory(picture()));
                EXPECT_EQ(names_in(folder_), expected);
                continue;
            }
            EXPECT_EQ(names_in(folder_), expected);
            EXPECT_EQ(read_file(picture()), kEarlier);
        }
    }
}

// ---------------------------------------------------------------------------
// Signals that stop the program while the new file is written.

// A child that opens a replacement, writes part of it and is then stopped by
// signo: it must die of that signal (nothing else ends it first).
void stopped_while_writing(const fs::path& target, Way way, int signo) {
    const struct rlimit noCore { 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);
    signal(signo, SIG_DFL);
    fileio_testing::force_named_replacement(way == Way::kNamed);
    if (kovReplace_Open(target.c_str(), kPrefix) != 0) _exit(1);
    const std::string block(100000, 'x');
    if (kovReplace_Write(block.data(), block.size()) != 0) _exit(2);
    if (way == Way::kNamed && hidden_names(target.parent_path()) != 1) _exit(3);
    raise(signo);
    _exit(4);  // the signal did not end the child
}

TEST_F(ReplaceFileTest, StopSignalDuringTheWriteRemovesTheNewFile) {
    for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        for (Way way : kWays) {
            SCOPED_TRACE(testing::Message() << strsignal(signo) << ", " << name_of(way));
            fresh();
            EXPECT_EXIT(stopped_while_writing(picture(), way, signo),
                        testing::KilledBySignal(signo), "");
            expect_untouched();
        }
    }
}

// A signal the program ignores (as under nohup) stays ignored: the
// replacement goes on and completes.
TEST_F(ReplaceFileTest, IgnoredSignalStaysIgnored) {
    const auto child = [](const fs::path& target) {
        signal(SIGHUP, SIG_IGN);
        fileio_testing::force_named_replacement(1);
        if (kovReplace_Open(target.c_str(), kPrefix) != 0) _exit(1);
        raise(SIGHUP);
        if (kovReplace_Write("new", 3) != 0 || kovReplace_Commit() != 0) _exit(2);
        _exit(0);
    };
    EXPECT_EXIT(child(picture()), testing::ExitedWithCode(0), "");
    EXPECT_EQ(names_in(folder_), std::vector<std::string>{"picture.bmp"});
    EXPECT_EQ(read_file(picture()), "new");
}

// The test hook between naming and renaming: a stop signal arrives there.
void signal_before_rename(const char*) { raise(SIGTERM); }

// A signal that arrives once the new file is complete and named but not yet
// renamed waits for the rename: the program then ends with the new file in
// place and no second name left.
TEST_F(ReplaceFileTest, StopSignalBetweenNamingAndRenamingLeavesNoSecondName) {
    const auto child = [](const fs::path& target, Way way) {
        signal(SIGTERM, SIG_DFL);
        fileio_testing::force_named_replacement(way == Way::kNamed);
        fileio_testing::set_replacement_hook(signal_before_rename);
        if (kovReplace_Open(target.c_str(), kPrefix) != 0) _exit(1);
        if (kovReplace_Write("new", 3) != 0) _exit(2);
        kovReplace_Commit();
        _exit(3);  // the signal did not end the child
    };
    for (Way way : kWays) {
        SCOPED_TRACE(name_of(way));
        fresh();
        EXPECT_EXIT(child(picture(), way), testing::KilledBySignal(SIGTERM), "");
        EXPECT_EQ(names_in(folder_), std::vector<std::string>{"picture.bmp"});
        EXPECT_EQ(read_file(picture()), "new");
    }
}

// ---------------------------------------------------------------------------
// Links and descriptors.

struct ShareCase {
    const char* what;
    uid_t folderOwner;  // of the sticky, world-writable folder
    uid_t linkOwner;
    bool followed;  // the file the link names gets the new content
};

// The kernel's protected_symlinks rule, kept by the writer itself: in a
// sticky, world-writable folder a link is followed only when the caller or
// the folder's owner owns it. Refused, the file it names is untouched.
TEST_F(ReplaceFileTest, LinkInAStickyFolderIsFollowedOnlyAsTheKernelWould) {
    if (geteuid() != 0) GTEST_SKIP() << "owners other than the caller's need root";
    const ShareCase kCases[] = {
        {"another user's link in root's folder", 0, kNobody, false},
        {"the caller's own link", 0, 0, true},
        {"the folder owner's link", kNobody, kNobody, true},
    };
    for (const ShareCase& c : kCases) {
        SCOPED_TRACE(c.what);
        fresh();
        const fs::path shared = folder_ / "shared";
        fs::create_directory(shared);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        const fs::path link = shared / "report.md";
        fs::create_symlink("../picture.bmp", link);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        const int opened = kovReplace_Open(link.c_str(), kPrefix);
        if (!c.followed) {
            EXPECT_EQ(opened, -1);
            EXPECT_NE(std::strstr(kovReplace_FailureReason(), "Permission denied"), nullptr)
                << kovReplace_FailureReason();
            EXPECT_EQ(read_file(picture()), kEarlier);
            continue;
        }
        ASSERT_EQ(opened, 0) << kovReplace_FailureReason();
        ASSERT_EQ(kovReplace_Write("new", 3), 0);
        ASSERT_EQ(kovReplace_Commit(), 0) << kovReplace_FailureReason();
        EXPECT_EQ(read_file(picture()), "new");
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

// A path naming one of the program's own descriptors is written through it,
// at its position: the file keeps what was written there before and stays
// the same file.
TEST_F(ReplaceFileTest, OwnDescriptorIsWrittenThroughNotReplaced) {
    for (const char* folder : {"/proc/self/fd/", "/dev/fd/"}) {
        SCOPED_TRACE(folder);
        fresh();
        const int fd = open(picture().c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        struct stat before {};
        ASSERT_EQ(fstat(fd, &before), 0);
        const std::string path = folder + std::to_string(fd);
        ASSERT_EQ(kovReplace_Open(path.c_str(), kPrefix), 0) << kovReplace_FailureReason();
        ASSERT_EQ(kovReplace_Write(" and more", 9), 0);
        ASSERT_EQ(kovReplace_Commit(), 0) << kovReplace_FailureReason();
        EXPECT_EQ(fcntl(fd, F_GETFD), 0) << "the caller's descriptor stays open";
        close(fd);
        EXPECT_EQ(read_file(picture()), std::string(kEarlier) + " and more");
        struct stat after {};
        ASSERT_EQ(stat(picture().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(names_in(folder_), std::vector<std::string>{"picture.bmp"});
    }
}

// ---------------------------------------------------------------------------
// Extending a file.

// Extend starts the new file with the old one's bytes and keeps its mode;
// a failed write leaves the old content.
TEST_F(ReplaceFileTest, ExtendAddsToTheOldContentWholeOrNotAtAll) {
    ASSERT_EQ(chmod(picture().c_str(), 0640), 0);
    ASSERT_EQ(kovReplace_Open(picture().c_str(), kPrefix, kovReplace_Extend), 0);
    ASSERT_EQ(kovReplace_Write(", extended", 10), 0);
    ASSERT_EQ(kovReplace_Commit(), 0) << kovReplace_FailureReason();
    EXPECT_EQ(read_file(picture()), std::string(kEarlier) + ", extended");
    struct stat info {};
    ASSERT_EQ(stat(picture().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    ASSERT_EQ(kovReplace_Open(picture().c_str(), kPrefix, kovReplace_Extend), 0);
    ASSERT_EQ(kovReplace_Write(" twice", 6), 0);
    kovReplace_Abandon();
    EXPECT_EQ(read_file(picture()), std::string(kEarlier) + ", extended");
    EXPECT_EQ(names_in(folder_), std::vector<std::string>{"picture.bmp"});
}

// Programs that extend the same file at once take turns: every line of
// every one of them is there.
TEST_F(ReplaceFileTest, ConcurrentExtendersLoseNoAddition) {
    constexpr int kChildren = 6;
    constexpr int kLinesEach = 40;
    write_file(picture(), "");
    std::fflush(nullptr);
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string line = "child " + std::to_string(c) + "\n";
            for (int i = 0; i < kLinesEach; ++i) {
                if (kovReplace_Open(picture().c_str(), kPrefix, kovReplace_Extend) != 0 ||
                    kovReplace_Write(line.data(), line.size()) != 0 || kovReplace_Commit() != 0) {
                    _exit(1);
                }
            }
            _exit(0);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string text = read_file(picture());
    for (int c = 0; c < kChildren; ++c) {
        const std::string line = "child " + std::to_string(c) + "\n";
        int count = 0;
        for (std::size_t at = text.find(line); at != std::string::npos;
             at = text.find(line, at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, kLinesEach) << "child " << c;
    }
    EXPECT_EQ(names_in(folder_), std::vector<std::string>{"picture.bmp"});
}

}  // namespace
