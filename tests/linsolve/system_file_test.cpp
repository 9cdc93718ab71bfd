/*
 * Tests two readers of system text. parse_system_file turns text into a square system of n
 * unknowns, with a and b, or names the first fault as a line and a message. TableReader reads
 * tables under TableRules (role, right-hand-side columns, squareness, rows expected, number
 * limit), fed in line-aligned pieces or from a stdio stream by read_table_stream. Each case checks
 * the parsed values, or the exact message and line, against fixed expectations; a reported line of
 * 0 marks a fault seen only at the end of the text. The large tests require the same table and
 * first fault whether the text is read whole, in small pieces or as a stream.
 */
#include "linsolve/system_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Holds one parse's outcome, so a case can assert on the success flag, the system and the error
// from a single call.
struct Parsed {
    bool ok = false;
    SystemFile system;
    SystemFileError error;
};

// A fresh Parsed for each call keeps one case's system or error from leaking into the next; ok is
// exactly what parse_system_file returns.
Parsed parse(const std::string& text) {
    Parsed p;
    p.ok = parse_system_file(text, &p.system, &p.error);
    return p;
}

// Copies any container with begin and end into a std::vector<double>, so EXPECT_EQ can compare the
// reader's storage with literal vectors.
template <typename Vector>
std::vector<double> values(const Vector& v) {
    return {v.begin(), v.end()};
}

}  // namespace

TEST(LinsolveSystemFile, ReadsEveryAcceptedLayout) {
    struct Case {
        const char* name;
        std::string text;
        int n;
        std::vector<double> a;
        std::vector<double> b;
    };
    // Row-major: the rows (2, 1) and (1, -1), with right-hand sides 5 and 1.
    const std::vector<double> a2 = {2, 1, 1, -1};
    const std::vector<double> b2 = {5, 1};
    const Case kCases[] = {
        {"blanks", "2 1 5\n1 -1 1\n", 2, a2, b2},
        {"no final line end", "2 1 5\n1 -1 1", 2, a2, b2},
        {"commas", "2,1,5\n1, -1 ,1\n", 2, a2, b2},
        {"commas and blanks mixed", "2 ,1, 5\n1 -1,1\n", 2, a2, b2},
        {"comments and blank lines",
         "# the system\n\n2 1 5   # first row\n   \n#2 2 2\n1 -1 1\n# end", 2, a2, b2},
        {"comment right after a number", "2 1 5#x\n1 -1 1#,,\n", 2, a2, b2},
        {"tabs and CRLF", "2\t1\t5\r\n\r\n1 -1 1\r\n", 2, a2, b2},
        {"signs, points and exponents", "+2 1e0 5.0E+0\n1. -1 .1e1\n", 2, a2, b2},
        {"one unknown", "3 1\n", 1, {3}, {1}},
        {"a byte-order mark first",
         "\xef\xbb\xbf"
         "2 1 5\n1 -1 1\n",
         2, a2, b2},
        {"a byte-order mark before a comment", "\xef\xbb\xbf# sys\r\n2 1 5\r\n1 -1 1\r\n", 2, a2,
         b2},
        {"three unknowns",
         "2 1 -1 8\n-3 -1 2 -11\n-2 1 2 -3\n",
         3,
         {2, 1, -1, -3, -1, 2, -2, 1, 2},
         {8, -11, -3}},
        {"subnormal and largest",
         "4.9406564584124654e-324 -1.7976931348623157e308 0\n-0 1 2\n",
         2,
         {4.9406564584124654e-324, -1.7976931348623157e308, -0.0, 1},
         {0, 2}},
    };
    // ASSERT_TRUE returns from the whole test, so one case that fails to parse stops the later
    // cases; its message prints the reported line and text.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Parsed p = parse(c.text);
        ASSERT_TRUE(p.ok) << p.error.line << ": " << p.error.message;
        EXPECT_EQ(p.system.n, c.n);
        EXPECT_EQ(values(p.system.a), c.a);
        EXPECT_EQ(values(p.system.b), c.b);
    }
}

TEST(LinsolveSystemFile, NamesTheFirstFaultWithItsLine) {
    struct Case {
        std::string text;
        int line;
        std::string message;
    };
    const Case kCases[] = {
        {"", 0,
         "no numbers: a system is n rows, each of n coefficients and then the right-hand side"},
        {"# nothing but a comment\n\n", 0,
         "no numbers: a system is n rows, each of n coefficients and then the right-hand side"},
        {"\n7\n", 2,
         "a row of 1 number: a row holds the coefficients of the unknowns and then the "
         "right-hand side, at least 2 numbers"},
        {"1 2 3 4\n# c\n5 6 7 8\n9 10 11\n", 4,
         "3 numbers in this row, but the first row (line 1) has 4: every row holds the 3 "
         "coefficients and then the right-hand side"},
        {"1 2 3\n4 5 6 7\n", 2,
         "4 numbers in this row, but the first row (line 1) has 3: every row holds the 2 "
         "coefficients and then the right-hand side"},
        {"1 2\n4 5 6\n", 2,
         "a row too many: the first row (line 1) has 2 numbers, so the system has 1 unknown and "
         "1 row"},
        {"1 2 3\n4 5 6\n\n7 8 9\n", 4,
         "a row too many: the first row (line 1) has 3 numbers, so the system has 2 unknowns "
         "and 2 rows"},
        {"\n1 2 3\n", 0,
         "the file ends after 1 row: the first row (line 2) has 3 numbers, so the system has 2 "
         "unknowns and needs 2 rows"},
        {"1 2 3\n4 x5 6\n", 2, "'x5' is not a number"},
        {"1 2 3\n4 1.5.2 6\n", 2, "'1.5.2' is not a number"},
        {"1 2 3\n4 5 6x\n", 2, "'6x' is not a number"},
        {"1 2 3\n4 1e 6\n", 2, "'1e' is not a number"},
        {"1 2 3\n4 0x10 6\n", 2, "'0x10' is not a number"},
        {"1 2 3\n4 +-5 6\n", 2, "'+-5' is not a number"},
        {"1 2 3\n4 ++5 6\n", 2, "'++5' is not a number"},
        {"1 2 3\n4 - 6\n", 2, "'-' is not a number"},
        {"1 2 3\n4 1-2 6\n", 2, "'1-2' is not a number"},
        {"1;2;3\n", 0,
         "the file ends after 1 row: the first row (line 1) has 3 numbers, so the system has 2 "
         "unknowns and needs 2 rows"},
        {"1 2 3\n4 \xc2\xa0"
         "5 6\n",
         2, "'\\xc2\\xa05' is not a number"},
        {std::string("1 2 3\n4 5\0 6\n", 13), 2,
         "a zero byte: a system file is text, which holds none"},
        {std::string("1 2 3 # \0\n", 10), 1,
         "a zero byte: a system file is text, which holds none"},
        {std::string("1 2 3\n\0", 7), 2, "a zero byte: a system file is text, which holds none"},
        // Only the start of the text may hold a byte-order mark, and only one.
        {"1 2 3\n\xef\xbb\xbf"
         "4 5 6\n",
         2, "'\\xef\\xbb\\xbf4' is not a number"},
        {"\xef\xbb\xbf\xef\xbb\xbf"
         "1 2 3\n",
         1, "'\\xef\\xbb\\xbf1' is not a number"},
        {"\xef\xbb\xbf"
         "1 2 3\n4 x 6\n",
         2, "'x' is not a number"},
        {"1 nan 3\n", 1, "'nan' is not a finite number"},
        {"1 2 -inf\n", 1, "'-inf' is not a finite number"},
        {"1 2 +Infinity\n", 1, "'+Infinity' is not a finite number"},
        {"1 2 1e999\n", 1, "'1e999' is outside the range of double precision"},
        {"1 2 -1e-999\n", 1, "'-1e-999' is outside the range of double precision"},
        {",1 2 3\n", 1, "a comma before the first number: a comma stands between two numbers"},
        {"1 2 3,\n", 1, "a comma ends the row: a comma stands between two numbers"},
        {"1 2 3 , # note\n", 1, "a comma ends the row: a comma stands between two numbers"},
        {"1,,2,3\n", 1, "two commas without a number between them"},
        {"1, ,2,3\n", 1, "two commas without a number between them"},
        // The first fault in reading order wins.
        {"1 2 3\n4 x 6 7\n", 2, "'x' is not a number"},
        {"1 2 3\n4 5\n7 x 9\n", 2,
         "2 numbers in this row, but the first row (line 1) has 3: every row holds the 2 "
         "coefficients and then the right-hand side"},
    };
    // The trace shows the case's text, since these cases have no names.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const Parsed p = parse(c.text);
        ASSERT_FALSE(p.ok);
        EXPECT_EQ(p.error.line, c.line);
        EXPECT_EQ(p.error.message, c.message);
    }
}

// A 50-letter token is quoted as its first 40 letters and then "...".
TEST(LinsolveSystemFile, QuotesALongTokenCutShort) {
    const Parsed p = parse("1 2 3\n4 " + std::string(50, 'a') + " 6\n");
    ASSERT_FALSE(p.ok);
    EXPECT_EQ(p.error.message, "'" + std::string(40, 'a') + "...' is not a number");
}

// Every finite double printed with %.17g reads back as the same bits.
TEST(LinsolveSystemFile, ReadsEveryDoubleBackBitForBit) {
    // 40 rows of 40 coefficients and one right-hand side each: 40 * 41 = 1640 numbers.
    constexpr int N = 40;
    // Edge values first: both signed zeros, the smallest normal double, the largest, and the
    // smallest subnormal; 0.1 and 1/3 are not exact in binary, so they need all 17 digits to come
    // back.
    std::vector<double> expected = {0.0,      -0.0,         DBL_MIN, -DBL_MIN,  DBL_MAX,
                                    -DBL_MAX, DBL_TRUE_MIN, 0.1,     1.0 / 3.0, 1e22};
    // A fixed seed gives the same draws on every machine. Random 64-bit patterns taken as doubles
    // cover all exponents; NaNs and infinities are dropped because the reader refuses them.
    std::mt19937_64 engine(20240611);
    while (expected.size() < static_cast<std::size_t>(N * (N + 1))) {
        const double v = std::bit_cast<double>(engine());
        if (std::isfinite(v)) expected.push_back(v);
    }
    std::string text;
    char number[32];
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j <= N; ++j) {
            // Commas separate a row's numbers and a newline ends it, so row i's numbers are
            // expected[i*41] to expected[i*41+40], the last being b[i].
            std::snprintf(number, sizeof number, "%.17g%c", expected[i * (N + 1) + j],
                          j == N ? '\n' : ',');
            text += number;
        }
    }
    const Parsed p = parse(text);
    ASSERT_TRUE(p.ok) << p.error.line << ": " << p.error.message;
    ASSERT_EQ(p.system.n, N);
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j <= N; ++j) {
            // Maps the table back to the flat list: with i = 1 and j = 40, the value read is b[1]
            // and the value compared is expected[81].
            const double got = j < N ? p.system.a[i * N + j] : p.system.b[i];
            // Compares bit patterns, so -0.0 against 0.0 or a neighbouring double counts as a
            // mismatch.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got),
                      std::bit_cast<std::uint64_t>(expected[i * (N + 1) + j]))
                << "row " << i << ", column " << j;
        }
    }
}

// A first row of 200000 numbers claims 199999 unknowns, a matrix of 320 GB:
// the reader must size its storage by the text, not by the claim.
TEST(LinsolveSystemFile, SizesStorageByTheTextNotByTheFirstRow) {
    // One row of 200000 zeros implies 199999 rows, so the fault appears only at the text's end and
    // its line is 0.
    std::string text;
    for (int j = 0; j < 200000; ++j) text += "0 ";
    const Parsed p = parse(text + "\n");
    ASSERT_FALSE(p.ok);
    EXPECT_EQ(p.error.line, 0);
    EXPECT_EQ(p.error.message,
              "the file ends after 1 row: the first row (line 1) has 200000 numbers, so the "
              "system has 199999 unknowns and needs 199999 rows");
}

namespace {

// The same as Parsed, but for TableReader. header_line is 0 when no header row was skipped, and
// otherwise the line of the header.
struct Read {
    bool ok = false;
    NumberTable table;
    SystemFileError error;
    int header_line = 0;
};

// Reads text as a table by rules, handed over in pieces of at most piece
// bytes cut at line ends (the whole text at once by default).
Read read_table(const std::string& text, const TableRules& rules,
                std::size_t piece = std::string::npos) {
    Read r;
    // The reader is given the total size of the text before any piece arrives.
    TableReader reader(rules, text.size());
    std::string_view rest(text);
    bool ok = true;
    // Stops at the first piece that read_lines rejects, so no piece is fed after a fault.
    while (ok && !rest.empty()) {
        std::size_t cut = rest.size();
        // rfind finds the last newline at an index of at most piece, so a piece ends at a line
        // end. If there is none in range, the cut moves to the next newline, so a long line
        // arrives whole. With no newline left, the rest goes. For example, "ab\ncd\nef" with piece
        // 4 gives "ab\n" first.
        if (piece < rest.size()) {
            const std::size_t line_end = rest.rfind('\n', piece);
            cut = line_end == std::string_view::npos ? rest.find('\n') : line_end;
            cut = cut == std::string_view::npos ? rest.size() : cut + 1;
        }
        ok = reader.read_lines(rest.substr(0, cut));
        rest.remove_prefix(cut);
    }
    // finish runs only when every piece was accepted; the error, table and header line are taken
    // either way, so failing cases can inspect the error.
    r.ok = ok && reader.finish();
    r.error = reader.error();
    r.table = std::move(reader.table());
    r.header_line = reader.header_line();
    return r;
}

// k right-hand-side columns, and square requires as many rows as unknowns; the defaults describe
// the same shape of system that parse_system_file reads.
TableRules system_rules(std::size_t k = 1, bool square = true) {
    TableRules rules;
    rules.rhs_columns = k;
    rules.square = square;
    return rules;
}

}  // namespace

// Spreadsheet layouts: semicolons, header rows of any separator (skipped),
// and tables of A alone, of right-hand sides alone, and of systems of any
// number of rows.
TEST(LinsolveTableReader, ReadsSpreadsheetLayoutsAndEveryShape) {
    // matrix reads a table of A alone, and two_rows reads right-hand sides alone, exactly 2 rows
    // of them.
    TableRules matrix;
    matrix.role = TableRules::Role::matrix;
    TableRules two_rows;
    two_rows.role = TableRules::Role::right_hand_sides;
    two_rows.rows_expected = 2;
    struct Case {
        const char* name;
        std::string text;
        TableRules rules;
        std::size_t rows, width;
        std::vector<double> values;
        int header_line;
    };
    // The first test's system again, kept as an unsplit 2 x 3 table whose last column is b.
    const std::vector<double> v = {2, 1, 5, 1, -1, 1};
    const Case kCases[] = {
        {"semicolons", "2;1;5\n1 ; -1;1\n", system_rules(), 2, 3, v, 0},
        {"a header of semicolons", "x;y;\"right side\"\n2;1;5\n1;-1;1\n", system_rules(), 2, 3, v,
         1},
        {"a header of commas after a comment", "# sheet\nx, y, b\n2,1,5\n1,-1,1\n", system_rules(),
         2, 3, v, 2},
        {"a header of blanks", "x1 x2 rhs # names\n2 1 5\n1 -1 1\n", system_rules(), 2, 3, v, 1},
        {"a decimal point with semicolons", "0.5;1e1\n", matrix, 1, 2, {0.5, 10}, 0},
        {"three rows, two unknowns",
         "1 0 1\n1 1 3\n1 2 5\n",
         system_rules(1, false),
         3,
         3,
         {1, 0, 1, 1, 1, 3, 1, 2, 5},
         0},
        {"two right-hand sides",
         "1 2 3 4\n5 6 7 8\n",
         system_rules(2),
         2,
         4,
         {1, 2, 3, 4, 5, 6, 7, 8},
         0},
        {"A alone, wider than long", "1 2 3\n", matrix, 1, 3, {1, 2, 3}, 0},
        {"b alone", "b1;b2\n1;2\n3;4\n", two_rows, 2, 2, {1, 2, 3, 4}, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Read r = read_table(c.text, c.rules);
        ASSERT_TRUE(r.ok) << r.error.line << ": " << r.error.message;
        EXPECT_EQ(r.table.rows, c.rows);
        EXPECT_EQ(r.table.width, c.width);
        EXPECT_EQ(values(r.table.values), c.values);
        EXPECT_EQ(r.header_line, c.header_line);
    }
}

TEST(LinsolveTableReader, NamesSpreadsheetFaultsWithTheirLines) {
    // At 3 numbers per row, the third row raises the count to 9, past max_numbers 7, and the
    // message quotes the reason text.
    TableRules limited = system_rules(1, false);
    limited.max_numbers = 7;
    limited.reason = "the limit";
    TableRules two_rows;
    two_rows.role = TableRules::Role::right_hand_sides;
    two_rows.rows_expected = 2;
    struct Case {
        std::string text;
        TableRules rules;
        int line;
        std::string message;
    };
    const Case kCases[] = {
        {"1,5;2,5;3\n", system_rules(), 1,
         "'1,5' holds a decimal comma: where semicolons separate the numbers, a number takes a "
         "decimal point, as in '1.5'"},
        // A row of one number shows no semicolon of its own: the file's do.
        {"1;2\n3,5\n", system_rules(1, false), 2,
         "'3,5' holds a decimal comma: where semicolons separate the numbers, a number takes a "
         "decimal point, as in '3.5'"},
        {"x;y\n1,5\n", two_rows, 2,
         "'1,5' holds a decimal comma: where semicolons separate the numbers, a number takes a "
         "decimal point, as in '1.5'"},
        {"1,2,3\n4;5;6\n", system_rules(), 2,
         "a semicolon between numbers, but the rows above separate theirs with commas: a file "
         "separates its numbers with one or the other"},
        {";1;2\n", system_rules(), 1,
         "a semicolon before the first number: a semicolon stands between two numbers"},
        {"1;2;\n", system_rules(), 1,
         "a semicolon ends the row: a semicolon stands between two numbers"},
        {"1;;2\n", system_rules(), 1, "two semicolons without a number between them"},
        {"x y\n1 2 3\n", system_rules(), 2,
         "3 numbers in the first row, but the header row (line 1) names 2 columns"},
        {"x y z\n", system_rules(), 0,
         "no numbers below the header row (line 1): a system is n rows, each of n coefficients "
         "and then the right-hand side"},
        // Only the first line with content may be a header.
        {"1 2 3\nx y z\n", system_rules(), 2, "'x' is not a number"},
        // A field that is a number, or holds no letter, makes no header.
        {"x 2 z\n", system_rules(), 1, "'x' is not a number"},
        {"x y inf\n", system_rules(), 1, "'x' is not a number"},
        {"a b c\n1 2 3\n4 5 6 7\n", system_rules(), 3,
         "4 numbers in this row, but the first row (line 2, below the header row on line 1) has "
         "3: every row holds the 2 coefficients and then the right-hand side"},
        {"1 2 3 4\n5 6 7\n", system_rules(2), 2,
         "3 numbers in this row, but the first row (line 1) has 4: every row holds the 2 "
         "coefficients and then the 2 right-hand sides"},
        {"1 2 3\n4 5 6\n7 8 9\n", limited, 3,
         "row 3 brings the numbers to 9, more than the 7 that fit within the limit"},
        {"", system_rules(2, false), 0,
         "no numbers: a system is rows of the coefficients of the unknowns, each followed by "
         "its 2 right-hand sides"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const Read r = read_table(c.text, c.rules);
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.error.line, c.line);
        EXPECT_EQ(r.error.message, c.message);
    }
}

// The augmented table split into A and the right-hand sides, in place.
TEST(LinsolveTableReader, SplitsTheRightHandSidesOff) {
    // Three rows with two right-hand sides each, not square: 2 unknowns and 3 rows.
    Read r = read_table("1 2 3 4\n5 6 7 8\n9 10 11 12\n", system_rules(2, false));
    ASSERT_TRUE(r.ok);
    // Takes the last 2 columns out of each row, in row order: {3, 4}, {7, 8}, {11, 12}. The table
    // is left 2 wide, with A's values packed row by row.
    const std::vector<double> b = split_augmented(&r.table, 2);
    EXPECT_EQ(b, (std::vector<double>{3, 4, 7, 8, 11, 12}));
    EXPECT_EQ(r.table.width, 2u);
    EXPECT_EQ(values(r.table.values), (std::vector<double>{1, 2, 5, 6, 9, 10}));
}

namespace {

// A square system of n unknowns as text, its lines of several forms (blank
// lines, comments, CRLF, commas), so that both threads meet them all.
std::string mixed_system(int n) {
    // Each number is ((i*31 + j*17) mod 97) - 48 followed by "." and j mod 10; for example, i = 0,
    // j = 0 gives "-48.0". Rows where i is a multiple of 3 use ", " between numbers and the rest
    // use blanks; odd rows end in CRLF. Extra blank and comment lines are mixed in. Every row has
    // n + 1 numbers, so the system is square.
    std::string text = "# a system\n";
    for (int i = 0; i < n; ++i) {
        if (i % 7 == 3) text += "\n";
        if (i % 11 == 5) text += "   # a comment line\r\n";
        for (int j = 0; j <= n; ++j) {
            text += std::to_string((i * 31 + j * 17) % 97 - 48) + "." + std::to_string(j % 10);
            text += j == n ? (i % 2 ? "\r\n" : "\n") : (i % 3 ? " " : ", ");
        }
    }
    return text;
}

}  // namespace

// Pieces of more than a MiB are read by two threads: the numbers, and the
// first fault in reading order with its line, are what reading a line at a
// time gives, wherever in the piece the fault lies.
TEST(LinsolveTableReader, ReadsLargePiecesInTwoAsLineByLine) {
    // 701 numbers per row, each a few bytes plus a separator.
    const int n = 700;  // about 2.7 MiB
    const std::string text = mixed_system(n);
    ASSERT_GT(text.size(), std::size_t{2} << 20);
    // whole hands over more than 2 MiB at once; by_lines hands over pieces of about 4 KiB. Their
    // values must agree number for number.
    const Read whole = read_table(text, system_rules());
    const Read by_lines = read_table(text, system_rules(), 4096);
    ASSERT_TRUE(whole.ok) << whole.error.line << ": " << whole.error.message;
    ASSERT_TRUE(by_lines.ok);
    EXPECT_EQ(whole.table.rows, static_cast<std::size_t>(n));
    EXPECT_EQ(values(whole.table.values), values(by_lines.table.values));

    // Faults early, late, at the middle, and two at once (the earlier one
    // named), each against the same text read a piece at a time.
    const auto line_start = [&](const std::string& t, int line) {
        std::size_t at = 0;
        for (int l = 1; l < line; ++l) at = t.find('\n', at) + 1;
        return at;
    };
    // The text ends with a newline, so this counts its lines.
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    struct Case {
        const char* name;
        std::vector<int> lines;  // lines whose first number becomes "x"
        bool extra_row;          // a row too many at the end
    };
    // In the two-fault case, both reads must name the fault at lines/4, the earlier one.
    const Case kCases[] = {
        {"early", {5}, false},
        {"just past the middle", {lines / 2 + 2}, false},
        {"late", {lines - 3}, false},
        {"two faults, one in each half", {lines / 4, 3 * lines / 4}, false},
        {"a row too many", {}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string faulty = text;
        for (int line : c.lines) {
            std::size_t at = line_start(faulty, line);
            // Blank lines, comment lines (including the indented ones) and CRLF-only lines are
            // skipped, so the 'x' lands before a row's first number and makes it a non-number.
            while (faulty[at] == ' ' || faulty[at] == '#' || faulty[at] == '\r' ||
                   faulty[at] == '\n') {
                at = faulty.find('\n', at) + 1;  // onto a row
            }
            faulty.insert(faulty.begin() + static_cast<std::ptrdiff_t>(at), 'x');
        }
        // An extra row past the n expected is a row too many, tied to the line that holds it.
        if (c.extra_row) faulty += "1 2 3\n";
        const Read two = read_table(faulty, system_rules());
        const Read one = read_table(faulty, system_rules(), 4096);
        ASSERT_FALSE(two.ok);
        ASSERT_FALSE(one.ok);
        EXPECT_GT(two.error.line, 0);
        EXPECT_EQ(two.error.line, one.error.line);
        EXPECT_EQ(two.error.message, one.error.message);
    }
}

// A stream is read in blocks: rows across a block's end, and a zero byte
// far into the stream, read as they do in one piece.
TEST(LinsolveTableReader, ReadsAStreamAcrossItsBlocks) {
    // At 1401 numbers per row, the text passes 8 MiB.
    const int n = 1400;  // about 11 MiB: two blocks at least
    const std::string text = mixed_system(n);
    ASSERT_GT(text.size(), std::size_t{8} << 20);
    // data is taken by value, so fmemopen reads a writable buffer that lives until the lambda
    // returns. This reader is built without a size, since a stream's length is not known in
    // advance.
    const auto read_stream = [](std::string data, std::size_t limit, StreamEnd* end) {
        Read r;
        std::FILE* stream = fmemopen(data.data(), data.size(), "r");
        EXPECT_NE(stream, nullptr);
        TableReader reader(system_rules());
        *end = read_table_stream(stream, &reader, limit);
        std::fclose(stream);
        r.ok = *end == StreamEnd::whole;
        r.error = reader.error();
        r.table = std::move(reader.table());
        return r;
    };
    StreamEnd end = StreamEnd::failed;
    // SIZE_MAX - 1 is a limit that no text here comes near.
    const Read streamed = read_stream(text, SIZE_MAX - 1, &end);
    ASSERT_EQ(end, StreamEnd::whole) << streamed.error.message;
    const Read whole = read_table(text, system_rules());
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(values(streamed.table.values), values(whole.table.values));

    std::string zero = text;
    // A zero byte 1000 bytes before the end, in the last block. Its expected line is 1 plus the
    // newlines before it.
    const std::size_t at = zero.size() - 1000;
    zero[at] = '\0';
    const Read refused = read_stream(zero, SIZE_MAX - 1, &end);
    EXPECT_EQ(end, StreamEnd::fault);
    EXPECT_EQ(refused.error.message, "a zero byte: a system file is text, which holds none");
    EXPECT_EQ(refused.error.line,
              1 + static_cast<int>(std::count(zero.begin(), zero.begin() + at, '\n')));

    // A fault in the first block, named while the next one is read ahead,
    // and one in the last block, are those of the text read whole.
    for (const std::size_t at : {std::size_t{1000}, text.size() - 1000}) {
        // Changing the first blank at or after the offset to 'x' joins its neighbours into one
        // token that is not a number: in row 0 near the start, and in the last row near the end.
        std::string faulty = text;
        faulty[faulty.find(' ', at)] = 'x';
        const Read streamed_fault = read_stream(faulty, SIZE_MAX - 1, &end);
        EXPECT_EQ(end, StreamEnd::fault);
        const Read whole_fault = read_table(faulty, system_rules());
        ASSERT_FALSE(whole_fault.ok);
        EXPECT_EQ(streamed_fault.error.line, whole_fault.error.line);
        EXPECT_EQ(streamed_fault.error.message, whole_fault.error.message);
    }

    // A limit one byte short of the text gives over_limit, and a limit equal to its size reads it
    // whole, so the limit counts the bytes allowed, inclusive.
    read_stream(text, text.size() - 1, &end);
    EXPECT_EQ(end, StreamEnd::over_limit);
    read_stream(text, text.size(), &end);
    EXPECT_EQ(end, StreamEnd::whole);
    read_stream(text, SIZE_MAX, &end);  // no limit: no byte past it to ask for
    EXPECT_EQ(end, StreamEnd::whole);
}
