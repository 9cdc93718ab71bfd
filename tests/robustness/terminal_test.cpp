// The terminal after an interruption: Ctrl-C, Ctrl-\, SIGTERM or a hang-up
// during a number read or a key read, checked through a pseudo-terminal. The
// pty tests of the console layer itself cover Ctrl-C, SIGTERM and SIGHUP at a
// key read; these add the number read, SIGQUIT, and real hang-ups of the
// three programs. Then the programs' key prompts under a shell with job
// control: keys of several bytes, Ctrl-D, and Ctrl-Z followed by fg.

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
#include <cstring>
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

// The three programs at their key prompts, run the way a shell with job
// control runs them: in a process group of their own in the foreground of the
// terminal, with the shell in the same session. (A process group without such
// a shell, as under forkpty alone, is orphaned, and the terminal's stop
// signals do not stop it.) The shell reports on a pipe when the program
// stopped and ended, continues it when told, and at the end reports what the
// program left unread on the terminal: what a shell would read next.
namespace {

struct Shell {
    Child child;             // the shell; from/to are the pty master
    int control = -1;        // test -> shell: 'f' continue the job, 'c' check what is left
    int reports = -1;        // shell -> test: one line per event
    std::string said;        // the reports so far
    size_t matchedUpTo = 0;  // screen offset after the last expected text
};

void report(int to, const std::string& line) {
    const ssize_t put = write(to, line.data(), line.size());
    (void)put;
}

char next_command(int control) {
    char command = 0;
    while (read(control, &command, 1) < 0 && errno == EINTR) {
    }
    return command;
}

// The shell: runs path as a job on its terminal (standard input), reports on
// reports, takes its commands from control; the job starts with SIGTSTP
// ignored when asked. Never returns.
[[noreturn]] void run_shell(const char* path, int control, int reports, bool jobIgnoresStop) {
    signal(SIGTTOU, SIG_IGN);  // a shell hands the terminal on from the background
    signal(SIGTTIN, SIG_IGN);
    signal(SIGTSTP, SIG_IGN);
    struct termios own;
    std::memset(&own, 0, sizeof own);
    tcgetattr(STDIN_FILENO, &own);
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        for (const int sig : {SIGTTOU, SIGTTIN, SIGTSTP}) signal(sig, SIG_DFL);
        if (jobIgnoresStop) signal(SIGTSTP, SIG_IGN);
        alarm(kChildAlarmSeconds);
        execl(path, path, static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    int status = 0;
    for (;;) {
        while (waitpid(job, &status, WUNTRACED) < 0 && errno == EINTR) {
        }
        tcsetpgrp(STDIN_FILENO, getpgrp());
        if (!WIFSTOPPED(status)) break;
        report(reports, "stopped\n");
        if (next_command(control) != 'f') _exit(1);
        // As a shell does: its own settings while it has the terminal; the
        // job finds them when it continues.
        tcsetattr(STDIN_FILENO, TCSANOW, &own);
        tcsetpgrp(STDIN_FILENO, job);
        kill(-job, SIGCONT);
        report(reports, "continued\n");
    }
    report(reports, WIFEXITED(status) ? "end exited " + std::to_string(WEXITSTATUS(status)) + "\n"
                                      : "end killed " + std::to_string(WTERMSIG(status)) + "\n");
    if (next_command(control) != 'c') _exit(1);
    // Whatever is in the terminal's input now, a line begun or not.
    struct termios peek = own;
    peek.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    peek.c_cc[VMIN] = 0;
    peek.c_cc[VTIME] = 1;  // tenths of a second: what is there comes at once
    tcsetattr(STDIN_FILENO, TCSANOW, &peek);
    std::string left = "left";
    unsigned char buffer[64];
    ssize_t got = 0;
    while ((got = read(STDIN_FILENO, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", buffer[i]);
            left += hex;
        }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &own);
    report(reports, left + "\n");
    _exit(0);
}

bool start_shell(Shell& shell, const char* path, bool jobIgnoresStop = false) {
    int control[2];
    int reports[2];
    if (pipe(control) != 0) return false;
    if (pipe(reports) != 0) return false;
    std::fflush(nullptr);
    shell.child.pid = forkpty(&shell.child.from, nullptr, nullptr, nullptr);
    if (shell.child.pid == 0) {
        close(control[1]);
        close(reports[0]);
        run_shell(path, control[0], reports[1], jobIgnoresStop);
    }
    close(control[0]);
    close(reports[1]);
    shell.child.to = shell.child.from;
    shell.control = control[1];
    shell.reports = reports[0];
    return shell.child.pid > 0;
}

void read_reports(Shell& shell) {
    pollfd pfd{shell.reports, POLLIN, 0};
    if (poll(&pfd, 1, 0) <= 0) return;
    char buffer[256];
    const ssize_t got = read(shell.reports, buffer, sizeof buffer);
    if (got > 0) shell.said.append(buffer, static_cast<size_t>(got));
}

// Waits until the shell reported a line starting with text; returns that line.
std::string wait_for_report(Shell& shell, const std::string& text) {
    size_t at = std::string::npos;
    wait_until(shell.child, [&] {
        read_reports(shell);
        at = shell.said.find(text);
        return at != std::string::npos && shell.said.find('\n', at) != std::string::npos;
    });
    if (at == std::string::npos) return "";
    const size_t end = shell.said.find('\n', at);
    if (end == std::string::npos) return "";
    std::string line = shell.said.substr(at, end - at);
    shell.said.erase(0, end + 1);
    return line;
}

void tell(const Shell& shell, char command) { ASSERT_EQ(write(shell.control, &command, 1), 1); }

// Waits for text on the screen after what was matched before.
bool expect_text(Shell& shell, const std::string& text) {
    const std::string& screen = shell.child.screen;
    const bool seen = wait_until(
        shell.child, [&] { return screen.find(text, shell.matchedUpTo) != std::string::npos; });
    if (seen) shell.matchedUpTo = screen.find(text, shell.matchedUpTo) + text.size();
    return seen;
}

bool wait_for_mode(Shell& shell, bool keys) {
    return wait_until(shell.child, [&] { return in_key_mode(shell.child) == keys; });
}

void type_text(const Shell& shell, const std::string& text) {
    ASSERT_EQ(write(shell.child.to, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Compares two terminal settings in every field.
void expect_same_settings(const struct termios& actual, const struct termios& expected) {
    EXPECT_EQ(actual.c_iflag, expected.c_iflag);
    EXPECT_EQ(actual.c_oflag, expected.c_oflag);
    EXPECT_EQ(actual.c_cflag, expected.c_cflag);
    EXPECT_EQ(actual.c_lflag, expected.c_lflag);
    EXPECT_EQ(actual.c_line, expected.c_line);
    for (size_t i = 0; i < NCCS; ++i) {
        EXPECT_EQ(actual.c_cc[i], expected.c_cc[i]) << "c_cc[" << i << "]";
    }
    EXPECT_EQ(cfgetispeed(&actual), cfgetispeed(&expected));
    EXPECT_EQ(cfgetospeed(&actual), cfgetospeed(&expected));
}

// One answer on the way to a key prompt: wait for text, then type.
struct Step {
    const char* expect;
    bool key;  // typed in key mode; otherwise a line in line mode
    const char* typed;
};

// A key prompt of one of the programs, the answers that lead to it, and what
// the program does after the prompt for a key that is neither yes, no, P nor
// T, and for Ctrl-D.
struct KeyPrompt {
    const char* name;
    const char* program;
    Step steps[10];
    int stepCount;
    const char* prompt;          // the text the key prompt ends with
    const char* afterOther;      // the screen after the prompt for such a key; the program ends
    const char* afterEndOfFile;  // the same for Ctrl-D
};

const KeyPrompt kKeyPrompts[] = {
    {"steamprops, try again",
     KOV_STEAMPROPS,
     {{"(P/T)\r\n", true, "p"}, {"psia: ", false, "14.696\r"}},
     2,
     "Try again? (Y/N)\r\n",
     "",
     "\r\n"},
    {"evapdesign, verdict on the areas",
     KOV_EVAPDESIGN,
     {{"evaporators: ", false, "2\r"},
      {"fraction: ", false, "0.08\r"},
      {"deg F: ", false, "120\r"},
      {"fraction: ", false, "0.4\r"},
      {"lb/hr: ", false, "20000\r"},
      {"psia: ", false, "45\r"},
      {"no. 2 : ", false, "4\r"},
      {"no. 1 : ", false, "500\r"},
      {"no. 2 : ", false, "300\r"}},
     9,
     "Are the areas OK ?(y/n)\r\n",
     "",
     ""},
    {"evapdesign, one effect",
     KOV_EVAPDESIGN,
     {{"evaporators: ", false, "1\r"},
      {"fraction: ", false, "0.1\r"},
      {"deg F: ", false, "100\r"},
      {"fraction: ", false, "0.5\r"},
      {"lb/hr: ", false, "50000\r"},
      {"psia: ", false, "26.7\r"},
      {"no. 1 : ", false, "1.95\r"},
      {"no. 1 : ", false, "600\r"}},
     8,
     "Area for evaporator no. 1 = 592.424221\r\r\n",
     "",
     ""},
    {"linsolve, pause",
     KOV_LINSOLVE,
     {{"(max 20): ", false, "1\r"}, {"a[0][0]: ", false, "2\r"}, {"b[0]: ", false, "4\r"}},
     3,
     "continue . . . ",
     "\r\n",
     "\r\n"},
};

struct TypedKey {
    const char* name;
    const char* bytes;
    bool endOfFile;
};
const TypedKey kTypedKeys[] = {
    {"up arrow", "\x1b[A", false},
    {"F1", "\x1bOP", false},
    {"F5", "\x1b[15~", false},
    {"e acute", "\xc3\xa9", false},
    {"euro sign", "\xe2\x82\xac", false},
    {"Ctrl-D", "\x04", true},
};

// Runs the shell with the prompt's program and answers up to its key prompt.
bool reach_prompt(Shell& shell, const KeyPrompt& p, bool jobIgnoresStop = false) {
    if (!start_shell(shell, p.program, jobIgnoresStop)) return false;
    for (int i = 0; i < p.stepCount; ++i) {
        const Step& step = p.steps[i];
        if (!expect_text(shell, step.expect) || !wait_for_mode(shell, step.key)) return false;
        type_text(shell, step.typed);
    }
    return expect_text(shell, p.prompt) && wait_for_mode(shell, true);
}

// Ends the session: the program's end as the shell saw it, the terminal's
// settings then, and what the program left for the shell to read.
struct Ending {
    std::string end;
    struct termios mode;
    std::string left;
};

Ending end_session(Shell& shell) {
    Ending ending;
    ending.end = wait_for_report(shell, "end ");
    ending.mode = terminal_mode(shell.child);
    tell(shell, 'c');
    ending.left = wait_for_report(shell, "left");
    reap(shell.child);
    close(shell.child.from);
    close(shell.control);
    close(shell.reports);
    return ending;
}

}  // namespace

// Cursor keys, function keys and characters of two and three bytes are one
// key each at every key prompt: the program ends as for any key but yes, its
// terminal has the settings it started with, nothing is echoed, and none of
// the key's bytes is left for the shell. Ctrl-D ends the program with status
// 0, as the end of a pipe does.
TEST(TerminalKeys, EveryKeyPromptTakesAWholeKeyAndLeavesNothingForTheShell) {
    const struct termios start = fresh_terminal_mode();
    for (const KeyPrompt& p : kKeyPrompts) {
        for (const TypedKey& k : kTypedKeys) {
            SCOPED_TRACE(std::string(p.name) + ", " + k.name);
            Shell shell;
            ASSERT_TRUE(reach_prompt(shell, p));
            type_text(shell, k.bytes);
            const Ending ending = end_session(shell);
            EXPECT_EQ(ending.end, "end exited 0");
            expect_same_settings(ending.mode, start);
            EXPECT_EQ(ending.left, "left");
            EXPECT_EQ(shell.child.screen.substr(shell.matchedUpTo),
                      k.endOfFile ? p.afterEndOfFile : p.afterOther);
        }
    }
}

// At the P/T question such a key takes the temperature path, and the number
// typed next reads as typed; Ctrl-D there ends the program.
TEST(TerminalKeys, ChoiceOfPathTakesAWholeKeyAndTheNumberAfterIt) {
    const struct termios start = fresh_terminal_mode();
    const KeyPrompt choice = {"steamprops, P/T", KOV_STEAMPROPS, {}, 0, "(P/T)\r\n", "", ""};
    for (const TypedKey& k : kTypedKeys) {
        SCOPED_TRACE(k.name);
        Shell shell;
        ASSERT_TRUE(reach_prompt(shell, choice));
        type_text(shell, k.bytes);
        if (k.endOfFile) {
            const Ending ending = end_session(shell);
            EXPECT_EQ(ending.end, "end exited 0");
            expect_same_settings(ending.mode, start);
            EXPECT_EQ(ending.left, "left");
            EXPECT_EQ(shell.child.screen.substr(shell.matchedUpTo), "\r\n");
            continue;
        }
        ASSERT_TRUE(expect_text(shell, "\r\nEnter temperature in deg F: "));
        ASSERT_TRUE(wait_for_mode(shell, false));
        type_text(shell, "212\r");
        ASSERT_TRUE(expect_text(shell, "Try again? (Y/N)\r\n"));
        ASSERT_TRUE(wait_for_mode(shell, true));
        type_text(shell, "n");
        const Ending ending = end_session(shell);
        EXPECT_EQ(ending.end, "end exited 0");
        expect_same_settings(ending.mode, start);
        EXPECT_EQ(ending.left, "left");
        const std::string& screen = shell.child.screen;
        // The answer is taken at once: one prompt, the digits as typed, the table.
        EXPECT_NE(
            screen.find("(P/T)\r\n\r\nEnter temperature in deg F: 212\r\n\r\nEnthalpy (liquid) "
                        "is 180.207558 Btu/lb\r\n"),
            std::string::npos)
            << screen;
    }
}

// Ctrl-Z at a key prompt stops the program, and while it is stopped the
// terminal has the settings it had before the prompt, byte for byte. When the
// shell continues it (fg: the terminal back, then SIGCONT), the prompt waits
// again for a single key without echo and without Enter. A program stopped by
// SIGSTOP, which it cannot catch, finds the shell's settings when it continues
// and switches back to key mode itself.
TEST(TerminalStop, KeyPromptGoesOnAfterStopAndContinue) {
    const struct termios start = fresh_terminal_mode();
    struct Resume {
        const KeyPrompt* prompt;
        const char* key;     // typed after the program continued
        const char* after;   // the screen right after the prompt then
        bool endsThere;      // the key ends the program; otherwise Ctrl-D at the next read
        bool nextInKeyMode;  // the next read is a key read
    };
    const KeyPrompt choice = {"steamprops, P/T", KOV_STEAMPROPS, {}, 0, "(P/T)\r\n", "", ""};
    const Resume kResumes[] = {
        {&choice, "p", "\r\nEnter pressure in psia: ", false, false},
        {&kKeyPrompts[0], "y", "\x1b[H\x1b[2J\x1b[3JInput: Pressure or Temperature? (P/T)\r\n",
         false, true},
        {&kKeyPrompts[1], "q", "", true, false},
        {&kKeyPrompts[3], "x", "\r\n", true, false},
    };
    for (const bool typedStop : {true, false}) {
        for (const Resume& r : kResumes) {
            SCOPED_TRACE(std::string(r.prompt->name) + (typedStop ? ", Ctrl-Z" : ", SIGSTOP"));
            Shell shell;
            ASSERT_TRUE(reach_prompt(shell, *r.prompt));
            if (typedStop) {
                type_text(shell, "\x1a");
            } else {
                // The master reports the foreground process group of its terminal: the job.
                const pid_t job = tcgetpgrp(shell.child.from);
                ASSERT_GT(job, 0);
                kill(-job, SIGSTOP);
            }
            ASSERT_EQ(wait_for_report(shell, "stopped"), "stopped");
            if (typedStop) expect_same_settings(terminal_mode(shell.child), start);
            tell(shell, 'f');
            ASSERT_EQ(wait_for_report(shell, "continued"), "continued");
            ASSERT_TRUE(wait_for_mode(shell, true)) << "no key mode after the program continued";
            const size_t prompted = shell.matchedUpTo;
            type_text(shell, r.key);
            if (r.endsThere) {
                const Ending ending = end_session(shell);
                EXPECT_EQ(ending.end, "end exited 0");
                expect_same_settings(ending.mode, start);
                EXPECT_EQ(ending.left, "left");
                EXPECT_EQ(shell.child.screen.substr(prompted), r.after);
                continue;
            }
            ASSERT_TRUE(expect_text(shell, r.after));
            // Taken at once and not echoed: the program's answer follows the prompt directly.
            EXPECT_EQ(shell.child.screen.substr(prompted, std::strlen(r.after)), r.after);
            ASSERT_TRUE(wait_for_mode(shell, r.nextInKeyMode));
            type_text(shell, "\x04");  // Ctrl-D ends a number read as it ends a key read
            const Ending ending = end_session(shell);
            EXPECT_EQ(ending.end, "end exited 0");
            expect_same_settings(ending.mode, start);
            EXPECT_EQ(ending.left, "left");
        }
    }
}

// A program started with SIGTSTP ignored is not stopped by Ctrl-Z at a key
// prompt: the key read leaves the signal ignored, and the key typed with the
// Ctrl-Z is the answer.
TEST(TerminalStop, IgnoredStopStaysIgnored) {
    const struct termios start = fresh_terminal_mode();
    const KeyPrompt choice = {"steamprops, P/T", KOV_STEAMPROPS, {}, 0, "(P/T)\r\n", "", ""};
    Shell shell;
    ASSERT_TRUE(reach_prompt(shell, choice, true));
    const size_t prompted = shell.matchedUpTo;
    type_text(shell, "\x1ap");
    ASSERT_TRUE(expect_text(shell, "\r\nEnter pressure in psia: "));
    EXPECT_EQ(shell.child.screen.substr(prompted), "\r\nEnter pressure in psia: ");
    ASSERT_TRUE(wait_for_mode(shell, false));
    type_text(shell, "\x04");
    const Ending ending = end_session(shell);
    EXPECT_EQ(ending.end, "end exited 0");
    expect_same_settings(ending.mode, start);
    EXPECT_EQ(ending.left, "left");
    read_reports(shell);
    EXPECT_EQ(shell.said.find("stopped"), std::string::npos);
}
