#include "console/console.h"

#include <poll.h>
#include <stdio_ext.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The terminal a key read has switched to key mode: its descriptor, its
// settings before the read (saved) and during it (keys). Kept here so that the
// signal handlers can put either back; fd, saved and keys are set before
// active, and the handlers read them only while active.
struct KeyReadState {
    struct termios saved {};
    struct termios keys {};
    volatile sig_atomic_t fd = -1;
    volatile sig_atomic_t active = 0;
};
KeyReadState keyRead;

constexpr int ESC = 0x1b;
constexpr int KEY_GAP_MS = 50;        // ms: the bytes of one key arrive together
constexpr int LONGEST_SEQUENCE = 32;  // bytes after ESC [ read at most as one key

// Puts the terminal back, then lets the signal do what it would have done.
extern "C" void restore_and_reraise(int sig) {
    if (keyRead.active) {
        tcsetattr(keyRead.fd, TCSANOW, &keyRead.saved);
        keyRead.active = 0;
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Ctrl-Z: the shell gets the terminal with the settings it had, and the
// program stops as it would without this handler. When it goes on (or when
// the stop does not happen, as in a process group no shell controls) the
// read needs key mode again. Only async-signal-safe calls; errno is kept for
// the read this interrupts.
extern "C" void restore_and_stop(int sig) {
    const int interruptedErrno = errno;
    if (keyRead.active) tcsetattr(keyRead.fd, TCSANOW, &keyRead.saved);
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction self {};
    sigaction(sig, &stop, &self);
    raise(sig);  // held back while this handler runs: the signal is blocked
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);  // the program stops here
    sigaction(sig, &self, nullptr);
    if (keyRead.active) tcsetattr(keyRead.fd, TCSANOW, &keyRead.keys);
    errno = interruptedErrno;
}

// The program goes on after a stop (Ctrl-Z and fg, or SIGSTOP and SIGCONT):
// whoever had the terminal meanwhile may have changed its settings.
extern "C" void reapply_key_mode(int) {
    const int interruptedErrno = errno;
    if (keyRead.active) tcsetattr(keyRead.fd, TCSANOW, &keyRead.keys);
    errno = interruptedErrno;
}

// The handlers in place during a key read. A signal the program was told to
// ignore (nohup ignores SIGHUP) stays ignored: taking it over would end or
// stop the program where it would not. SIGCONT continues the program whatever
// its handler, so it is always taken over.
struct KeyReadHandler {
    int sig;
    void (*handler)(int);
    bool keepIgnored;
};
constexpr KeyReadHandler KEY_READ_HANDLERS[] = {
    {SIGINT, restore_and_reraise, true}, {SIGTERM, restore_and_reraise, true},
    {SIGHUP, restore_and_reraise, true}, {SIGQUIT, restore_and_reraise, true},
    {SIGTSTP, restore_and_stop, true},   {SIGCONT, reapply_key_mode, false},
};
constexpr size_t HANDLER_COUNT = std::size(KEY_READ_HANDLERS);

// A stream is a terminal when it has a descriptor and that is a terminal; a
// memory stream has none (fileno gives -1).
bool is_terminal(std::FILE* stream) {
    const int fd = fileno(stream);
    return fd >= 0 && isatty(fd) == 1;
}

// One byte from the terminal. waitMs < 0 waits as long as it takes; otherwise
// at most waitMs. Returns the byte, or -1 when none came in time, the
// terminal is gone or the read fails. A signal that interrupts the wait (a
// stop and the continuation) does not end it.
int next_byte(int fd, int waitMs) {
    for (;;) {
        if (waitMs >= 0) {
            pollfd ready{fd, POLLIN, 0};
            const int got = poll(&ready, 1, waitMs);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return -1;
        }
        unsigned char byte = 0;
        const ssize_t got = read(fd, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && errno == EINTR) continue;
        return -1;
    }
}

// The bytes of one key as they are read: a terminal sends all of them at
// once, so the key ends where no further byte comes within KEY_GAP_MS.
struct KeyBytes {
    int fd = -1;
    std::FILE* in = nullptr;  // where a byte that is not part of the key goes back
    int count = 0;
};

int take(KeyBytes& key) {
    const int byte = next_byte(key.fd, KEY_GAP_MS);
    if (byte >= 0) ++key.count;
    return byte;
}

// A byte that came with the key but cannot belong to it starts what is typed
// next: the next number read gets it, the next key read drops it with the
// rest of what was typed ahead. One byte at most per key, as ungetc allows.
void give_back(KeyBytes& key, int byte) {
    --key.count;
    std::ungetc(byte, key.in);
}

// The continuation bytes a UTF-8 lead byte announces; 0 for ASCII and for a
// byte that starts no character (a continuation byte, C0, C1, F5-FF).
int continuation_bytes(int lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return 0;
}

void read_character_rest(KeyBytes& key, int lead) {
    for (int i = continuation_bytes(lead); i > 0; --i) {
        const int byte = take(key);
        if (byte < 0) return;
        if ((byte & 0xC0) != 0x80) {
            give_back(key, byte);
            return;
        }
    }
}

// After ESC [ or ESC O: parameter and intermediate bytes (0x20-0x3F) up to
// the final byte (0x40-0x7E). The Linux console sends F1-F5 as ESC [ [ A to
// ESC [ [ E, where the second '[' is followed by the final byte.
void read_sequence_rest(KeyBytes& key, int introducer) {
    for (int i = 0; i < LONGEST_SEQUENCE; ++i) {
        const int byte = take(key);
        if (byte < 0) return;
        if (i == 0 && introducer == '[' && byte == '[') {
            take(key);
            return;
        }
        if (byte >= 0x40 && byte <= 0x7E) return;
        if (byte < 0x20 || byte > 0x3F) {
            give_back(key, byte);
            return;
        }
    }
}

// After ESC: nothing (the Escape key itself), an escape sequence, or the key
// pressed with Alt, which may itself be a character of several bytes or, once,
// a key that starts with ESC (Alt with a cursor key: ESC ESC [ A).
void read_escape_rest(KeyBytes& key, bool altOfEscape) {
    const int byte = take(key);
    if (byte < 0) return;
    if (byte == '[' || byte == 'O') {
        read_sequence_rest(key, byte);
    } else if (byte == ESC) {
        if (altOfEscape) read_escape_rest(key, false);
    } else {
        read_character_rest(key, byte);
    }
}

// The whole key that starts with first: CONSOLE_KEY_EOF for the terminal's
// end-of-file character, the byte itself for a key of one byte,
// CONSOLE_KEY_OTHER for a key of several.
int read_key_rest(KeyBytes& key, int first, cc_t endOfFile) {
    if (endOfFile != _POSIX_VDISABLE && first == endOfFile) return CONSOLE_KEY_EOF;
    key.count = 1;
    if (first == ESC) {
        read_escape_rest(key, true);
    } else {
        read_character_rest(key, first);
    }
    return key.count == 1 ? first : CONSOLE_KEY_OTHER;
}

// One key from the terminal behind io.in, no echo, no Enter: non-canonical
// mode, one byte per read, then the rest of the key's bytes as they come.
// Signals stay enabled, so Ctrl-C still interrupts and Ctrl-Z still stops.
int read_terminal_key(Console& io) {
    std::fflush(io.out);
    // What the number reads left in the stdio buffer and what was typed ahead
    // both belong to earlier answers.
    __fpurge(io.in);
    const int fd = fileno(io.in);
    if (tcgetattr(fd, &keyRead.saved) != 0) return CONSOLE_KEY_EOF;
    keyRead.keys = keyRead.saved;
    keyRead.keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keyRead.keys.c_cc[VMIN] = 1;
    keyRead.keys.c_cc[VTIME] = 0;
    const cc_t endOfFile = keyRead.saved.c_cc[VEOF];

    struct sigaction previous[HANDLER_COUNT];
    struct sigaction handler {};
    sigemptyset(&handler.sa_mask);
    sigaddset(&handler.sa_mask, SIGTSTP);  // a stop and a continuation never
    sigaddset(&handler.sa_mask, SIGCONT);  // interleave their terminal changes
    sigset_t handled;
    sigemptyset(&handled);
    for (size_t i = 0; i < HANDLER_COUNT; ++i) {
        const KeyReadHandler& h = KEY_READ_HANDLERS[i];
        sigaddset(&handled, h.sig);
        sigaction(h.sig, nullptr, &previous[i]);
        if (h.keepIgnored && previous[i].sa_handler == SIG_IGN) continue;
        handler.sa_handler = h.handler;
        sigaction(h.sig, &handler, nullptr);
    }
    keyRead.fd = fd;
    keyRead.active = 1;
    tcsetattr(fd, TCSAFLUSH, &keyRead.keys);  // TCSAFLUSH drops typed-ahead input

    KeyBytes key{fd, io.in, 0};
    const int first = next_byte(fd, -1);
    const int result = first < 0 ? CONSOLE_KEY_EOF : read_key_rest(key, first, endOfFile);

    // Blocked until the previous handlers are back, so that no stop or
    // continuation switches the terminal to key mode after it is restored.
    sigset_t before;
    sigprocmask(SIG_BLOCK, &handled, &before);
    tcsetattr(fd, TCSANOW, &keyRead.saved);
    keyRead.active = 0;
    for (size_t i = 0; i < HANDLER_COUNT; ++i) {
        sigaction(KEY_READ_HANDLERS[i].sig, &previous[i], nullptr);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return result;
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

namespace {

bool holds_more_than_blanks(const std::string& line) {
    for (char c : line) {
        if (!std::isspace(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

// The watched stream's reads: the next line of the source (up to
// CONSOLE_HINT_LINE bytes, so an input without line ends never piles up),
// then as much of it as asked for. A line at a time, as a terminal gives
// them: a pipe is read no further than the dialogue's answers need.
ssize_t read_watched(void* cookie, char* buffer, std::size_t size) {
    auto* watch = static_cast<ConsoleHintScope::Watch*>(cookie);
    if (watch->served == watch->line.size()) {
        watch->line.clear();
        watch->served = 0;
        int c;
        while (watch->line.size() < CONSOLE_HINT_LINE && (c = std::getc(watch->source)) != EOF) {
            watch->line.push_back(static_cast<char>(c));
            if (c == '\n') break;
        }
        if (!watch->judged && holds_more_than_blanks(watch->line)) {
            watch->judged = true;
            if (watch->hint.looks_like_file(watch->line)) {
                std::fputs(watch->hint.message, watch->err);
                std::fflush(watch->err);
            }
        }
    }
    const std::size_t count = std::min(size, watch->line.size() - watch->served);
    std::memcpy(buffer, watch->line.data() + watch->served, count);
    watch->served += count;
    return static_cast<ssize_t>(count);
}

}  // namespace

ConsoleHintScope::ConsoleHintScope(Console& io, const ConsoleFileHint& hint)
    : io_(io), source_(io.in) {
    if (io.err == nullptr || hint.looks_like_file == nullptr || hint.message == nullptr ||
        is_terminal(io.in)) {
        return;
    }
    watch_.source = io.in;
    watch_.err = io.err;
    watch_.hint = hint;
    cookie_io_functions_t functions{};
    functions.read = read_watched;
    watched_ = fopencookie(&watch_, "r", functions);
    if (watched_ != nullptr) io.in = watched_;  // unwatched when it cannot be opened
}

ConsoleHintScope::~ConsoleHintScope() {
    io_.in = source_;
    if (watched_ != nullptr) std::fclose(watched_);
}
