#include "console/console.h"

#include <stdio_ext.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <iterator>

namespace {

// The terminal settings in force before a key read switched to raw input, and
// the descriptor of that terminal. Kept here so that a signal handler can put
// them back; the descriptor is set before active, and both are read by the
// handler only while active.
struct KeyReadState {
    struct termios saved {};
    volatile sig_atomic_t fd = -1;
    volatile sig_atomic_t active = 0;
};
KeyReadState keyRead;

constexpr int kRestoreSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Puts the terminal back, then lets the signal do what it would have done.
extern "C" void restore_and_reraise(int sig) {
    if (keyRead.active) {
        tcsetattr(keyRead.fd, TCSANOW, &keyRead.saved);
        keyRead.active = 0;
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// A stream is a terminal when it has a descriptor and that is a terminal; a
// memory stream has none (fileno gives -1).
bool is_terminal(std::FILE* stream) {
    const int fd = fileno(stream);
    return fd >= 0 && isatty(fd) == 1;
}

// One key from the terminal behind io.in, no echo, no Enter: non-canonical
// mode with one byte per read. Signals stay enabled, so Ctrl-C still
// interrupts.
int read_terminal_key(Console& io) {
    std::fflush(io.out);
    // What the number reads left in the stdio buffer and what was typed ahead
    // both belong to earlier answers.
    __fpurge(io.in);
    const int fd = fileno(io.in);
    if (tcgetattr(fd, &keyRead.saved) != 0) return CONSOLE_KEY_EOF;
    struct termios raw = keyRead.saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    struct sigaction previous[std::size(kRestoreSignals)];
    struct sigaction handler {};
    handler.sa_handler = restore_and_reraise;
    sigemptyset(&handler.sa_mask);
    for (size_t i = 0; i < std::size(kRestoreSignals); ++i) {
        // A signal the program was told to ignore (nohup ignores SIGHUP) stays
        // ignored: taking it over would end the program where it would not end.
        sigaction(kRestoreSignals[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN) sigaction(kRestoreSignals[i], &handler, nullptr);
    }
    keyRead.fd = fd;
    keyRead.active = 1;
    tcsetattr(fd, TCSAFLUSH, &raw);  // TCSAFLUSH drops typed-ahead input

    unsigned char key = 0;
    ssize_t got;
    do {
        got = read(fd, &key, 1);
    } while (got < 0 && errno == EINTR);

    tcsetattr(fd, TCSANOW, &keyRead.saved);
    keyRead.active = 0;
    for (size_t i = 0; i < std::size(kRestoreSignals); ++i) {
        sigaction(kRestoreSignals[i], &previous[i], nullptr);
    }
    return got == 1 ? key : CONSOLE_KEY_EOF;
}

// Drops the rest of the current input line, its line end included.
void discard_line(std::FILE* in) {
    int c;
    do {
        c = std::getc(in);
    } while (c != '\n' && c != EOF);
}

// True when the number just converted ends where an answer may end: at white
// space or at the end of input. The character looked at is put back.
bool ends_the_number(std::FILE* in) {
    int c = std::getc(in);
    if (c == EOF) return true;
    std::ungetc(c, in);
    return std::isspace(c) != 0;
}

// Shared loop of the number reads: prompt, try one scanf conversion, and on a
// mismatch drop the offending line and prompt again. A number that runs into
// other characters ("2.5" for a whole number, "100,5", "14.7psia") is not the
// answer typed, so it is refused the same way instead of being split.
template <typename T>
int read_number(std::FILE* in, std::FILE* out, const char* prompt, const char* format, T* value) {
    for (;;) {
        std::fputs(prompt, out);
        std::fflush(out);
        T read{};
        int got = std::fscanf(in, format, &read);
        if (got == 1 && ends_the_number(in)) {
            *value = read;
            return 1;
        }
        if (got == EOF) return 0;
        discard_line(in);
        if (std::feof(in)) return 0;
    }
}

// The next non-blank character of a stream that is not a terminal: a script
// answers one key per line.
int read_scripted_key(std::FILE* in) {
    int c;
    do {
        c = std::getc(in);
    } while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
    return c == EOF ? CONSOLE_KEY_EOF : c;
}

}  // namespace

void console_clear_screen(Console& io) {
    if (!is_terminal(io.out)) return;
    std::fputs("\x1b[H\x1b[2J\x1b[3J", io.out);
    std::fflush(io.out);
}

int console_read_key(Console& io) {
    if (is_terminal(io.in)) return read_terminal_key(io);
    std::fflush(io.out);
    return read_scripted_key(io.in);
}

void console_pause(Console& io) {
    std::fputs("Press any key to continue . . . ", io.out);
    std::fflush(io.out);
    if (is_terminal(io.in)) read_terminal_key(io);
    std::fputs("\n", io.out);
    std::fflush(io.out);
}

int console_read_int(Console& io, const char* prompt, int* value) {
    // Read wide and clamp, so that an over-long count can never wrap.
    long wide = 0;
    if (!read_number(io.in, io.out, prompt, "%ld", &wide)) return 0;
    *value = wide > INT_MAX ? INT_MAX : wide < INT_MIN ? INT_MIN : static_cast<int>(wide);
    return 1;
}

int console_read_double(Console& io, const char* prompt, double* value) {
    return read_number(io.in, io.out, prompt, "%lf", value);
}
