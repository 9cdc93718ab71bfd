#include "linsolve/system_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Parsed {
    bool ok = false;
    SystemFile system;
    SystemFileError error;
};

Parsed parse(const std::string& text) {
    Parsed p;
    p.ok = parse_system_file(text, &p.system, &p.error);
    return p;
}

std::vector<double> values(const HugeVector<double>& v) { return {v.begin(), v.end()}; }

}  // namespace

TEST(LinsolveSystemFile, ReadsEveryAcceptedLayout) {
    struct Case {
        const char* name;
        std::string text;
        int n;
        std::vector<double> a;
        std::vector<double> b;
    };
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
        {"1;2;3\n", 1, "'1;2;3' is not a number"},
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
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const Parsed p = parse(c.text);
        ASSERT_FALSE(p.ok);
        EXPECT_EQ(p.error.line, c.line);
        EXPECT_EQ(p.error.message, c.message);
    }
}

TEST(LinsolveSystemFile, QuotesALongTokenCutShort) {
    const Parsed p = parse("1 2 3\n4 " + std::string(50, 'a') + " 6\n");
    ASSERT_FALSE(p.ok);
    EXPECT_EQ(p.error.message, "'" + std::string(40, 'a') + "...' is not a number");
}

// Every finite double printed with %.17g reads back as the same bits.
TEST(LinsolveSystemFile, ReadsEveryDoubleBackBitForBit) {
    constexpr int N = 40;
    std::vector<double> expected = {0.0,      -0.0,         DBL_MIN, -DBL_MIN,  DBL_MAX,
                                    -DBL_MAX, DBL_TRUE_MIN, 0.1,     1.0 / 3.0, 1e22};
    std::mt19937_64 engine(20240611);
    while (expected.size() < static_cast<std::size_t>(N * (N + 1))) {
        const double v = std::bit_cast<double>(engine());
        if (std::isfinite(v)) expected.push_back(v);
    }
    std::string text;
    char number[32];
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j <= N; ++j) {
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
            const double got = j < N ? p.system.a[i * N + j] : p.system.b[i];
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got),
                      std::bit_cast<std::uint64_t>(expected[i * (N + 1) + j]))
                << "row " << i << ", column " << j;
        }
    }
}

// A first row of 200000 numbers claims 199999 unknowns, a matrix of 320 GB:
// the reader must size its storage by the text, not by the claim.
TEST(LinsolveSystemFile, SizesStorageByTheTextNotByTheFirstRow) {
    std::string text;
    for (int j = 0; j < 200000; ++j) text += "0 ";
    const Parsed p = parse(text + "\n");
    ASSERT_FALSE(p.ok);
    EXPECT_EQ(p.error.line, 0);
    EXPECT_EQ(p.error.message,
              "the file ends after 1 row: the first row (line 1) has 200000 numbers, so the "
              "system has 199999 unknowns and needs 199999 rows");
}
