#include "fileio/replace_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "fileio/testing.h"

namespace {

// The signals whose default action ends the program and that a user sends to
// stop it: the handler removes a named new file before the program ends.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

constexpr int kMaxLinks = 40;    // links in a chain before it counts as a loop: the kernel's limit
constexpr int kNameTries = 100;  // random names tried before giving up on EEXIST
constexpr int kRandomCharacters = 6;  // after the prefix
constexpr std::size_t kReasonBytes = PATH_MAX + 256;
constexpr std::size_t kMaxWrite = std::size_t{1} << 30;  // bytes per write call
constexpr std::size_t kCopyBytes = 65536;  // the old file's bytes per read, on the stack

enum class Kind {
    kUnnamed,  // O_TMPFILE: no name until it is complete
    kNamed,    // a hidden name in the target's folder from the start
    kInPlace,  // the existing target itself (a device), or a descriptor of the program's
};

struct ReplaceState {
    int open = 0;
    Kind kind = Kind::kUnnamed;
    int fd = -1;        // the new file, or the target written in place
    int folderFd = -1;  // the target's folder, O_PATH
    int writeFailed = 0;
    int options = 0;                    // kovReplace_Synced, kovReplace_Extend
    int lockFd = -1;                    // the old file, locked while it is extended
    std::string path;                   // the target as resolved, for the reasons
    char target[NAME_MAX + 1] = {};     // the target's name in its folder
    char temporary[NAME_MAX + 1] = {};  // the new file's name in the folder, once it has one
    // Set while `temporary` names a file of ours: the signal handler removes
    // it. Changed only while the stop signals are held back.
    volatile sig_atomic_t temporaryNamed = 0;
    int handled[kStopSignalCount] = {};  // remove_and_reraise is installed for that signal
    struct sigaction savedStop[kStopSignalCount] = {};
    struct sigaction savedFileSize = {};
    char prefix[NAME_MAX + 1 - kRandomCharacters] = {};  // of the hidden names
    char reason[kReasonBytes] = {};                      // why the last failed call failed
    char cause[128] = {};                                // the system's words for it
    int forceNamed = 0;                                  // test hook
    void (*hook)(const char*) = nullptr;                 // test hook
};
ReplaceState replace;  // the one replacement, reached by the signal handler too

// Async-signal-safe: removes the named new file, then lets the signal take
// its default action, which ends the program as it would have without us.
void remove_and_reraise(int signo) {
    if (replace.temporaryNamed) unlinkat(replace.folderFd, replace.temporary, 0);
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signo, &fallback, nullptr);
    raise(signo);  // pending until the handler returns: the signal is blocked in it
}

sigset_t stop_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int signo : kStopSignals) sigaddset(&set, signo);
    return set;
}

// Holds the stop signals back while a name is made or removed, so that the
// handler sees `temporaryNamed` and the folder agree.
void hold_signals(sigset_t* previous) {
    const sigset_t set = stop_signal_set();
    sigprocmask(SIG_BLOCK, &set, previous);
}

void release_signals(const sigset_t* previous) { sigprocmask(SIG_SETMASK, previous, nullptr); }

// The handler goes only where the signal would end the program: a signal the
// program ignores (nohup) or handles itself is left alone. SIGXFSZ is ignored
// so that a write past the file-size limit fails with EFBIG.
void install_handlers(bool stopSignals) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &replace.savedFileSize);
    if (!stopSignals) return;
    struct sigaction handler = {};
    handler.sa_handler = remove_and_reraise;
    handler.sa_mask = stop_signal_set();
    handler.sa_flags = SA_RESTART;
    for (int i = 0; i < kStopSignalCount; ++i) {
        struct sigaction current;
        replace.handled[i] = 0;
        if (sigaction(kStopSignals[i], nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        if (sigaction(kStopSignals[i], &handler, &replace.savedStop[i]) == 0) {
            replace.handled[i] = 1;
        }
    }
}

void restore_handlers() {
    for (int i = 0; i < kStopSignalCount; ++i) {
        if (replace.handled[i]) sigaction(kStopSignals[i], &replace.savedStop[i], nullptr);
        replace.handled[i] = 0;
    }
    sigaction(SIGXFSZ, &replace.savedFileSize, nullptr);
}

int fail(const char* what, int error) {
    std::snprintf(replace.cause, sizeof replace.cause, "%s", std::strerror(error));
    std::snprintf(replace.reason, sizeof replace.reason, "%s '%s': %s", what, replace.path.c_str(),
                  replace.cause);
    return -1;
}

// The folder part of path: "." for a bare name, "/" for a name in the root.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The kernel's protected_symlinks rule: in a sticky, world-writable folder a
// link is followed only when the caller or the folder's owner owns it.
bool may_follow(const std::string& folder, const struct stat& link) {
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) return true;
    const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == info.st_uid || link.st_uid == geteuid();
}

// The descriptor a link names when it is one of this process's own
// (/proc/<our pid>/fd/N, reached as /proc/self/fd/N, /dev/fd/N or
// /dev/stdout): its text is no path to follow ("pipe:[1234]", or a file the
// program's output goes to), and what is written there belongs at that
// descriptor's position. -1 for any other link.
int own_descriptor(const std::string& folder, const std::string& path) {
    char* real = realpath(folder.c_str(), nullptr);
    if (real == nullptr) return -1;
    const std::string ours = "/proc/" + std::to_string(getpid()) + "/fd";
    const bool own = ours == real;
    std::free(real);
    if (!own) return -1;
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != name.npos) {
        return -1;
    }
    return std::atoi(name.c_str());
}

// Follows path through symbolic links to the file at the end of the chain,
// which may be missing, or to one of the program's own descriptors
// (*descriptor, otherwise -1). Returns 0, or the errno value that stops it
// (ELOOP after kMaxLinks links).
int resolve_links(std::string& path, int* descriptor) {
    *descriptor = -1;
    for (int links = 0;; ++links) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        if (links == kMaxLinks) return ELOOP;
        const std::string folder = folder_of(path);
        if (!may_follow(folder, info)) return EACCES;
        *descriptor = own_descriptor(folder, path);
        if (*descriptor >= 0) return 0;
        char text[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), text, sizeof text);
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) == sizeof text) return ENAMETOOLONG;
        const std::string link(text, static_cast<std::size_t>(length));
        // A relative link is read from the folder that holds it.
        if (link.front() == '/') {
            path = link;
        } else {
            path = (folder == "/" ? folder : folder + "/") + link;
        }
    }
}

// Six characters from [A-Za-z0-9] after the prefix, from the system's random
// source, or from the clock and the process id where that is not available.
void make_temporary_name(const char* prefix, char* name) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kRandomCharacters];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long long mix =
            static_cast<unsigned long long>(now.tv_nsec) * 6364136223846793005ull +
            static_cast<unsigned long long>(getpid());
        for (unsigned char& b : bytes) {
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<unsigned char>(mix >> 56);
        }
    }
    const std::size_t prefixLength = std::strlen(prefix);
    std::memcpy(name, prefix, prefixLength);
    for (int i = 0; i < kRandomCharacters; ++i) name[prefixLength + i] = kAlphabet[bytes[i] % 62];
    name[prefixLength + kRandomCharacters] = '\0';
}

// An unnamed file in the folder, when the system offers one that can later be
// given a name through /proc/self/fd. -1 with errno EOPNOTSUPP when not.
int create_unnamed(mode_t mode) {
    const int fd = openat(replace.folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) {
        // EISDIR and EINVAL: a kernel or file system that does not know O_TMPFILE.
        if (errno == EISDIR || errno == EINVAL) errno = EOPNOTSUPP;
        return -1;
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    struct stat info;
    if (stat(link, &info) != 0) {
        close(fd);
        errno = EOPNOTSUPP;
        return -1;
    }
    return fd;
}

// A new hidden file "<prefix>XXXXXX" in the folder, recorded for the signal
// handler in the same held-back step that creates it.
int create_named(const char* prefix, mode_t mode) {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        char name[NAME_MAX + 1];
        make_temporary_name(prefix, name);
        sigset_t previous;
        hold_signals(&previous);
        const int fd =
            openat(replace.folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        const int error = errno;
        if (fd >= 0) {
            std::memcpy(replace.temporary, name, sizeof name);
            replace.temporaryNamed = 1;
        }
        release_signals(&previous);
        if (fd >= 0 || error != EEXIST) {
            errno = error;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Removes the new file's name, if it has one, with the signals held back.
void remove_temporary() {
    if (!replace.temporaryNamed) return;
    sigset_t previous;
    hold_signals(&previous);
    unlinkat(replace.folderFd, replace.temporary, 0);
    replace.temporaryNamed = 0;
    release_signals(&previous);
}

// Ends the replacement's bookkeeping: handlers back, folder closed.
void finish() {
    restore_handlers();
    if (replace.folderFd >= 0) close(replace.folderFd);
    replace.folderFd = -1;
    if (replace.lockFd >= 0) close(replace.lockFd);  // ends the lock: the next extender's turn
    replace.lockFd = -1;
    replace.fd = -1;
    replace.open = 0;
    replace.writeFailed = 0;
}

// Ends an open that fails before the handlers are installed: the folder and
// the lock are let go, the signal actions were never touched.
void close_before_handlers() {
    if (replace.folderFd >= 0) close(replace.folderFd);
    replace.folderFd = -1;
    if (replace.lockFd >= 0) close(replace.lockFd);
    replace.lockFd = -1;
}

void discard() {
    if (replace.fd >= 0) close(replace.fd);
    replace.fd = -1;
    remove_temporary();
    finish();
}

// Gives the complete unnamed file the name `temporary` in its folder. The
// caller holds the stop signals back. Returns 0, or an errno value.
int name_unnamed(const char* prefix) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", replace.fd);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        char name[NAME_MAX + 1];
        make_temporary_name(prefix, name);
        if (linkat(AT_FDCWD, link, replace.folderFd, name, AT_SYMLINK_FOLLOW) == 0) {
            std::memcpy(replace.temporary, name, sizeof name);
            replace.temporaryNamed = 1;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Renames the complete, closed, named new file over the target; on failure
// the new file is removed. The caller holds the stop signals back. Returns 0,
// or an errno value.
int rename_over_target() {
    if (replace.hook != nullptr) replace.hook(replace.path.c_str());
    int error = 0;
    if (renameat(replace.folderFd, replace.temporary, replace.folderFd, replace.target) != 0) {
        error = errno;
        unlinkat(replace.folderFd, replace.temporary, 0);
    }
    replace.temporaryNamed = 0;
    return error;
}

// Gives the new file the old one's owner and group where the program may set
// them, otherwise (EPERM) at least the group. False when neither could be
// set: the new file then keeps the program's own.
bool copy_owner(int fd, const struct stat& old) {
    return fchown(fd, old.st_uid, old.st_gid) == 0 ||
           fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

// For kovReplace_Extend: opens and locks the existing regular target, so
// that another program extending it waits until this one's new file has
// taken its place. The lock is on the file, which the rename replaces: a
// waiter whose locked file is not the one the folder names tries again with
// the one it names. Sets replace.lockFd and *old. Returns 0,
// or an errno value.
int lock_old(struct stat* old) {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const int fd = openat(replace.folderFd, replace.target,
                              O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return errno;
        struct stat held;
        struct stat named;
        int error = 0;
        if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            error = errno != 0 ? errno : EINVAL;
        } else if (flock(fd, LOCK_EX) != 0) {
            error = errno;
        } else if (fstatat(replace.folderFd, replace.target, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                   named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            replace.lockFd = fd;
            *old = held;
            return 0;
        }
        close(fd);
        if (error != 0) return error;
    }
    return EAGAIN;
}

// For kovReplace_Extend: copies the locked old file's bytes into the new
// file. Returns 0, or an errno value with *what naming the step that failed.
int copy_old(const char** what) {
    unsigned char block[kCopyBytes];
    for (;;) {
        *what = "cannot read";
        const ssize_t got = read(replace.lockFd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        *what = "cannot write";
        if (got == 0) return 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t wrote =
                write(replace.fd, block + done, static_cast<std::size_t>(got - done));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return wrote < 0 ? errno : EIO;
            done += wrote;
        }
    }
}

// For kovReplace_Synced: the folder's entry for the renamed file reaches the
// disk. File systems that cannot flush a folder (EINVAL) keep what they have.
int sync_folder() {
    const int fd = openat(replace.folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    return error;
}

}  // namespace

void fileio_testing::force_named_replacement(int on) { replace.forceNamed = on; }

void fileio_testing::set_replacement_hook(void (*hook)(const char* target)) { replace.hook = hook; }

const char* kovReplace_FailureReason() { return replace.reason; }

const char* kovReplace_FailureCause() { return replace.cause; }

int kovReplace_Open(const char* path, const char* temporaryPrefix, int options) {
    if (replace.open) {
        // The open replacement keeps its own path for its reasons.
        std::snprintf(replace.cause, sizeof replace.cause, "another replacement is open");
        std::snprintf(replace.reason, sizeof replace.reason, "cannot create '%s': %s", path,
                      replace.cause);
        return -1;
    }
    replace.path = path;
    replace.options = options;
    if (std::strlen(temporaryPrefix) >= sizeof replace.prefix) {
        return fail("cannot create", ENAMETOOLONG);
    }
    std::snprintf(replace.prefix, sizeof replace.prefix, "%s", temporaryPrefix);

    int descriptor = -1;
    const int linkError = resolve_links(replace.path, &descriptor);
    replace.writeFailed = 0;
    if (linkError != 0) {
        replace.path = path;  // the name the caller gave: the chain has no end to name
        return fail("cannot create", linkError);
    }
    if (descriptor >= 0) {
        // The program's own descriptor: written at its position, never
        // replaced, whatever it is open on.
        replace.path = path;
        install_handlers(false);
        replace.fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (replace.fd < 0) {
            const int error = errno;
            finish();
            return fail("cannot create", error);
        }
        replace.kind = Kind::kInPlace;
        replace.open = 1;
        return 0;
    }
    const std::size_t slash = replace.path.rfind('/');
    const std::string name =
        slash == std::string::npos ? replace.path : replace.path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return fail("cannot create", EISDIR);
    if (name.size() > NAME_MAX) return fail("cannot create", ENAMETOOLONG);
    std::memcpy(replace.target, name.c_str(), name.size() + 1);

    replace.folderFd = open(folder_of(replace.path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (replace.folderFd < 0) return fail("cannot create", errno);
    struct stat old;
    const bool exists = fstatat(replace.folderFd, replace.target, &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) {
        const int error = errno;
        close(replace.folderFd);
        replace.folderFd = -1;
        return fail("cannot create", error);
    }
    // A file the caller may not write is not replaced either: the folder's
    // write permission would allow the rename, a plain open would not.
    if (exists && S_ISREG(old.st_mode) &&
        faccessat(replace.folderFd, replace.target, W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        close_before_handlers();
        return fail("cannot create", error);
    }
    if (exists && S_ISREG(old.st_mode) && (options & kovReplace_Extend) != 0) {
        const int error = lock_old(&old);
        if (error != 0) {
            close_before_handlers();
            return fail("cannot create", error);
        }
    }

    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
        // A device takes the bytes itself; O_NONBLOCK only for the open, so
        // that a named pipe without a reader fails (ENXIO) instead of waiting.
        install_handlers(false);
        replace.fd = openat(replace.folderFd, replace.target,
                            O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (replace.fd < 0) {
            const int error = errno;
            finish();
            return fail("cannot create", error);
        }
        const int flags = fcntl(replace.fd, F_GETFL);
        if (flags != -1) fcntl(replace.fd, F_SETFL, flags & ~O_NONBLOCK);
        replace.kind = Kind::kInPlace;
        replace.open = 1;
        return 0;
    }

    install_handlers(true);
    // A new picture gets the mode a plain create gives (0666 less the umask);
    // a replacement starts private and takes the old file's bits below.
    const bool keepsOld = exists && S_ISREG(old.st_mode);
    const mode_t mode = keepsOld ? 0600 : 0666;
    replace.kind = Kind::kUnnamed;
    replace.fd = replace.forceNamed ? -1 : create_unnamed(mode);
    if (replace.fd < 0 && (replace.forceNamed || errno == EOPNOTSUPP)) {
        replace.kind = Kind::kNamed;
        replace.fd = create_named(replace.prefix, mode);
    }
    if (replace.fd < 0) {
        const int error = errno;
        finish();
        return fail("cannot create", error);
    }
    if (keepsOld) {
        // The owner before the mode: a change of owner clears the
        // set-user-ID and set-group-ID bits.
        copy_owner(replace.fd, old);
        if (fchmod(replace.fd, old.st_mode & 07777) != 0) {
            const int error = errno;
            discard();
            return fail("cannot create", error);
        }
    }
    if (replace.lockFd >= 0) {
        const char* what = "";
        const int error = copy_old(&what);
        if (error != 0) {
            discard();
            return fail(what, error);
        }
    }
    replace.open = 1;
    return 0;
}

int kovReplace_Write(const void* data, std::size_t bytes) {
    if (!replace.open) return fail("cannot write", EBADF);
    if (replace.writeFailed) return -1;
    const auto* at = static_cast<const unsigned char*>(data);
    while (bytes > 0) {
        const ssize_t wrote = write(replace.fd, at, bytes < kMaxWrite ? bytes : kMaxWrite);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            replace.writeFailed = 1;
            return fail("cannot write", wrote < 0 ? errno : EIO);
        }
        at += wrote;
        bytes -= static_cast<std::size_t>(wrote);
    }
    return 0;
}

int kovReplace_Commit() {
    if (!replace.open) return fail("cannot replace", EBADF);
    if (replace.writeFailed) {
        discard();
        return -1;  // the write's reason stands
    }
    const bool synced = (replace.options & kovReplace_Synced) != 0;
    if (replace.kind == Kind::kInPlace) {
        // A terminal or a pipe has nothing to flush (EINVAL, EROFS).
        int error = 0;
        if (synced && fsync(replace.fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
        if (close(replace.fd) != 0 && error == 0) error = errno;
        replace.fd = -1;
        finish();
        return error == 0 ? 0 : fail("cannot write", error);
    }
    if (synced && fsync(replace.fd) != 0) {
        const int error = errno;
        discard();
        return fail("cannot write", error);
    }
    sigset_t previous;
    if (replace.kind == Kind::kNamed) {
        // The close reports what the writes left unreported (a full disk on
        // a network file system): only a file that closed cleanly is used.
        if (close(replace.fd) != 0) {
            const int error = errno;
            replace.fd = -1;
            discard();
            return fail("cannot write", error);
        }
        replace.fd = -1;
        hold_signals(&previous);
    } else {
        // The name is made, the file closed and renamed with the signals held
        // back: a stop signal that comes meanwhile acts once the folder holds
        // the target alone again, old or new.
        hold_signals(&previous);
        const int error = name_unnamed(replace.prefix);
        if (error != 0) {
            release_signals(&previous);
            discard();
            return fail("cannot replace", error);
        }
        const int closed = close(replace.fd);
        replace.fd = -1;
        if (closed != 0) {
            const int closeError = errno;
            unlinkat(replace.folderFd, replace.temporary, 0);
            replace.temporaryNamed = 0;
            release_signals(&previous);
            finish();
            return fail("cannot write", closeError);
        }
    }
    int error = rename_over_target();
    release_signals(&previous);
    if (error == 0 && synced) error = sync_folder();
    finish();
    return error == 0 ? 0 : fail("cannot replace", error);
}

void kovReplace_Abandon() {
    if (!replace.open) return;
    discard();
}
