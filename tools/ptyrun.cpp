// ptyrun: runs a program on a pseudo-terminal and plays a script against it,
// the way a person at the keyboard would. Writes everything the program shows
// on the terminal (echo, "\r\n" line ends and control sequences included) to
// standard output, for comparison with a golden transcript.
//
//   ptyrun SCRIPT PROGRAM [ARGS...]
//
// Script lines (text after the command word; escapes \n \r \t \e \s \\, and \xHH
// for the byte with hex value HH, such as \x04 for Ctrl-D):
//   expect TEXT   wait until TEXT appears in the output after the last match
//   line TEXT     wait until the terminal is in line mode (canonical input), then type TEXT
//   key TEXT      wait until the terminal reads single keys (non-canonical), then type TEXT
//   # ...         comment; blank lines are ignored
// Typing only after the program switched its terminal mode keeps a typed key from
// being discarded or echoed by a mode change that comes after it.
//
// Exit status: the program's, when the script ran through; 125 when a wait timed
// out, the script is bad or the program died of a signal.

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/child_session.h"

namespace {

constexpr int kFailure = 125;

// The program on the terminal: what it showed so far (child_session's Child,
// from and to both the master side) and how far the script has matched it.
struct Session {
    child_session::Child child;
    size_t matchedUpTo = 0;  // expect searches after this offset
};
Session session;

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
            case 'x':
                if (i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                    std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                    out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    out += c;
                }
                break;
            default: out += c; break;
        }
    }
    return out;
}

bool line_mode(bool wanted) {
    struct termios mode {};
    // On Linux the master reports the settings of the program's side.
    if (tcgetattr(session.child.to, &mode) != 0) return false;
    return ((mode.c_lflag & ICANON) != 0) == wanted;
}

bool type(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t put = write(session.child.to, text.data() + done, text.size() - done);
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
        const std::string& screen = session.child.screen;
        ok = child_session::wait_until(session.child, [&] {
            return screen.find(text, session.matchedUpTo) != std::string::npos;
        });
        if (ok) session.matchedUpTo = screen.find(text, session.matchedUpTo) + text.size();
    } else if (command == "line" || command == "key") {
        bool wanted = command == "line";
        ok = child_session::wait_until(session.child, [&] { return line_mode(wanted); }) &&
             type(text);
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
    child_session::Child& child = session.child;
    int master = -1;
    child.pid = forkpty(&master, nullptr, nullptr, &size);
    if (child.pid < 0) {
        std::perror("ptyrun: forkpty");
        return kFailure;
    }
    if (child.pid == 0) {
        execv(argv[2], argv + 2);
        std::perror("ptyrun: exec");
        _exit(127);
    }
    child.from = child.to = master;

    bool scriptOk = true;
    std::string raw;
    for (int number = 1; scriptOk && std::getline(script, raw); ++number) {
        scriptOk = run_line(raw, number);
    }
    // Read to the end of the program's output, then collect its status.
    const auto deadline = std::chrono::steady_clock::now() + child_session::kWaitLimit;
    while (scriptOk && !child.closed && std::chrono::steady_clock::now() < deadline) {
        child_session::pump(child, 50);
    }
    if (!child.closed) {
        if (scriptOk) std::fprintf(stderr, "ptyrun: the program did not end\n");
        kill(child.pid, SIGKILL);
        scriptOk = false;
    }
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(master);
    std::fwrite(child.screen.data(), 1, child.screen.size(), stdout);
    std::fflush(stdout);
    if (!scriptOk) return kFailure;
    if (!WIFEXITED(status)) {
        std::fprintf(stderr, "ptyrun: the program died of signal %d\n", WTERMSIG(status));
        return kFailure;
    }
    return WEXITSTATUS(status);
}
