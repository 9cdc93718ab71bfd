#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "linalg/huge_pages.h"

// The text form of a linear system for linsolve's command line: the augmented
// matrix [A | b], one row a line, n rows of n + 1 numbers (the n coefficients,
// then the right-hand side). On a line:
// - numbers are separated by white space (blanks, tabs, a carriage return) or
//   by one comma with optional white space around it; a comma must stand
//   between two numbers, so a comma at the start or end of a row, or two
//   commas with only white space between them, is an error;
// - a number is what std::from_chars reads in its general format, with an
//   optional leading '+': "2", "-0.5", ".5", "1e-3"; it must be finite and
//   within the range of doubles (no "inf", "nan", "1e999" or "1e-999");
// - '#' starts a comment that runs to the end of the line; lines holding no
//   number (blank or comment lines) are skipped;
// - a UTF-8 byte-order mark at the very start of the text is skipped;
// - a zero byte anywhere, in a comment too, is a fault of its line.
// The first row sets n; every other row must have as many numbers.

// A system read from text.
struct SystemFile {
    int n = 0;             // unknowns, at least 1
    HugeVector<double> a;  // the n x n coefficients, row by row
    HugeVector<double> b;  // the n right-hand sides
};

// Where and why text is not a system.
struct SystemFileError {
    int line = 0;         // the line at fault (from 1); 0 when it is the file as a whole
    std::string message;  // one sentence without the place, e.g. "'1.5x' is not a number"
};

// The most unknowns a system may have, and why, for the message that refuses
// a larger one at its first row, before its numbers are stored.
struct SystemFileLimit {
    std::size_t max_unknowns = SIZE_MAX;
    std::string reason;  // e.g. "the memory limit of 1024 MiB (--max-memory MIB raises it)"
};

// Reads the system in text into *system. Returns true when the whole text is
// one system; false with *error set at the first fault found, reading line by
// line (what *system holds then is of no use).
bool parse_system_file(std::string_view text, SystemFile* system, SystemFileError* error,
                       const SystemFileLimit& limit = {});
