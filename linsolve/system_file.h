#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "linalg/huge_pages.h"

// The text forms of linear systems for linsolve's command line: tables of
// numbers, one row a line, every row as wide as the first. The augmented
// matrix [A | b] holds in each row the coefficients of the unknowns and then
// the right-hand side (or the k right-hand sides); a file of A alone holds
// the coefficients, a file of b the right-hand sides. On a line:
// - numbers are separated by white space (blanks, tabs, a carriage return),
//   by one comma, or by one semicolon, with optional white space around it;
//   a separator must stand between two numbers, so one at the start or end
//   of a row, or two with only white space between them, is an error;
// - a file separates its numbers with commas or with semicolons, not both:
//   where semicolons separate them, a comma is a decimal comma, which is
//   refused rather than read as a separator;
// - a number is what std::from_chars reads in its general format, with an
//   optional leading '+': "2", "-0.5", ".5", "1e-3"; it must be finite and
//   within the range of doubles (no "inf", "nan", "1e999" or "1e-999");
// - '#' starts a comment that runs to the end of the line; lines holding no
//   number (blank or comment lines) are skipped;
// - the first line with content may be a header row of column names, as a
//   spreadsheet writes one: every field of it holds a letter and none is a
//   number. It is skipped, and must name as many columns as the rows have;
// - a UTF-8 byte-order mark at the very start of the text is skipped;
// - a zero byte anywhere, in a comment too, is a fault of its line.

// What a table is to be: its shape and the words its messages use.
struct TableRules {
    enum class Role {
        system,           // [A | b]: the coefficients, then rhs_columns right-hand sides
        matrix,           // A alone
        right_hand_sides  // b alone, one column per right-hand side
    };
    Role role = Role::system;
    std::size_t rhs_columns = 1;  // system: right-hand sides at the end of each row, >= 1
    // system: as many rows as unknowns (else any number of rows from 1).
    bool square = true;
    // right_hand_sides: the rows the table must have (those of A); 0 for any.
    std::size_t rows_expected = 0;
    // The most unknowns a square system may have, refused at its first row
    // before its numbers are stored; and the most numbers any table may
    // hold, refused at the row that passes it. reason says why, e.g. "the
    // memory limit of 1024 MiB (--max-memory MIB raises it)".
    std::size_t max_unknowns = SIZE_MAX;
    std::size_t max_numbers = SIZE_MAX;
    std::string reason;
};

// The numbers of a table, row by row.
struct NumberTable {
    std::size_t rows = 0;
    std::size_t width = 0;
    // rows x width; values[i * width + j] is row i, column j. Rows read by
    // two threads are stored by the thread that reads them.
    UnwrittenHugeVector<double> values;
};

// Where and why text is not a table.
struct SystemFileError {
    int line = 0;         // the line at fault (from 1); 0 when it is the file as a whole
    std::string message;  // one sentence without the place, e.g. "'1.5x' is not a number"
};

// What separates the numbers of a line or of a file: white space alone,
// commas or semicolons.
enum class TextSeparator : unsigned char { none, comma, semicolon };

// Reads a table from text handed to it in pieces of whole lines, keeping
// only the numbers. Large pieces are read by two threads, each taking half
// of the lines; what they find is what one thread reading line by line
// finds, the first fault in reading order included.
class TableReader {
   public:
    // text_bytes: the size of the whole text when known (0 when not), by
    // which the storage is sized.
    explicit TableReader(TableRules rules, std::size_t text_bytes = 0);
    // Gives the size of the whole text, once known, before any is read.
    void expect_text_bytes(std::size_t text_bytes) { text_bytes_ = text_bytes; }

    // Reads the lines in text, each ending in '\n' but the last, which may
    // run to the end of the text only when nothing follows it. Returns false
    // at the first fault, with error() saying where and why; nothing more
    // is to be read then.
    bool read_lines(std::string_view text);
    // At the end of the text: true when the table is whole, else false with
    // error() set.
    bool finish();

    const SystemFileError& error() const { return error_; }
    NumberTable& table() { return table_; }
    // The line of the header row, 0 when there is none.
    int header_line() const { return header_line_; }

   private:
    bool fail(int line, std::string message);
    // Reads lines from *text on, removing them from it, up to its end or,
    // with until_first_row, up to the first row's line.
    bool read_serially(std::string_view* text, bool until_first_row);
    bool read_in_two(std::string_view text);
    bool take_row(const std::vector<double>& row, std::size_t line_bytes);
    std::string first_row_words() const;
    std::string each_row_words() const;
    std::string shape_words() const;

    TableRules rules_;
    std::size_t text_bytes_;
    NumberTable table_;
    SystemFileError error_;
    TextSeparator separator_ = TextSeparator::none;
    int line_ = 0;         // lines read so far
    int first_line_ = 0;   // the line of the first row; 0 until then
    int header_line_ = 0;  // the line of the header row; 0 when none
    std::size_t header_fields_ = 0;
    bool started_ = false;  // some text read: a byte-order mark is looked for once
    std::vector<double> row_;
};

// How reading a stream ended.
enum class StreamEnd {
    whole,       // the stream was read to its end, and is a table
    fault,       // the reader refused it (TableReader::error says why)
    over_limit,  // more text than max_text_bytes
    failed       // a read error, with errno set
};

// Reads the stream into reader block by block, keeping no more of its text
// than a block and the line that runs across it. A stream holding more than
// max_text_bytes of text ends over_limit (a regular file at once, by its
// size); a zero byte ends it at once, as a fault of its line.
StreamEnd read_table_stream(std::FILE* stream, TableReader* reader, std::size_t max_text_bytes);

// A square system [A | b] with one right-hand side, read from text.
struct SystemFile {
    int n = 0;                      // unknowns, at least 1
    UnwrittenHugeVector<double> a;  // the n x n coefficients, row by row
    HugeVector<double> b;           // the n right-hand sides
};

// The most unknowns a system may have, and why, for the message that refuses
// a larger one at its first row, before its numbers are stored.
struct SystemFileLimit {
    std::size_t max_unknowns = SIZE_MAX;
    std::string reason;  // e.g. "the memory limit of 1024 MiB (--max-memory MIB raises it)"
};

// Reads the square system in text, n rows of n + 1 numbers, into *system.
// Returns true when the whole text is one system; false with *error set at
// the first fault found, reading line by line (what *system holds then is
// of no use).
bool parse_system_file(std::string_view text, SystemFile* system, SystemFileError* error,
                       const SystemFileLimit& limit = {});

// Splits the augmented table [A | B], whose last k columns are B, into A
// (left in table, rows x (width - k), row by row, in place) and B (rows x k,
// row by row, returned).
std::vector<double> split_augmented(NumberTable* table, std::size_t k);
