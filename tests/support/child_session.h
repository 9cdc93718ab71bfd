#pragma once

// Shared by the tests that run code in a child process on a pseudo-terminal
// (or on pipes): what the child wrote so far, and waits bounded in time.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace child_session {

inline constexpr auto kWaitLimit = std::chrono::seconds(10);

struct Child {
    pid_t pid = -1;
    int from = -1;  // the child's output (pipe end or pty master)
    int to = -1;    // the child's input (pipe end or pty master)
    std::string screen;
    bool closed = false;
    int status = 0;  // waitpid status once finished
};

// Reads what the child wrote, waiting up to timeoutMs.
inline void pump(Child& child, int timeoutMs) {
    if (child.closed || child.from < 0) return;
    pollfd pfd{child.from, POLLIN, 0};
    if (poll(&pfd, 1, timeoutMs) <= 0) return;
    char buffer[1024];
    const ssize_t got = read(child.from, buffer, sizeof buffer);
    if (got > 0) {
        child.screen.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
        child.closed = true;  // end of pipe, or EIO once the pty's other side is gone
    }
}

// Pumps until ready() holds; false when the child closed or kWaitLimit passed.
template <typename Ready>
bool wait_until(Child& child, Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!ready()) {
        if (child.closed || std::chrono::steady_clock::now() > deadline) return false;
        pump(child, 10);
    }
    return true;
}

inline bool wait_for_text(Child& child, const std::string& text) {
    return wait_until(child, [&] { return child.screen.find(text) != std::string::npos; });
}

// The terminal settings the child's side of the pty has now.
inline struct termios terminal_mode(const Child& child) {
    struct termios mode {};
    tcgetattr(child.to, &mode);  // the master reports the settings of the other side
    return mode;
}

}  // namespace child_session
