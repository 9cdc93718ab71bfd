#include "evaporator/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

int failed(std::string* reason, const char* what, const std::string& path, int error) {
    *reason = std::string(what) + " '" + path + "': " + std::strerror(error);
    return -1;
}

// Writes all bytes to fd, again after an interrupted or partial write.
// Returns 0, or the errno of the write that failed.
int write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

// A terminal, a device or a named pipe: there is no file to replace. The open
// does not wait for a pipe's reader, so a pipe without one fails at once.
int write_in_place(const std::string& path, std::string_view bytes, std::string* reason) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return failed(reason, "cannot open", path, errno);
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const int error = write_all(fd, bytes);
    if (close(fd) != 0 && error == 0) return failed(reason, "cannot write", path, errno);
    if (error != 0) return failed(reason, "cannot write", path, error);
    return 0;
}

// The signals that would end the program while the hidden file exists are
// held back, and SIGXFSZ ignored so that a write past the size limit fails.
struct HeldSignals {
    sigset_t previousMask;
    struct sigaction previousXfsz;
};

void hold_signals(HeldSignals* held) {
    sigset_t mask;
    sigemptyset(&mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&mask, s);
    sigprocmask(SIG_BLOCK, &mask, &held->previousMask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &held->previousXfsz);
}

void release_signals(const HeldSignals& held) {
    sigaction(SIGXFSZ, &held.previousXfsz, nullptr);
    sigprocmask(SIG_SETMASK, &held.previousMask, nullptr);
}

// Writes bytes to a new hidden file in target's folder and renames it over
// target. Returns 0, or the errno of the step that failed, with *step naming
// it; the hidden file is then gone.
int replace(const std::string& target, mode_t mode, std::string_view bytes, const char** step) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : target.substr(0, slash);
    std::string hidden = folder + (folder == "/" ? "" : "/") + ".evapdesign-XXXXXX";
    *step = "cannot create a file beside";
    const int fd = mkstemp(hidden.data());
    if (fd < 0) return errno;
    *step = "cannot write";
    int error = write_all(fd, bytes);
    if (error == 0 && fchmod(fd, mode) != 0) error = errno;
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0) {
        *step = "cannot replace";
        if (rename(hidden.c_str(), target.c_str()) == 0) return 0;
        error = errno;
    }
    unlink(hidden.c_str());
    return error;
}

}  // namespace

int evap_write_whole_file(const std::string& path, std::string_view bytes, std::string* reason) {
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) return failed(reason, "cannot write", path, EISDIR);
    if (exists && !S_ISREG(status.st_mode)) return write_in_place(path, bytes, reason);

    std::string target = path;
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved == nullptr) return failed(reason, "cannot write", path, errno);
        target = resolved;
        std::free(resolved);
    }
    mode_t mode = 0;
    if (exists) {
        mode = status.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    HeldSignals held;
    hold_signals(&held);
    const char* step = "";
    const int error = replace(target, mode, bytes, &step);
    release_signals(held);
    if (error != 0) return failed(reason, step, path, error);
    return 0;
}
