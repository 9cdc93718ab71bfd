// ptyrun: runs a program on a pseudo-terminal and plays a script against it,
// the way a person at the keyboard would. Writes everything the program shows
// on the terminal (echo, "\r\n" line ends and control sequences included) to
// standard output, for comparison with a golden transcript.
//
//   ptyrun SCRIPT PROGRAM [ARGS...]
//
// Script lines (text after the command word; escapes \n \r \t \e \s \\):
//   expect TEXT   wait until TEXT appears in the output after the last match
//   line TEXT     wait until the terminal is in line mode (canonical input), then type TEXT
//   key TEXT      wait until the terminal reads single keys (non-canonical), then type TEXT
//   # ...         comment; blank lines are ignored
// Typing only after the program switched its terminal mode keeps a typed key from
// being discarded or echoed by a mode change that comes after it.
//
// Exit status: the program's, when the script ran through; 125 when a wait timed
// out, the script is bad or the program died of a signal.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int kFailure = 125;
constexpr auto kWaitLimit = std::chrono::seconds(10);

struct Session {
    int master = -1;
    pid_t child = -1;
    std::string screen;      // everything read from the terminal so far
    size_t matchedUpTo = 0;  // expect searches after this offset
    bool closed = false;     // the program closed its side of the terminal
};
Session session;

// Reads what the program has written, waiting up to timeoutMs for it.
void pump(int timeoutMs) {
    if (session.closed) return;
    pollfd pfd{session.master, POLLIN, 0};
    if (poll(&pfd, 1, timeoutMs) <= 0) return;
    char buffer[4096];
    ssize_t got = read(session.master, buffer, sizeof buffer);
    if (got > 0) {
        session.screen.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        session.closed = true;  // EIO: the program's side is gone
    }
}

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        switch (c) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'e': out += '\x1b'; break;
            case 's': out += ' '; break;
            default: out += c; break;
        }
    }
    return out;
}

// Waits until ready() holds, reading output meanwhile. False on timeout or
// when the program closed the terminal first.
template <typename Ready>
bool wait_until(Ready ready) {
    auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!ready()) {
        if (session.closed || std::chrono::steady_clock::now() > deadline) return false;
        pump(10);
    }
    return true;
}

bool line_mode(bool wanted) {
    struct termios mode {};
    // On Linux the master reports the settings of the program's side.
    if (tcgetattr(session.master, &mode) != 0) return false;
    return ((mode.c_lflag & ICANON) != 0) == wanted;
}

bool type(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t put = write(session.master, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// Runs one script line; false (with a message on stderr) when it failed.
bool run_line(const std::string& raw, int number) {
    if (raw.empty() || raw[0] == '#') return true;
    size_t space = raw.find(' ');
    std::string command = raw.substr(0, space);
    std::string text = space == std::string::npos ? "" : unescape(raw.substr(space + 1));
    bool ok = false;
    if (command == "expect") {
        ok = wait_until(
            [&] { return session.screen.find(text, session.matchedUpTo) != std::string::npos; });
        if (ok) session.matchedUpTo = session.screen.find(text, session.matchedUpTo) + text.size();
    } else if (command == "line" || command == "key") {
        bool wanted = command == "line";
        ok = wait_until([&] { return line_mode(wanted); }) && type(text);
    } else {
        std::fprintf(stderr, "ptyrun: line %d: unknown command '%s'\n", number, command.c_str());
        return false;
    }
    if (!ok) std::fprintf(stderr, "ptyrun: line %d: '%s' did not happen\n", number, raw.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ptyrun SCRIPT PROGRAM [ARGS...]\n");
        return kFailure;
    }
    std::ifstream script(argv[1]);
    if (!script) {
        std::fprintf(stderr, "ptyrun: cannot read %s\n", argv[1]);
        return kFailure;
    }
    std::fflush(stdout);
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    session.child = forkpty(&session.master, nullptr, nullptr, &size);
    if (session.child < 0) {
        std::perror("ptyrun: forkpty");
        return kFailure;
    }
    if (session.child == 0) {
        execv(argv[2], argv + 2);
        std::perror("ptyrun: exec");
        _exit(127);
    }

    bool scriptOk = true;
    std::string raw;
    for (int number = 1; scriptOk && std::getline(script, raw); ++number) {
        scriptOk = run_line(raw, number);
    }
    // Read to the end of the program's output, then collect its status.
    auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (scriptOk && !session.closed && std::chrono::steady_clock::now() < deadline) pump(50);
    if (!session.closed) {
        if (scriptOk) std::fprintf(stderr, "ptyrun: the program did not end\n");
        kill(session.child, SIGKILL);
        scriptOk = false;
    }
    int status = 0;
    while (waitpid(session.child, &status, 0) < 0 && errno == EINTR) {
    }
    close(session.master);
    std::fwrite(session.screen.data(), 1, session.screen.size(), stdout);
    std::fflush(stdout);
    if (!scriptOk) return kFailure;
    if (!WIFEXITED(status)) {
        std::fprintf(stderr, "ptyrun: the program died of signal %d\n", WTERMSIG(status));
        return kFailure;
    }
    return WEXITSTATUS(status);
}
