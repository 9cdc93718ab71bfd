#include "linsolve/system_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "linsolve/quoted_token.h"

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xef\xbb\xbf";

// Pieces of text at least this large, once the first row has set the width,
// are read by two threads.
constexpr std::size_t TWO_THREAD_BYTES = std::size_t{1} << 20;

// Text read from a stream at a time.
constexpr std::size_t READ_BLOCK = std::size_t{8} << 20;

const char* const ZERO_BYTE = "a zero byte: a system file is text, which holds none";

// White space within a line; '\r' is blank so that CRLF files read as well.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool is_letter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80;
}

// "1 row", "3 rows".
std::string counted(std::size_t count, const char* thing) {
    char text[64];
    std::snprintf(text, sizeof text, "%zu %s%s", count, thing, count == 1 ? "" : "s");
    return text;
}

// Reads token whole as a number the way a row does (an optional '+', then
// what std::from_chars reads); returns the status of from_chars, or
// invalid_argument when the token holds more than the number.
std::errc read_number(std::string_view token, double* value) {
    const char* first = token.data();
    const char* last = first + token.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '+' || *first == '-')) return std::errc::invalid_argument;
    }
    if (first == last) return std::errc::invalid_argument;
    const auto [end, error] = std::from_chars(first, last, *value);
    if (error != std::errc()) return end == last ? error : std::errc::invalid_argument;
    return end == last ? std::errc() : std::errc::invalid_argument;
}

// Why token, which the fast path refused, is not a usable number.
std::string token_fault(std::string_view token) {
    double value = 0.0;
    const std::errc status = read_number(token, &value);
    if (status == std::errc::result_out_of_range) {
        return quoted(token) + " is outside the range of double precision";
    }
    if (status == std::errc() && !std::isfinite(value)) {
        return quoted(token) + " is not a finite number";
    }
    return quoted(token) + " is not a number";
}

// The words of a separator in messages.
const char* separator_name(char separator) { return separator == ';' ? "semicolon" : "comma"; }

// The fault of a decimal comma at comma, within the line's content
// [first, last): the whole token quoted, and the same with a decimal point.
std::string decimal_comma(const char* first, const char* last, const char* comma) {
    const char* start = comma;
    while (start > first && !is_blank(start[-1]) && start[-1] != ';') --start;
    const char* end = comma;
    while (end < last && !is_blank(*end) && *end != ';') ++end;
    const std::string_view token(start, end - start);
    std::string pointed(token);
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    return quoted(token) + " holds a decimal comma: where semicolons separate the numbers, a " +
           "number takes a decimal point, as in " + quoted(pointed);
}

// Reads the numbers of the line [p, line_end) into *row (none for a blank or
// comment line) and says in *line_separator what separates them. file
// separator: what separates the numbers in the rows read before. Returns
// false with *fault set when the line is not a row.
bool scan_numbers(const char* p, const char* line_end, TextSeparator file_separator,
                  std::vector<double>* row, TextSeparator* line_separator, std::string* fault) {
    row->clear();
    const auto* hash = static_cast<const char*>(std::memchr(p, '#', line_end - p));
    const char* const end = hash != nullptr ? hash : line_end;
    const auto* semicolon = static_cast<const char*>(std::memchr(p, ';', end - p));
    const auto* comma = static_cast<const char*>(std::memchr(p, ',', end - p));
    *line_separator = semicolon != nullptr ? TextSeparator::semicolon
                      : comma != nullptr   ? TextSeparator::comma
                                           : TextSeparator::none;
    // Where semicolons separate numbers, a comma is a decimal comma, which
    // would be read as a separator if it were taken at all.
    if (comma != nullptr && (semicolon != nullptr || file_separator == TextSeparator::semicolon)) {
        *fault = decimal_comma(p, end, comma);
        return false;
    }
    if (semicolon != nullptr && file_separator == TextSeparator::comma) {
        *fault =
            "a semicolon between numbers, but the rows above separate theirs with commas: a "
            "file separates its numbers with one or the other";
        return false;
    }
    const char separator = semicolon != nullptr ? ';' : ',';
    const char* const name = separator_name(separator);
    const auto ends_number = [separator](char c) { return is_blank(c) || c == separator; };

    // A number must end at white space, a separator, a comment or the line
    // end; a separator must follow a number and be followed by one.
    bool separated = false;  // a separator read since the last number
    const char* q = p;
    for (;;) {
        while (q < end && is_blank(*q)) ++q;
        if (q == end) {
            if (separated) {
                *fault = std::string("a ") + name + " ends the row: a " + name +
                         " stands between two numbers";
                return false;
            }
            return true;
        }
        if (*q == separator) {
            if (row->empty()) {
                *fault = std::string("a ") + name + " before the first number: a " + name +
                         " stands between two numbers";
                return false;
            }
            if (separated) {
                *fault = std::string("two ") + name + "s without a number between them";
                return false;
            }
            separated = true;
            ++q;
            continue;
        }
        const char* first = *q == '+' ? q + 1 : q;  // from_chars takes no plus sign
        double value = 0.0;
        const auto [stop, status] = std::from_chars(first, end, value);
        if (status != std::errc() || (stop != end && !ends_number(*stop)) ||
            !std::isfinite(value) || (first != q && (*first == '-' || *first == '+'))) {
            const char* token_end = q;
            while (token_end < end && !ends_number(*token_end)) ++token_end;
            *fault = token_fault(std::string_view(q, token_end - q));
            return false;
        }
        row->push_back(value);
        separated = false;
        q = stop;
    }
}

// The number of fields of a header row in [p, line_end), or 0 when the line
// is not one: fields split at semicolons, else at commas, else at white
// space; each holds a letter and none reads as a number.
std::size_t header_fields(const char* p, const char* line_end) {
    const auto* hash = static_cast<const char*>(std::memchr(p, '#', line_end - p));
    const std::string_view line(p, (hash != nullptr ? hash : line_end) - p);
    const char separator = line.find(';') != std::string_view::npos   ? ';'
                           : line.find(',') != std::string_view::npos ? ','
                                                                      : ' ';
    std::size_t fields = 0;
    std::size_t at = 0;
    while (at <= line.size()) {
        std::size_t stop = at;
        if (separator == ' ') {
            while (at < line.size() && is_blank(line[at])) ++at;
            if (at == line.size()) break;
            stop = at;
            while (stop < line.size() && !is_blank(line[stop])) ++stop;
        } else {
            stop = line.find(separator, at);
            if (stop == std::string_view::npos) stop = line.size();
        }
        std::string_view field = line.substr(at, stop - at);
        while (!field.empty() && is_blank(field.front())) field.remove_prefix(1);
        while (!field.empty() && is_blank(field.back())) field.remove_suffix(1);
        double value = 0.0;
        if (field.empty() || std::none_of(field.begin(), field.end(), is_letter) ||
            read_number(field, &value) != std::errc::invalid_argument) {
            return 0;
        }
        ++fields;
        at = stop + 1;
    }
    return fields;
}

// True when the line [p, line_end) holds something besides white space and
// a comment: a row, or a fault.
bool has_content(const char* p, const char* line_end) {
    while (p < line_end && is_blank(*p)) ++p;
    return p < line_end && *p != '#';
}

}  // namespace

TableReader::TableReader(TableRules rules, std::size_t text_bytes)
    : rules_(std::move(rules)), text_bytes_(text_bytes) {}

bool TableReader::fail(int line, std::string message) {
    error_.line = line;
    error_.message = std::move(message);
    return false;
}

std::string TableReader::first_row_words() const {
    std::string words = "the first row (line " + std::to_string(first_line_);
    if (header_line_ > 0) words += ", below the header row on line " + std::to_string(header_line_);
    return words + ")";
}

std::string TableReader::each_row_words() const {
    const std::size_t width = table_.width;
    switch (rules_.role) {
        case TableRules::Role::system: {
            const std::size_t k = rules_.rhs_columns;
            return "every row holds the " + counted(width - k, "coefficient") + " and then " +
                   (k == 1 ? std::string("the right-hand side")
                           : "the " + std::to_string(k) + " right-hand sides");
        }
        case TableRules::Role::matrix:
            return "every row holds one coefficient for each of the " + counted(width, "unknown");
        case TableRules::Role::right_hand_sides:
            return "every row holds one value for each of the " + counted(width, "right-hand side");
    }
    return "";
}

std::string TableReader::shape_words() const {
    switch (rules_.role) {
        case TableRules::Role::system:
            if (rules_.square && rules_.rhs_columns == 1) {
                return "a system is n rows, each of n coefficients and then the right-hand side";
            }
            return "a system is rows of the coefficients of the unknowns, each followed by " +
                   (rules_.rhs_columns == 1
                        ? std::string("its right-hand side")
                        : "its " + std::to_string(rules_.rhs_columns) + " right-hand sides");
        case TableRules::Role::matrix:
            return "the matrix is rows of coefficients, one for each unknown";
        case TableRules::Role::right_hand_sides:
            return "the right-hand sides are rows of values, one row for each row of the matrix";
    }
    return "";
}

bool TableReader::take_row(const std::vector<double>& row, std::size_t line_bytes) {
    const bool system = rules_.role == TableRules::Role::system;
    const std::size_t k = system ? rules_.rhs_columns : 0;
    if (table_.width == 0) {
        if (row.size() < k + 1) {
            if (k == 1) {
                return fail(line_,
                            "a row of 1 number: a row holds the coefficients of the unknowns and "
                            "then the right-hand side, at least 2 numbers");
            }
            return fail(line_, "a row of " + counted(row.size(), "number") +
                                   ": a row holds the coefficients of the unknowns and then the " +
                                   std::to_string(k) + " right-hand sides, at least " +
                                   std::to_string(k + 1) + " numbers");
        }
        if (row.size() - k > static_cast<std::size_t>(INT_MAX)) {
            return fail(line_, "more unknowns than linsolve can count");
        }
        if (system && rules_.square && row.size() - k > rules_.max_unknowns) {
            return fail(line_, "a first row of " + counted(row.size(), "number") + ": " +
                                   counted(row.size() - k, "unknown") + ", more than the " +
                                   std::to_string(rules_.max_unknowns) + " that fit within " +
                                   rules_.reason);
        }
        if (header_fields_ > 0 && header_fields_ != row.size()) {
            return fail(line_, counted(row.size(), "number") +
                                   " in the first row, but the header row (line " +
                                   std::to_string(header_line_) + ") names " +
                                   counted(header_fields_, "column"));
        }
        table_.width = row.size();
        first_line_ = line_;
        // The storage is sized by the text, not by what the first row
        // claims: every number takes at least two bytes of text. Without the
        // text's size it grows as rows come.
        std::size_t rows = 0;
        if (system && rules_.square) {
            rows = row.size() - k;
        } else if (rules_.rows_expected > 0) {
            rows = rules_.rows_expected;
        } else if (text_bytes_ > 0) {
            rows = text_bytes_ / std::max<std::size_t>(line_bytes, 1) + 1;
            rows += rows / 16;  // rows written a little shorter than the first
        }
        std::size_t numbers = rows > SIZE_MAX / row.size() ? SIZE_MAX : rows * row.size();
        numbers = std::min(numbers, text_bytes_ > 0 ? text_bytes_ / 2 + 1 : std::size_t{1} << 16);
        numbers = std::min(numbers, rules_.max_numbers);
        table_.values.reserve(numbers);
    }
    const std::size_t width = table_.width;
    if (system && rules_.square && table_.rows == width - k) {
        return fail(line_, "a row too many: " + first_row_words() + " has " +
                               counted(width, "number") + ", so the system has " +
                               counted(width - k, "unknown") + " and " + counted(width - k, "row"));
    }
    if (rules_.rows_expected > 0 && table_.rows == rules_.rows_expected) {
        return fail(line_, "a row too many: the matrix has " +
                               counted(rules_.rows_expected, "row") +
                               ", and the right-hand sides as many");
    }
    if (row.size() != width) {
        return fail(line_, counted(row.size(), "number") + " in this row, but " +
                               first_row_words() + " has " + std::to_string(width) + ": " +
                               each_row_words());
    }
    if ((table_.rows + 1) > rules_.max_numbers / width) {
        return fail(line_, "row " + std::to_string(table_.rows + 1) + " brings the numbers to " +
                               std::to_string((table_.rows + 1) * width) + ", more than the " +
                               std::to_string(rules_.max_numbers) + " that fit within " +
                               rules_.reason);
    }
    table_.values.insert(table_.values.end(), row.begin(), row.end());
    ++table_.rows;
    return true;
}

bool TableReader::read_serially(std::string_view* text, bool until_first_row) {
    const char* p = text->data();
    const char* const end = p + text->size();
    while (p < end) {
        if (line_ == INT_MAX) return fail(0, "more lines than a line number can count");
        ++line_;
        const auto* found = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* const line_end = found != nullptr ? found : end;
        const char* const line_start = p;
        p = found != nullptr ? found + 1 : end;
        text->remove_prefix(p - line_start);
        // Text holds no zero byte, not even in a comment: a file with one is
        // something else (a device such as /dev/zero, a binary file), and the
        // reader can refuse it at its first zero byte without reading on.
        if (std::memchr(line_start, '\0', line_end - line_start) != nullptr) {
            return fail(line_, ZERO_BYTE);
        }
        TextSeparator line_separator = TextSeparator::none;
        std::string fault;
        if (!scan_numbers(line_start, line_end, separator_, &row_, &line_separator, &fault)) {
            // Only the first line with content may be a header row.
            if (first_line_ == 0 && header_line_ == 0) {
                header_fields_ = header_fields(line_start, line_end);
                if (header_fields_ > 0) {
                    header_line_ = line_;
                    separator_ = line_separator;
                    continue;
                }
            }
            return fail(line_, std::move(fault));
        }
        if (row_.empty()) continue;  // a blank or comment line
        if (line_separator != TextSeparator::none) separator_ = line_separator;
        if (!take_row(row_, static_cast<std::size_t>(p - line_start))) return false;
        if (until_first_row) return true;
    }
    return true;
}

bool TableReader::read_in_two(std::string_view text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* const middle = begin + text.size() / 2;
    // Lines and rows in all, and before the line that starts at or after
    // the middle, where the second thread starts.
    std::size_t lines = 0, rows = 0, first_rows = 0;
    const char* split = nullptr;
    for (const char* p = begin; p < end;) {
        if (split == nullptr && p >= middle) {
            split = p;
            first_rows = rows;
        }
        const auto* found = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* const line_end = found != nullptr ? found : end;
        ++lines;
        if (has_content(p, line_end)) ++rows;
        p = found != nullptr ? found + 1 : end;
    }
    if (split == nullptr) {
        split = end;
        first_rows = rows;
    }
    const std::size_t width = table_.width;
    const std::size_t k = rules_.role == TableRules::Role::system ? rules_.rhs_columns : 0;
    const std::size_t total = table_.rows + rows;
    // Whatever the rows cannot all be, one thread finds and names.
    const bool fits =
        lines <= static_cast<std::size_t>(INT_MAX - line_) &&
        !(rules_.role == TableRules::Role::system && rules_.square && total > width - k) &&
        !(rules_.rows_expected > 0 && total > rules_.rows_expected) &&
        total <= rules_.max_numbers / width;
    if (!fits) return read_serially(&text, false);

    const std::size_t before = table_.values.size();
    table_.values.resize(total * width);
    const TextSeparator separator = separator_;
    // Reads the rows of [from, to) into out, expecting count of them, each
    // width numbers, separated as the rows above are; false at anything
    // else, which the serial reading then names.
    const auto read_part = [width, separator](const char* from, const char* to, double* out,
                                              std::size_t count) {
        std::vector<double> row;
        std::string fault;
        std::size_t taken = 0;
        for (const char* p = from; p < to;) {
            const auto* found = static_cast<const char*>(std::memchr(p, '\n', to - p));
            const char* const line_end = found != nullptr ? found : to;
            TextSeparator line_separator = TextSeparator::none;
            if (std::memchr(p, '\0', line_end - p) != nullptr ||
                !scan_numbers(p, line_end, separator, &row, &line_separator, &fault) ||
                (line_separator != TextSeparator::none && line_separator != separator)) {
                return false;
            }
            p = found != nullptr ? found + 1 : to;
            if (row.empty()) continue;
            if (row.size() != width || taken == count) return false;
            std::copy(row.begin(), row.end(), out + taken * width);
            ++taken;
        }
        return taken == count;
    };
    double* const out = table_.values.data() + before;
    bool second_ok = false;
    bool first_ok = false;
    std::thread second;
    try {
        second = std::thread([&] {
            try {
                second_ok = read_part(split, end, out + first_rows * width, rows - first_rows);
            } catch (const std::bad_alloc&) {
                second_ok = false;  // the serial reading meets the same shortage
            }
        });
    } catch (const std::system_error&) {
        // No second thread to be had: one thread reads it all below.
    }
    if (second.joinable()) {
        try {
            first_ok = read_part(begin, split, out, first_rows);
        } catch (...) {
            second.join();
            throw;
        }
        second.join();
    }
    if (first_ok && second_ok) {
        table_.rows = total;
        line_ += static_cast<int>(lines);
        return true;
    }
    table_.values.resize(before);
    return read_serially(&text, false);
}

bool TableReader::read_lines(std::string_view text) {
    if (!started_) {
        started_ = true;
        // A UTF-8 byte-order mark, as some editors write at the start of a
        // text file, is no part of the first line's numbers.
        if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    if (text.size() < TWO_THREAD_BYTES) return read_serially(&text, false);
    if (first_line_ == 0 && !read_serially(&text, true)) return false;
    if (text.size() < TWO_THREAD_BYTES) return read_serially(&text, false);
    return read_in_two(text);
}

bool TableReader::finish() {
    const std::size_t width = table_.width;
    if (width == 0) {
        if (header_line_ > 0) {
            return fail(0, "no numbers below the header row (line " + std::to_string(header_line_) +
                               "): " + shape_words());
        }
        return fail(0, "no numbers: " + shape_words());
    }
    const bool system = rules_.role == TableRules::Role::system;
    const std::size_t k = system ? rules_.rhs_columns : 0;
    if (system && rules_.square && table_.rows < width - k) {
        return fail(0, "the file ends after " + counted(table_.rows, "row") + ": " +
                           first_row_words() + " has " + counted(width, "number") +
                           ", so the system has " + counted(width - k, "unknown") + " and needs " +
                           counted(width - k, "row"));
    }
    if (rules_.rows_expected > 0 && table_.rows < rules_.rows_expected) {
        return fail(0, "the file ends after " + counted(table_.rows, "row") + ": the matrix has " +
                           counted(rules_.rows_expected, "row") +
                           ", and the right-hand sides need as many");
    }
    return true;
}

StreamEnd read_table_stream(std::FILE* stream, TableReader* reader, std::size_t max_text_bytes) {
    struct stat info {};
    std::size_t size = 0;
    if (fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        size = static_cast<std::size_t>(info.st_size);
        if (size > max_text_bytes) return StreamEnd::over_limit;
        reader->expect_text_bytes(size);
    }
    // What a read of a block found: the bytes, and for a short read whether
    // the stream failed, with its errno (a read ahead runs on a thread of
    // its own, whose errno is its own).
    struct Block {
        std::size_t got = 0;
        bool failed = false;
        int error = 0;
    };
    const auto read_block = [stream](std::vector<char>* into, std::size_t at, std::size_t room) {
        if (into->size() < at + room) into->resize(at + room);
        Block block;
        block.got = std::fread(into->data() + at, 1, room, stream);
        if (block.got < room && std::ferror(stream)) {
            block.failed = true;
            block.error = errno;
        }
        return block;
    };
    // One byte past the limit tells a stream that ends at it from one that
    // goes on (counted without overflow for a limit of SIZE_MAX).
    const auto room_after = [max_text_bytes](std::size_t total) {
        const std::size_t left = max_text_bytes - total;
        return left < READ_BLOCK ? left + 1 : READ_BLOCK;
    };
    std::vector<char> buffer, next;
    std::size_t kept = 0;  // the start of a line, read but not yet taken
    std::size_t total = 0;
    std::size_t room = room_after(0);
    Block block = read_block(&buffer, 0, room);
    for (;;) {
        const std::size_t got = block.got;
        total += got;
        if (total > max_text_bytes) return StreamEnd::over_limit;
        const std::size_t filled = kept + got;
        if (const void* zero = std::memchr(buffer.data() + kept, '\0', got)) {
            // The line of the zero byte is the last read: it is at fault.
            const char* cut = static_cast<const char*>(zero);
            const auto* line_end =
                static_cast<const char*>(std::memchr(cut, '\n', buffer.data() + filled - cut));
            const std::size_t length = line_end != nullptr
                                           ? static_cast<std::size_t>(line_end + 1 - buffer.data())
                                           : filled;
            if (!reader->read_lines(std::string_view(buffer.data(), length))) {
                return StreamEnd::fault;
            }
            return reader->finish() ? StreamEnd::whole : StreamEnd::fault;
        }
        if (got < room) {
            if (block.failed) {
                errno = block.error;
                return StreamEnd::failed;
            }
            if (!reader->read_lines(std::string_view(buffer.data(), filled)) || !reader->finish()) {
                return StreamEnd::fault;
            }
            return StreamEnd::whole;
        }
        const auto* last = static_cast<const char*>(memrchr(buffer.data(), '\n', filled));
        room = room_after(total);
        if (last == nullptr) {
            kept = filled;
            block = read_block(&buffer, kept, room);
            continue;
        }
        // The next block is read into the other buffer, after the line that
        // runs across into it, while the lines of this one are read.
        const std::size_t lines = static_cast<std::size_t>(last + 1 - buffer.data());
        kept = filled - lines;
        // Sized here, not on the thread, where a failure could not be caught.
        if (next.size() < kept + room) next.resize(kept + room);
        std::memcpy(next.data(), buffer.data() + lines, kept);
        std::thread ahead;
        try {
            ahead = std::thread([&] { block = read_block(&next, kept, room); });
        } catch (const std::system_error&) {
            // No thread to be had: the block is read after the lines below.
        }
        bool read = false;
        try {
            read = reader->read_lines(std::string_view(buffer.data(), lines));
        } catch (...) {
            if (ahead.joinable()) ahead.join();
            throw;
        }
        if (ahead.joinable()) {
            ahead.join();
        } else if (read) {
            block = read_block(&next, kept, room);
        }
        if (!read) return StreamEnd::fault;
        buffer.swap(next);
    }
}

bool parse_system_file(std::string_view text, SystemFile* system, SystemFileError* error,
                       const SystemFileLimit& limit) {
    system->n = 0;
    system->a.clear();
    system->b.clear();
    TableRules rules;
    rules.max_unknowns = limit.max_unknowns;
    rules.reason = limit.reason;
    TableReader reader(rules, text.size());
    if (!reader.read_lines(text) || !reader.finish()) {
        *error = reader.error();
        return false;
    }
    NumberTable& table = reader.table();
    const std::vector<double> b = split_augmented(&table, 1);
    system->n = static_cast<int>(table.width);
    system->a = std::move(table.values);
    system->b.assign(b.begin(), b.end());
    return true;
}

std::vector<double> split_augmented(NumberTable* table, std::size_t k) {
    const std::size_t width = table->width;
    const std::size_t n = width - k;
    std::vector<double> b(table->rows * k);
    double* const values = table->values.data();
    for (std::size_t i = 0; i < table->rows; ++i) {
        std::copy_n(values + i * width + n, k, b.begin() + static_cast<std::ptrdiff_t>(i * k));
        // Row i of A moves to i * n, at or before where it stands.
        std::memmove(values + i * n, values + i * width, n * sizeof(double));
    }
    table->values.resize(table->rows * n);
    table->width = n;
    return b;
}
