#pragma once

#include <cstdio>

// The console layer shared by the three dialogue programs: clearing the
// screen, the single-key read without echo, the pause, and the number reads,
// each on the pair of streams of a Console. Whether a stream is a terminal is
// decided per stream: the key reads look at the input stream, the screen clear
// at the output stream; a stream without a file descriptor (a memory stream)
// is never a terminal. On a terminal the layer behaves like a text console;
// on a pipe, a file or a memory stream it never blocks on a key and never
// writes control codes.

// The streams a dialogue talks on; the program passes the standard ones.
// The streams stay the caller's: nothing here closes them.
struct Console {
    std::FILE* in = stdin;
    std::FILE* out = stdout;
};

// Returned by console_read_key at the end of input; callers treat it as "stop".
constexpr int CONSOLE_KEY_EOF = -1;

// Clears the screen and homes the cursor with ANSI escape sequences when
// io.out is a terminal; does nothing otherwise.
void console_clear_screen(Console& io);

// Reads one key. When io.in is a terminal: flushes io.out, discards whatever
// was typed ahead (also what the number reads left buffered, such as the Enter
// of the last answer), then waits for one key without echo and without Enter
// on io.in's descriptor; that terminal's settings are restored on every path,
// also when SIGINT, SIGTERM, SIGHUP or SIGQUIT arrives (a signal that is
// ignored, as nohup ignores SIGHUP, stays ignored).
// Otherwise: flushes io.out and takes the next non-blank character of io.in.
// Returns the character code (0-255), or CONSOLE_KEY_EOF at the end of input.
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
