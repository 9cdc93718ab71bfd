// The terminal after an interruption: Ctrl-C, Ctrl-\, SIGTERM or a hang-up
// during a number read or a key read, checked through a pseudo-terminal. The
// pty tests of the console layer itself cover Ctrl-C, SIGTERM and SIGHUP at a
// key read; these add the number read, SIGQUIT, and real hang-ups of the
// three programs.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "gtest/gtest.h"
#include "tests/support/child_session.h"

namespace {

constexpr int kChildAlarmSeconds = 20;  // a child that hangs dies of SIGALRM

using child_session::Child;
using child_session::kWaitLimit;
using child_session::pump;
using child_session::terminal_mode;
using child_session::wait_for_text;
using child_session::wait_until;

bool in_key_mode(const Child& child) { return (terminal_mode(child).c_lflag & ICANON) == 0; }

// Waits for the child's end (at most kWaitLimit, then SIGKILL) and its status.
// Returns false when it had to be killed.
bool reap(Child& child) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    for (;;) {
        const pid_t done = waitpid(child.pid, &child.status, WNOHANG);
        if (done == child.pid) return true;
        if (std::chrono::steady_clock::now() > deadline) break;
        if (child.closed || child.from < 0) {
            usleep(10000);
        } else {
            pump(child, 20);
        }
    }
    kill(child.pid, SIGKILL);
    waitpid(child.pid, &child.status, 0);
    return false;
}

// The settings of a fresh pseudo-terminal: what every child's terminal starts with.
struct termios fresh_terminal_mode() {
    int master = -1;
    int slave = -1;
    struct termios mode {};
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        tcgetattr(slave, &mode);
        close(master);
        close(slave);
    }
    return mode;
}

// The flags a key read changes, and those a program needs to read lines again.
void expect_same_mode(const struct termios& actual, const struct termios& expected) {
    EXPECT_EQ(actual.c_lflag, expected.c_lflag);
    EXPECT_EQ(actual.c_iflag, expected.c_iflag);
    EXPECT_EQ(actual.c_oflag, expected.c_oflag);
    EXPECT_EQ(actual.c_cc[VMIN], expected.c_cc[VMIN]);
    EXPECT_EQ(actual.c_cc[VTIME], expected.c_cc[VTIME]);
}

Child start_body(void (*body)()) {
    std::fflush(nullptr);
    Child child;
    child.pid = forkpty(&child.from, nullptr, nullptr, nullptr);
    child.to = child.from;
    if (child.pid == 0) {
        const struct rlimit noCore { 0, 0 };
        setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would write a core file
        alarm(kChildAlarmSeconds);
        body();
        std::fflush(stdout);
        _exit(0);
    }
    return child;
}

// Runs a program on a new pseudo-terminal; SIGHUP ignored when asked (as nohup does).
Child start_program(const char* path, bool ignoreHangUp) {
    std::fflush(nullptr);
    Child child;
    child.pid = forkpty(&child.from, nullptr, nullptr, nullptr);
    child.to = child.from;
    if (child.pid == 0) {
        if (ignoreHangUp) signal(SIGHUP, SIG_IGN);
        alarm(kChildAlarmSeconds);
        execl(path, path, static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

struct Interrupt {
    const char* typed;  // typed at the terminal, or nullptr
    int sent;           // sent with kill when nothing is typed
    int expected;       // the signal the child dies of
};
constexpr Interrupt kInterrupts[] = {{"\x03", 0, SIGINT},
                                     {"\x1c", 0, SIGQUIT},
                                     {nullptr, SIGTERM, SIGTERM},
                                     {nullptr, SIGHUP, SIGHUP}};

void interrupt(Child& child, const Interrupt& c) {
    if (c.typed != nullptr) {
        ASSERT_EQ(write(child.to, c.typed, 1), 1);
    } else {
        kill(child.pid, c.sent);
    }
}

}  // namespace

// A key read first (the terminal goes raw and back), then a number read that
// is interrupted: the program dies of the signal and leaves the terminal with
// exactly the settings it started with.
TEST(TerminalAfterInterrupt, NumberReadAfterAKeyReadLeavesTheStartSettings) {
    const struct termios start = fresh_terminal_mode();
    for (const Interrupt& c : kInterrupts) {
        SCOPED_TRACE(c.expected);
        Child child = start_body([] {
            Console io{stdin, stdout};
            std::fputs("key? ", stdout);
            console_read_key(io);
            double value = 0.0;
            console_read_double(io, "number? ", &value);
            std::fputs("not reached\n", stdout);
        });
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(wait_until(child, [&] { return in_key_mode(child); }));
        ASSERT_EQ(write(child.to, "k", 1), 1);
        ASSERT_TRUE(wait_for_text(child, "number? "));
        // Typed digits echo: the number read runs in line mode.
        ASSERT_EQ(write(child.to, "12", 2), 2);
        ASSERT_TRUE(wait_for_text(child, "number? 12"));
        interrupt(child, c);
        ASSERT_TRUE(reap(child));
        const struct termios mode = terminal_mode(child);
        close(child.from);
        ASSERT_TRUE(WIFSIGNALED(child.status));
        EXPECT_EQ(WTERMSIG(child.status), c.expected);
        expect_same_mode(mode, start);
        EXPECT_EQ(child.screen.find("not reached"), std::string::npos);
    }
}

// Every interruption of a key read, Ctrl-\ included, leaves the start settings.
TEST(TerminalAfterInterrupt, KeyReadLeavesTheStartSettings) {
    const struct termios start = fresh_terminal_mode();
    for (const Interrupt& c : kInterrupts) {
        SCOPED_TRACE(c.expected);
        Child child = start_body([] {
            Console io{stdin, stdout};
            std::fputs("key? ", stdout);
            console_read_key(io);
            std::fputs("not reached\n", stdout);
        });
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(wait_for_text(child, "key? "));
        ASSERT_TRUE(wait_until(child, [&] { return in_key_mode(child); }));
        interrupt(child, c);
        ASSERT_TRUE(reap(child));
        const struct termios mode = terminal_mode(child);
        close(child.from);
        ASSERT_TRUE(WIFSIGNALED(child.status));
        EXPECT_EQ(WTERMSIG(child.status), c.expected);
        expect_same_mode(mode, start);
    }
}

// A real hang-up: the terminal goes away while a program waits for a key or a
// number. With SIGHUP at its default the program dies of it; with SIGHUP
// ignored (nohup) the read sees the end of input and the program ends by
// itself with status 0, never spinning on a terminal that is gone.
TEST(TerminalHangUp, EachProgramEndsWhereverItWaits) {
    struct Case {
        const char* program;
        const char* waitsAfter;  // the prompt it waits at
        bool keyRead;            // waits in a key read (raw mode)
    };
    const Case kCases[] = {
        {KOV_STEAMPROPS, "(P/T)\r\n", true},
        {KOV_LINSOLVE, "(max 20): ", false},
        {KOV_EVAPDESIGN, "number of evaporators: ", false},
    };
    for (const Case& c : kCases) {
        for (const bool ignored : {false, true}) {
            SCOPED_TRACE(std::string(c.program) + (ignored ? " with SIGHUP ignored" : ""));
            Child child = start_program(c.program, ignored);
            ASSERT_GT(child.pid, 0);
            ASSERT_TRUE(wait_for_text(child, c.waitsAfter));
            if (c.keyRead) {
                ASSERT_TRUE(wait_until(child, [&] { return in_key_mode(child); }));
            }
            close(child.from);  // hang up
            child.from = child.to = -1;
            ASSERT_TRUE(reap(child)) << "still running after the hang-up";
            if (ignored) {
                ASSERT_TRUE(WIFEXITED(child.status)) << "died of signal " << WTERMSIG(child.status);
                EXPECT_EQ(WEXITSTATUS(child.status), 0);
            } else {
                ASSERT_TRUE(WIFSIGNALED(child.status));
                EXPECT_EQ(WTERMSIG(child.status), SIGHUP);
            }
        }
    }
}
