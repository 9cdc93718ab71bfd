#pragma once

// What the command lines of the programs share: the standard options (--help,
// --version), one way of ending on a usage error, strict number parsing for
// values read from files, and table output (aligned text or CSV). Options are
// declared with CLI11; the computations stay in their own libraries.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The project's version, as in "steamprops 0.1.0".
const char* cli_version();

// Sets up what every program's command line has: the description, --help
// (-h), --version, and a footer with an example of use.
void cli_setup(CLI::App& app, const std::string& program, const std::string& example);

// Exit statuses of the command lines.
constexpr int CLI_CONTINUE = -1;  // parsed: the program goes on
constexpr int CLI_SUCCESS = 0;    // --help or --version printed, or the work done
constexpr int CLI_FAILED = 1;     // a refused or failed computation
constexpr int CLI_USAGE = 2;      // a command line that cannot be taken

// Parses the arguments. Returns CLI_CONTINUE when the program is to go on;
// CLI_SUCCESS after printing the help or the version on out; CLI_FAILED when
// out does not take the help or the version (the reason on err); CLI_USAGE
// after printing the reason and a hint on err (nothing on out) for an unknown
// option, a malformed or missing value, or an empty argument
// ("<program>: --option: the value is empty" when it is an option's value,
// otherwise "<program>: argument N is empty"). An unknown option is named
// before anything else that is wrong, with the nearest option the program
// knows when one is near: "<program>: --sise: no such option (did you mean
// --size?)". The option library's help and error text is formatted here and
// written to out and err; the library prints nothing itself.
int cli_parse(CLI::App& app, int argc, char** argv, std::FILE* out, std::FILE* err);

// The option of app nearest to the unknown option name as typed ("--sise",
// "-d"), or an empty string when none is near: the long option that name
// begins (one only), otherwise the long or short option within a small edit
// distance of it (letters exchanged, added, left out or swapped; at most 1
// for names of up to 4 letters, 2 for longer ones). Names compare without
// their dashes.
std::string cli_nearest_option(const CLI::App& app, const std::string& typed);

// A check for number options: the value must be finite (CLI11 reads "nan" and
// "inf" as numbers).
CLI::Validator cli_finite();

// The whole of text is one finite number: no white space, no trailing
// characters, no "nan" or "inf". At the speed of std::from_chars.
bool cli_parse_double(std::string_view text, double* value);
// The whole of text is one integer within the range of int.
bool cli_parse_int(std::string_view text, int* value);

// A table of text cells under a header row.
struct CliTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

// Prints the table with every column as wide as its widest cell, cells
// right-aligned, two blanks between columns, a rule of dashes under the
// header.
void cli_print_table(std::FILE* out, const CliTable& table);

// Prints the table as CSV (RFC 4180): comma-separated, a cell that holds a
// comma, a quote or a line end is quoted with its quotes doubled; lines end
// in "\n".
void cli_print_csv(std::FILE* out, const CliTable& table);

// printf-style formatting of one value into a string.
[[gnu::format(printf, 1, 2)]] std::string cli_format(const char* format, ...);
