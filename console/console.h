#pragma once

#include <cstdio>

// The console layer shared by the three dialogue programs: clearing the
// screen, the single-key read without echo, the pause, and the number reads.
// On a terminal it behaves like a text console; when standard input or output
// is a pipe or a file it never blocks on a key and never writes control codes.

// Returned by console_read_key at the end of input; callers treat it as "stop".
constexpr int CONSOLE_KEY_EOF = -1;

// Clears the screen and homes the cursor with ANSI escape sequences when
// standard output is a terminal; does nothing otherwise.
void console_clear_screen();

// Reads one key. On a terminal: discards whatever was typed ahead (also what
// the number reads left buffered, such as the Enter of the last answer), then
// waits for one key without echo and without Enter; the terminal settings are
// restored on every path, also when SIGINT, SIGTERM, SIGHUP or SIGQUIT arrives
// (a signal that is ignored, as nohup ignores SIGHUP, stays ignored).
// Not a terminal: the next non-blank character of standard input.
// Returns the character code (0-255), or CONSOLE_KEY_EOF at the end of input.
int console_read_key();

// Prints "Press any key to continue . . . ", waits for a key when standard
// input is a terminal (never blocks otherwise), then ends the line.
void console_pause();

// Number reads with scanf "%d" / "%lf" semantics: leading white space (line
// ends included) is skipped, and a number must end at white space or at the
// end of input. The prompt is printed (and flushed) first; when the next item
// holds no number, or a number that runs into other characters ("2.5" where a
// whole number is asked, "100,5"), the rest of its line is discarded and the
// prompt is printed again. Several numbers on one line, separated by white
// space, answer several prompts. Return 1 with *value set, or 0 at the end of input
// (*value is then left unchanged). A finite input can only repeat a prompt
// once per line it holds.
int console_read_int(const char* prompt, int* value);
int console_read_double(const char* prompt, double* value);

// The same reads from any stream, for the dialogues' tests and fuzzers.
int console_read_int_from(std::FILE* in, std::FILE* out, const char* prompt, int* value);
int console_read_double_from(std::FILE* in, std::FILE* out, const char* prompt, double* value);
// The not-a-terminal key read from any stream: the next non-blank character.
int console_read_key_from(std::FILE* in);
