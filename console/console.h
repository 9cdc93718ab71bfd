#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// The console layer shared by the three dialogue programs: clearing the
// screen, the single-key read without echo, the pause, and the number reads,
// each on the pair of streams of a Console. Whether a stream is a terminal is
// decided per stream: the key reads look at the input stream, the screen clear
// at the output stream; a stream without a file descriptor (a memory stream)
// is never a terminal. On a terminal the layer behaves like a text console;
// on a pipe, a file or a memory stream it never blocks on a key and never
// writes control codes.

// The streams a dialogue talks on; the program passes the standard ones.
// The streams stay the caller's: nothing here closes them. err takes what is
// said beside the dialogue (ConsoleFileHint); nothing is said when it is null.
struct Console {
    std::FILE* in = stdin;
    std::FILE* out = stdout;
    std::FILE* err = nullptr;
};

// Returned by console_read_key at the end of input, and for Ctrl-D (the
// terminal's end-of-file character) at a terminal; callers treat it as "stop".
constexpr int CONSOLE_KEY_EOF = -1;

// Returned by console_read_key at a terminal for a key that sends several
// bytes: a character beyond ASCII (UTF-8), a cursor or function key (an
// escape sequence such as ESC [ A or ESC O P), or a key with Alt (ESC and the
// key). It is no character code, so it answers no question a dialogue asks.
constexpr int CONSOLE_KEY_OTHER = -2;

// Clears the screen and homes the cursor with ANSI escape sequences when
// io.out is a terminal; does nothing otherwise.
void console_clear_screen(Console& io);

// Reads one key. When io.in is a terminal: flushes io.out, discards whatever
// was typed ahead (also what the number reads left buffered, such as the Enter
// of the last answer), then waits for one key without echo and without Enter
// on io.in's descriptor, and reads all the bytes that key sends, so none of
// them is left for the next read or for the shell:
//   - a key of one byte gives its code (0-255); so does ESC alone, when no
//     byte follows it within a short time, and a byte that starts no UTF-8
//     character;
//   - a UTF-8 character of two to four bytes, an escape sequence (ESC [ or
//     ESC O up to its final byte, as cursor and function keys send) and ESC
//     followed by a key (Alt) give CONSOLE_KEY_OTHER;
//   - the terminal's end-of-file character (Ctrl-D unless changed with stty)
//     gives CONSOLE_KEY_EOF, as does a terminal that is gone.
// A byte that arrives with a key but cannot belong to it is left in io.in for
// the next number read. The terminal's settings are restored on every path:
// when SIGINT, SIGTERM, SIGHUP or SIGQUIT arrives, and before the program stops
// on Ctrl-Z (SIGTSTP); when it continues (SIGCONT) the read switches the
// terminal back and goes on waiting for the key. A signal that is ignored (as
// nohup ignores SIGHUP) stays ignored. The handlers are in place only during
// the read; the previous ones are put back after it.
// Otherwise: flushes io.out and takes the next non-blank character of io.in.
// Returns the character code (0-255), CONSOLE_KEY_OTHER (at a terminal only),
// or CONSOLE_KEY_EOF at the end of input.
int console_read_key(Console& io);

// Prints "Press any key to continue . . . " on io.out, waits for a key when
// io.in is a terminal (never blocks otherwise), then ends the line.
void console_pause(Console& io);

// Number reads with scanf "%d" / "%lf" semantics on io.in: leading white space
// (line ends included) is skipped, and a number must end at white space or at
// the end of input. The prompt is printed on io.out (and flushed) first; when
// the next item holds no number, or a number that runs into other characters
// ("2.5" where a whole number is asked, "100,5"), the rest of its line is
// discarded and the prompt is printed again. Several numbers on one line,
// separated by white space, answer several prompts. Return 1 with *value set,
// or 0 at the end of input (*value is then left unchanged). A finite input can
// only repeat a prompt once per line it holds. A whole number beyond the int
// range reads as INT_MAX or INT_MIN.
int console_read_int(Console& io, const char* prompt, int* value);
int console_read_double(Console& io, const char* prompt, double* value);

// A hint for input that is a file meant for the program's command line, fed
// to the dialogue instead ("evapdesign < textbook.case"): looks_like_file
// judges the first line of input that holds more than white space (at most
// CONSOLE_HINT_LINE bytes of it); message is what io.err is told then, one
// line with its line end.
struct ConsoleFileHint {
    bool (*looks_like_file)(std::string_view line) = nullptr;
    const char* message = nullptr;
};
constexpr std::size_t CONSOLE_HINT_LINE = 4096;  // bytes

// While it lives, a dialogue's input is watched for a file given by mistake:
// when io.in is not a terminal and io.err is set, io.in is replaced by a
// stream that reads the same bytes from it, a line (or CONSOLE_HINT_LINE
// bytes) at a time, and hands the first line that holds more than white
// space to hint.looks_like_file when the dialogue first reads from it (never
// sooner, so a script that answers prompts as they come is served as
// before). When the line looks like a file, hint.message goes to io.err,
// once. What the dialogue reads and prints is unchanged. The destructor puts
// the caller's io.in back; what was read ahead of the dialogue is dropped.
class ConsoleHintScope {
   public:
    ConsoleHintScope(Console& io, const ConsoleFileHint& hint);
    ~ConsoleHintScope();
    ConsoleHintScope(const ConsoleHintScope&) = delete;
    ConsoleHintScope& operator=(const ConsoleHintScope&) = delete;

    // The watch on the caller's input: its stream, the hint, the line read
    // ahead of the dialogue and how much of it the dialogue has had.
    struct Watch {
        std::FILE* source = nullptr;
        std::FILE* err = nullptr;
        ConsoleFileHint hint;
        std::string line;
        std::size_t served = 0;
        bool judged = false;
    };

   private:
    Console& io_;
    std::FILE* source_;
    Watch watch_;
    std::FILE* watched_ = nullptr;
};
