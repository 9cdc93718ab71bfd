#include "console/console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "tests/support/child_session.h"

namespace {

// An input stream over a string, and an output stream into memory: neither
// has a file descriptor.
struct Streams {
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    char* outText = nullptr;
    size_t outSize = 0;
};

// Opens both streams in place: the memory stream keeps the address of
// outText and outSize, so a Streams is never copied while open.
void open_streams(Streams& s, const char* input) {
    s = Streams{};
    s.in = fmemopen(const_cast<char*>(input), std::strlen(input), "r");  // read only
    s.out = open_memstream(&s.outText, &s.outSize);
}

// Closes both streams and returns what was written to the output.
std::string close_streams(Streams& s) {
    std::fclose(s.in);
    std::fclose(s.out);
    std::string text(s.outText, s.outSize);
    std::free(s.outText);
    return text;
}

std::string repeated(const char* text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

constexpr const char* kPrompt = "n? ";

}  // namespace

// Number reads: what comes back, how often the prompt was shown, and what the
// stream still holds after the read.
struct DoubleCase {
    const char* input;
    int status;    // 1 read, 0 end of input
    double value;  // expected when status is 1
    int prompts;
    int nextChar;  // the next character left in the stream (EOF: none)
};

TEST(ConsoleReadDouble, ReadsRepromptsAndStopsAtEndOfInput) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr DoubleCase kCases[] = {
        {"42\n", 1, 42.0, 1, '\n'},
        {"  \n\n\t -3.5e2 rest\n", 1, -350.0, 1, ' '},  // white space and line ends skipped
        {"12abc\n7\n", 1, 7.0, 2, '\n'},                // a number must end at white space
        {"100,5\n3\n", 1, 3.0, 2, '\n'},
        {"14.7psia\n14.7\n", 1, 14.7, 2, '\n'},
        {"1 2\n", 1, 1.0, 1, ' '},  // several numbers on a line answer several reads
        {"5", 1, 5.0, 1, EOF},      // the end of input ends a number too
        {"12abc", 0, 0.0, 1, EOF},
        {"abc\n2.5\n", 1, 2.5, 2, '\n'},             // no number: line dropped, prompt again
        {"abc def 7\n\nx\n-1\n", 1, -1.0, 3, '\n'},  // the whole line goes, 7 included
        {"1e999\n", 1, kInf, 1, '\n'},               // overflow reads as infinity
        {"", 0, 0.0, 1, EOF},
        {" \n \n", 0, 0.0, 1, EOF},
        {"abc", 0, 0.0, 1, EOF},  // bad last line without a line end
        {"abc\n", 0, 0.0, 2, EOF},
        {"abc\nxyz\n", 0, 0.0, 3, EOF},  // one prompt per line, then stop
    };
    for (const DoubleCase& c : kCases) {
        SCOPED_TRACE(c.input);
        Streams s;
        open_streams(s, c.input);
        ASSERT_NE(s.in, nullptr);
        constexpr double kUntouched = -123.25;
        double value = kUntouched;
        Console io{s.in, s.out};
        EXPECT_EQ(console_read_double(io, kPrompt, &value), c.status);
        EXPECT_EQ(value, c.status == 1 ? c.value : kUntouched);
        EXPECT_EQ(std::getc(s.in), c.nextChar);
        EXPECT_EQ(close_streams(s), repeated(kPrompt, c.prompts));
    }
}

TEST(ConsoleReadDouble, AcceptsWhatPercentLfAccepts) {
    const char* kInputs[] = {"inf\n", "-infinity\n", "nan\n", "-0\n", "0x1p-3\n"};
    Streams s;
    double value = 0.0;
    for (const char* input : kInputs) {
        SCOPED_TRACE(input);
        open_streams(s, input);
        ASSERT_NE(s.in, nullptr);
        Console io{s.in, s.out};
        EXPECT_EQ(console_read_double(io, kPrompt, &value), 1);
        close_streams(s);
        double expected = std::strtod(input, nullptr);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(value));
        } else {
            EXPECT_EQ(value, expected);
            EXPECT_EQ(std::signbit(value), std::signbit(expected));
        }
    }
}

struct IntCase {
    const char* input;
    int status;
    int value;
    int prompts;
    int nextChar;
};

TEST(ConsoleReadInt, ClampsOverflowAndRepromptsLikeTheDoubleRead) {
    constexpr IntCase kCases[] = {
        {"17\n", 1, 17, 1, '\n'},
        {"\n  -5\n", 1, -5, 1, '\n'},
        {"4.9\n6\n", 1, 6, 2, '\n'},    // not a whole number: asked again
        {"2.5 1\n3\n", 1, 3, 2, '\n'},  // the whole line goes with it
        {"3e2\n", 0, 0, 2, EOF},
        {"2\t.5\n", 1, 2, 1, '\t'},
        {"2147483647\n", 1, INT_MAX, 1, '\n'},
        {"-2147483648\n", 1, INT_MIN, 1, '\n'},
        {"2147483648\n", 1, INT_MAX, 1, '\n'},  // one past int: clamped, never wrapped
        {"-3000000000\n", 1, INT_MIN, 1, '\n'},
        {"99999999999999999999999\n", 1, INT_MAX, 1, '\n'},  // past long as well
        {"-99999999999999999999999\n", 1, INT_MIN, 1, '\n'},
        {"x\n8\n", 1, 8, 2, '\n'},
        {"", 0, 0, 1, EOF},
        {"twenty\n", 0, 0, 2, EOF},
    };
    for (const IntCase& c : kCases) {
        SCOPED_TRACE(c.input);
        Streams s;
        open_streams(s, c.input);
        ASSERT_NE(s.in, nullptr);
        constexpr int kUntouched = -77;
        int value = kUntouched;
        Console io{s.in, s.out};
        EXPECT_EQ(console_read_int(io, kPrompt, &value), c.status);
        EXPECT_EQ(value, c.status == 1 ? c.value : kUntouched);
        EXPECT_EQ(std::getc(s.in), c.nextChar);
        EXPECT_EQ(close_streams(s), repeated(kPrompt, c.prompts));
    }
}

// Away from a terminal a script answers one key per line: the next non-blank
// character, then the end of input as its own value.
TEST(ConsoleReadKeyOffTerminal, TakesTheNextNonBlankCharacter) {
    struct KeyCase {
        const char* input;
        int keys[4];  // expected reads, ending with CONSOLE_KEY_EOF
    };
    const KeyCase kCases[] = {
        {"", {CONSOLE_KEY_EOF}},
        {" \t\r\n\v\f", {CONSOLE_KEY_EOF}},
        {"Y\n", {'Y', CONSOLE_KEY_EOF}},
        {"  \n\n y\nN\n", {'y', 'N', CONSOLE_KEY_EOF}},
        {"ab", {'a', 'b', CONSOLE_KEY_EOF}},
        {"\xff\n", {0xff, CONSOLE_KEY_EOF}},  // byte 255 is a key, not the end
    };
    for (const KeyCase& c : kCases) {
        SCOPED_TRACE(c.input);
        Streams s;
        open_streams(s, c.input);
        ASSERT_NE(s.in, nullptr);
        Console io{s.in, s.out};
        for (int expected : c.keys) {
            EXPECT_EQ(console_read_key(io), expected);
            if (expected == CONSOLE_KEY_EOF) break;
        }
        EXPECT_EQ(console_read_key(io), CONSOLE_KEY_EOF);  // and it stays at the end
        EXPECT_EQ(close_streams(s), "");                   // no control codes, no echo
    }
}

// The rest runs the console layer in a child process whose streams are pipes
// or a pseudo-terminal, since whether a stream is a terminal is what it looks
// at; a child that waits where it must not is ended by an alarm.
namespace {

constexpr int kChildAlarmSeconds = 10;  // a child that hangs dies of SIGALRM
using child_session::Child;
using child_session::kWaitLimit;
using child_session::pump;
using child_session::terminal_mode;
using child_session::wait_for_text;
using child_session::wait_until;

using Body = void (*)(Console& io);

bool wait_for_key_mode(Child& child) {
    return wait_until(child, [&] { return (terminal_mode(child).c_lflag & ICANON) == 0; });
}

void type(const Child& child, const std::string& text) {
    ASSERT_EQ(write(child.to, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Reads to the end of the child's output and collects its status.
void finish(Child& child) {
    auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!child.closed && std::chrono::steady_clock::now() < deadline) pump(child, 50);
    if (!child.closed) kill(child.pid, SIGKILL);
    while (waitpid(child.pid, &child.status, 0) < 0 && errno == EINTR) {
    }
}

void run_body(Body body, Console io) {
    alarm(kChildAlarmSeconds);
    body(io);
    std::fflush(io.out);
    _exit(0);
}

// Starts body with standard input and output on a new pseudo-terminal, and
// the standard streams as its console.
Child start_on_terminal(Body body) {
    std::fflush(nullptr);
    Child child;
    int master = -1;
    child.pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (child.pid == 0) run_body(body, Console{stdin, stdout});
    child.from = child.to = master;
    return child;
}

// Starts body with a console on a new pseudo-terminal that is none of the
// child's standard streams (those stay what the test itself has), opened
// once for reading and once for writing.
Child start_on_own_terminal(Body body) {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
    std::fflush(nullptr);
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        close(master);
        run_body(body, Console{fdopen(slave, "r"), fdopen(dup(slave), "w")});
    }
    close(slave);
    child.from = child.to = master;
    return child;
}

// Starts body with a console on pipes; the input end stays open, so a read
// that waits for more would block.
Child start_on_pipes(Body body, const std::string& input) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return {};
    if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) return {};
    std::fflush(nullptr);
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        close(in[1]);
        close(out[0]);
        run_body(body, Console{fdopen(in[0], "r"), fdopen(out[1], "w")});
    }
    close(in[0]);
    close(out[1]);
    child.from = out[0];
    child.to = in[1];
    return child;
}

void close_child(Child& child) {
    close(child.from);
    if (child.to != child.from && child.to >= 0) close(child.to);
}

bool exited_cleanly(const Child& child) {
    return WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0;
}

}  // namespace

// A number typed with Enter, a line typed ahead, then a key: the key read drops
// both the Enter the number read left behind and the typed-ahead line, takes
// one key without Enter and without echo, and puts the line mode back.
TEST(ConsoleReadKeyAtTerminal, DiscardsTypeAheadAndReadsOneKeyWithoutEcho) {
    Child child = start_on_terminal([](Console& io) {
        int n = 0;
        console_read_int(io, "n? ", &n);
        // Wait until the typed-ahead line is there, so it surely has to be dropped.
        pollfd pfd{fileno(io.in), POLLIN, 0};
        poll(&pfd, 1, 5000);
        int key = console_read_key(io);
        struct termios mode {};
        tcgetattr(fileno(io.in), &mode);
        std::fprintf(io.out, "n=%d key=%d restored=%d\n", n, key,
                     (mode.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO));
    });
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(wait_for_text(child, "n? "));
    type(child, "42\rzz\r");
    ASSERT_TRUE(wait_for_key_mode(child));
    type(child, "k");
    finish(child);
    close_child(child);
    EXPECT_TRUE(exited_cleanly(child));
    // The number and the typed-ahead line are echoed in line mode; 'k' is not.
    EXPECT_EQ(child.screen, "n? 42\r\nzz\r\nn=42 key=107 restored=1\r\n");
}

// Ctrl-C at the key prompt, or a signal from outside, ends the program with that
// signal, and the terminal is back in line mode with echo.
TEST(ConsoleReadKeyAtTerminal, RestoresTheTerminalWhenInterrupted) {
    struct Interrupt {
        const char* typed;  // typed at the terminal, or nullptr
        int sent;           // sent with kill when nothing is typed
        int expected;       // the signal the child dies of
    };
    constexpr Interrupt kCases[] = {
        {"\x03", 0, SIGINT}, {nullptr, SIGTERM, SIGTERM}, {nullptr, SIGHUP, SIGHUP}};
    for (const Interrupt& c : kCases) {
        SCOPED_TRACE(c.expected);
        Child child = start_on_terminal([](Console& io) {
            std::fputs("key? ", io.out);
            console_read_key(io);
            std::fputs("not reached\n", io.out);
        });
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(wait_for_text(child, "key? "));
        ASSERT_TRUE(wait_for_key_mode(child));
        if (c.typed != nullptr) {
            type(child, c.typed);
        } else {
            kill(child.pid, c.sent);
        }
        finish(child);
        struct termios mode = terminal_mode(child);
        close_child(child);
        ASSERT_TRUE(WIFSIGNALED(child.status));
        EXPECT_EQ(WTERMSIG(child.status), c.expected);
        EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
        EXPECT_EQ(child.screen.find("not reached"), std::string::npos);
    }
}

// A terminal that is not standard input: the key read switches that terminal
// to key mode, reads the key from it, and puts that terminal back, also when
// a signal ends the program during the read.
TEST(ConsoleReadKeyAtTerminal, UsesTheTerminalOfItsOwnStream) {
    struct Ending {
        int sent;      // sent with kill, or 0: the key 'k' is typed
        int expected;  // the signal the child dies of, or 0: it exits
    };
    constexpr Ending kCases[] = {{0, 0}, {SIGTERM, SIGTERM}, {SIGHUP, SIGHUP}};
    for (const Ending& c : kCases) {
        SCOPED_TRACE(c.sent);
        Child child = start_on_own_terminal([](Console& io) {
            std::fputs("key? ", io.out);
            const int key = console_read_key(io);
            std::fprintf(io.out, "key=%d\n", key);
        });
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(wait_for_text(child, "key? "));
        ASSERT_TRUE(wait_for_key_mode(child));
        if (c.sent == 0) {
            type(child, "k");
        } else {
            kill(child.pid, c.sent);
        }
        finish(child);
        struct termios mode = terminal_mode(child);
        close_child(child);
        EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
        if (c.expected == 0) {
            EXPECT_TRUE(exited_cleanly(child));
            EXPECT_EQ(child.screen, "key? key=107\r\n");  // 'k' without echo
        } else {
            ASSERT_TRUE(WIFSIGNALED(child.status));
            EXPECT_EQ(WTERMSIG(child.status), c.expected);
            EXPECT_EQ(child.screen.find("key="), std::string::npos);
        }
    }
}

// What one trial of a whole-key read sets up in the child: the end-of-file
// character its terminal has (Ctrl-D unless the case changes it).
namespace {
struct KeyTrial {
    bool changeEndOfFile = false;
    cc_t endOfFile = 0;
};
KeyTrial keyTrial;  // set before each child starts; the child reads its copy
}  // namespace

// A key that sends several bytes (cursor and function keys, UTF-8 characters,
// Alt with a key) is one key, and none of its bytes is left over: the number
// typed next reads as typed. The terminal's settings after the key read equal
// those before it, byte for byte.
TEST(ConsoleReadKeyAtTerminal, TakesEveryByteOfAKeyAsOneKey) {
    struct WholeKeyCase {
        const char* name;
        const char* typed;   // in one write, as a terminal sends a key
        size_t length;       // bytes of typed (it may hold a NUL)
        int key;             // expected from console_read_key
        const char* number;  // what the number read then gets, typed "12" after it
        bool changeEndOfFile = false;
        cc_t endOfFile = 0;  // the terminal's end-of-file character, when changed
    };
    const WholeKeyCase kCases[] = {
        {"up arrow", "\x1b[A", 3, CONSOLE_KEY_OTHER, "12"},
        {"F1", "\x1bOP", 3, CONSOLE_KEY_OTHER, "12"},
        {"F5", "\x1b[15~", 5, CONSOLE_KEY_OTHER, "12"},
        {"Ctrl+Right", "\x1b[1;5C", 6, CONSOLE_KEY_OTHER, "12"},
        {"F1 of the Linux console", "\x1b[[A", 4, CONSOLE_KEY_OTHER, "12"},
        {"Alt+x", "\x1bx", 2, CONSOLE_KEY_OTHER, "12"},
        {"Alt+e acute", "\x1b\xc3\xa9", 3, CONSOLE_KEY_OTHER, "12"},
        {"Alt+up arrow", "\x1b\x1b[A", 4, CONSOLE_KEY_OTHER, "12"},
        {"e acute, two bytes", "\xc3\xa9", 2, CONSOLE_KEY_OTHER, "12"},
        {"euro sign, three bytes", "\xe2\x82\xac", 3, CONSOLE_KEY_OTHER, "12"},
        {"emoji, four bytes", "\xf0\x9f\x98\x80", 4, CONSOLE_KEY_OTHER, "12"},
        {"Escape alone", "\x1b", 1, 0x1b, "12"},
        {"a continuation byte alone", "\x80", 1, 0x80, "12"},
        {"a byte that starts no character", "\xff", 1, 0xff, "12"},
        {"a lead byte without its continuation", "\xc3", 1, 0xc3, "12"},
        // A byte that cannot continue the character starts the next answer.
        {"a lead byte and a digit",
         "\xc3"
         "5",
         2, 0xc3, "512"},
        {"a plain key", "y", 1, 'y', "12"},
        {"Ctrl-D", "\x04", 1, CONSOLE_KEY_EOF, "12"},
        {"Ctrl-D where Ctrl-E ends input", "\x04", 1, 4, "12", true, 5},
        {"Ctrl-E where Ctrl-E ends input", "\x05", 1, CONSOLE_KEY_EOF, "12", true, 5},
        {"NUL where no character ends input", "\0", 1, 0, "12", true, _POSIX_VDISABLE},
    };
    for (const WholeKeyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        keyTrial = KeyTrial{c.changeEndOfFile, c.endOfFile};
        Child child = start_on_terminal([](Console& io) {
            const int fd = fileno(io.in);
            struct termios before;
            std::memset(&before, 0, sizeof before);
            tcgetattr(fd, &before);
            if (keyTrial.changeEndOfFile) {
                before.c_cc[VEOF] = keyTrial.endOfFile;
                tcsetattr(fd, TCSANOW, &before);
            }
            std::fputs("key? ", io.out);
            const int key = console_read_key(io);
            struct termios after;
            std::memset(&after, 0, sizeof after);
            tcgetattr(fd, &after);
            const bool same = std::memcmp(&before, &after, sizeof before) == 0;
            double number = 0.0;
            console_read_double(io, "n? ", &number);
            std::fprintf(io.out, "key=%d same=%d n=%g\n", key, same, number);
        });
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(wait_for_text(child, "key? "));
        ASSERT_TRUE(wait_for_key_mode(child));
        type(child, std::string(c.typed, c.length));
        ASSERT_TRUE(wait_for_text(child, "n? "));
        ASSERT_TRUE(
            wait_until(child, [&] { return (terminal_mode(child).c_lflag & ICANON) != 0; }));
        type(child, "12\r");
        finish(child);
        close_child(child);
        EXPECT_TRUE(exited_cleanly(child));
        // Nothing of the key is echoed; the number's digits are, as typed.
        EXPECT_EQ(child.screen,
                  "key? n? 12\r\nkey=" + std::to_string(c.key) + " same=1 n=" + c.number + "\r\n");
    }
}

namespace {

// True when the process has taken sig (it is not pending) and sleeps
// again, as a key read does while it waits: whatever its handler did is done.
bool handled_and_waiting(pid_t pid, int sig) {
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) return false;
    bool pending = false;
    bool sleeping = false;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        unsigned long long mask = 0;
        char state = 0;
        if (std::sscanf(line, "SigPnd: %llx", &mask) == 1 ||
            std::sscanf(line, "ShdPnd: %llx", &mask) == 1) {
            pending = pending || (mask >> (sig - 1) & 1) != 0;
        } else if (std::sscanf(line, "State: %c", &state) == 1) {
            sleeping = state == 'S';
        }
    }
    std::fclose(status);
    return !pending && sleeping;
}

}  // namespace

// Where no shell controls the program's process group (a child of forkpty is
// the only member of its session's group), SIGTSTP does not stop it. The key
// read puts the terminal back for the stop that does not come, then goes on in
// key mode by itself: a key typed afterwards is taken without Enter and
// without echo, and the settings after the read equal those before.
TEST(ConsoleReadKeyAtTerminal, GoesOnWhenTheStopDoesNotHappen) {
    Child child = start_on_terminal([](Console& io) {
        const int fd = fileno(io.in);
        struct termios before;
        std::memset(&before, 0, sizeof before);
        tcgetattr(fd, &before);
        std::fputs("key? ", io.out);
        const int key = console_read_key(io);
        struct termios after;
        std::memset(&after, 0, sizeof after);
        tcgetattr(fd, &after);
        std::fprintf(io.out, "key=%d same=%d\n", key,
                     std::memcmp(&before, &after, sizeof before) == 0);
    });
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(wait_for_text(child, "key? "));
    ASSERT_TRUE(wait_for_key_mode(child));
    // Sent, not typed: once kill returns the signal is pending, so its handler
    // has run once it is not pending and the read sleeps again.
    ASSERT_EQ(kill(child.pid, SIGTSTP), 0);
    ASSERT_TRUE(wait_until(child, [&] { return handled_and_waiting(child.pid, SIGTSTP); }));
    EXPECT_EQ(terminal_mode(child).c_lflag & (ICANON | ECHO), 0u);
    type(child, "k");
    finish(child);
    close_child(child);
    EXPECT_TRUE(exited_cleanly(child));
    EXPECT_EQ(child.screen, "key? key=107 same=1\r\n");
}

TEST(ConsolePause, WaitsForOneKeyAtTerminal) {
    Child child = start_on_terminal([](Console& io) {
        console_clear_screen(io);
        console_pause(io);
        std::fputs("done\n", io.out);
    });
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(wait_for_text(child, "continue . . . "));
    ASSERT_TRUE(wait_for_key_mode(child));
    type(child, "x");
    finish(child);
    close_child(child);
    EXPECT_TRUE(exited_cleanly(child));
    EXPECT_EQ(child.screen, "\x1b[H\x1b[2J\x1b[3JPress any key to continue . . . \r\ndone\r\n");
}

// Without a terminal: no control codes, the pause does not wait (its input is
// an open pipe that never ends), and keys come one per non-blank character.
TEST(ConsoleWithoutTerminal, NeverBlocksAndTakesScriptedKeys) {
    Child child = start_on_pipes(
        [](Console& io) {
            console_clear_screen(io);
            console_pause(io);
            int first = console_read_key(io);
            std::fprintf(io.out, "key=%d\n", first);
        },
        " \n y\n");
    ASSERT_GT(child.pid, 0);
    finish(child);
    close_child(child);
    EXPECT_TRUE(exited_cleanly(child));
    EXPECT_EQ(child.screen, "Press any key to continue . . . \nkey=121\n");
}

TEST(ConsoleWithoutTerminal, ReportsEndOfInputAsItsOwnKey) {
    Child child = start_on_pipes(
        [](Console& io) { std::fprintf(io.out, "key=%d\n", console_read_key(io)); }, "");
    ASSERT_GT(child.pid, 0);
    close(child.to);  // the input ends
    child.to = -1;
    finish(child);
    close_child(child);
    EXPECT_TRUE(exited_cleanly(child));
    EXPECT_EQ(child.screen, "key=" + std::to_string(CONSOLE_KEY_EOF) + "\n");
}

// Memory streams on a process whose standard streams are a terminal: they are
// never taken for one. No control codes, the pause does not wait, keys come
// from the memory stream, and nothing reaches the terminal.
TEST(ConsoleWithoutTerminal, MemoryStreamsAreNeverATerminal) {
    Child child = start_on_terminal([](Console&) {
        Streams s;
        open_streams(s, " x\n");
        Console memory{s.in, s.out};
        console_clear_screen(memory);
        console_pause(memory);
        const int key = console_read_key(memory);
        const std::string written = close_streams(s);
        std::printf("key=%d written=[%s]\n", key, written.c_str());
    });
    ASSERT_GT(child.pid, 0);
    finish(child);
    close_child(child);
    EXPECT_TRUE(exited_cleanly(child));
    // The terminal shows each line end the child prints as "\r\n".
    EXPECT_EQ(child.screen, "key=120 written=[Press any key to continue . . . \r\n]\r\n");
}

// The screen clear looks at the output stream alone: on a terminal it writes
// the control codes, on a memory stream nothing, whatever the input is.
TEST(ConsoleClearScreen, DecidesByItsOutputStream) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    std::FILE* terminalIn = fdopen(slave, "r");
    std::FILE* terminalOut = fdopen(dup(slave), "w");
    ASSERT_NE(terminalIn, nullptr);
    ASSERT_NE(terminalOut, nullptr);
    Streams s;
    open_streams(s, "");

    Console toTerminal{s.in, terminalOut};
    console_clear_screen(toTerminal);
    Child screen;
    screen.from = master;
    const std::string codes = "\x1b[H\x1b[2J\x1b[3J";
    EXPECT_TRUE(wait_for_text(screen, codes));
    EXPECT_EQ(screen.screen, codes);

    Console toMemory{terminalIn, s.out};
    console_clear_screen(toMemory);
    EXPECT_EQ(close_streams(s), "");

    std::fclose(terminalOut);
    std::fclose(terminalIn);
    close(master);
}

namespace {

// What a hint's check was handed, for the tests below.
std::string gJudgedLine;
int gJudgements = 0;

bool judged_a_file(std::string_view line) {
    gJudgedLine = std::string(line);
    ++gJudgements;
    return line.rfind("key", 0) == 0;
}

constexpr ConsoleFileHint kKeyHint = {judged_a_file, "a file\n"};

}  // namespace

// The first line that holds more than white space is judged when the
// dialogue first reads it, never before, and only once; the numbers read are
// those of the input, and the caller's stream comes back when the watch ends.
TEST(ConsoleHintScope, JudgesTheFirstLineWhenItIsReadAndOnlyThen) {
    struct Case {
        const char* input;
        const char* judged;  // the line handed to the check ("" for none)
        const char* said;
        int value;  // the first whole number read (0: none)
    };
    const Case kCases[] = {
        {"\n  \n7 8\nkey = 1\n", "7 8\n", "", 7},
        {"key = 1\n5\n", "key = 1\n", "a file\n", 5},
        {"\n\nkey\n", "key\n", "a file\n", 0},
        {"", "", "", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.input);
        gJudgedLine.clear();
        gJudgements = 0;
        Streams s;
        open_streams(s, c.input);
        char* errText = nullptr;
        size_t errSize = 0;
        std::FILE* err = open_memstream(&errText, &errSize);
        ASSERT_NE(err, nullptr);
        Console io{s.in, s.out, err};
        int value = 0;
        {
            const ConsoleHintScope scope(io, kKeyHint);
            EXPECT_NE(io.in, s.in);
            EXPECT_EQ(std::ftell(s.in), 0);  // nothing read ahead of the dialogue
            EXPECT_EQ(gJudgements, 0);
            console_read_int(io, kPrompt, &value);
            EXPECT_EQ(value, c.value);
            int second = 0;
            console_read_int(io, kPrompt, &second);
        }
        EXPECT_EQ(io.in, s.in);
        std::fclose(err);
        EXPECT_EQ(std::string(errText, errSize), c.said);
        std::free(errText);
        close_streams(s);
        EXPECT_EQ(gJudgedLine, c.judged);
        EXPECT_EQ(gJudgements, *c.judged ? 1 : 0);
    }
}

// A line without an end is judged by its first CONSOLE_HINT_LINE bytes, so
// an endless one (/dev/zero) never piles up; without an error stream the
// input is not watched at all.
TEST(ConsoleHintScope, JudgesAtMostALineOfBoundedLength) {
    const std::string endless(3 * CONSOLE_HINT_LINE, 'k');
    gJudgedLine.clear();
    Streams s;
    open_streams(s, endless.c_str());
    std::FILE* err = std::fopen("/dev/null", "w");
    ASSERT_NE(err, nullptr);
    Console io{s.in, s.out, err};
    {
        const ConsoleHintScope scope(io, kKeyHint);
        int value = 0;
        EXPECT_EQ(console_read_int(io, kPrompt, &value), 0);
    }
    std::fclose(err);
    close_streams(s);
    EXPECT_EQ(gJudgedLine, endless.substr(0, CONSOLE_HINT_LINE));

    open_streams(s, "key = 1\n");
    Console quiet{s.in, s.out};
    {
        const ConsoleHintScope scope(quiet, kKeyHint);
        EXPECT_EQ(quiet.in, s.in);
    }
    close_streams(s);
}
