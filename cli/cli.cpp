#include "cli/cli.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <system_error>

const char* cli_version() { return KOV_VERSION; }

void cli_setup(CLI::App& app, const std::string& program, const std::string& example) {
    app.name(program);
    app.set_version_flag("--version", program + " " + cli_version(), "Print the version and exit");
    app.footer("Example:\n  " + example);
}

int cli_parse(CLI::App& app, int argc, char** argv, std::FILE* out, std::FILE* err) {
    // An empty argument names no option, value or file any program here
    // takes, and the parser loops without end on one followed by an unknown
    // option where the options form a group: it is refused before parsing.
    // The message names the option when the empty argument is its value.
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr || argv[i][0] != '\0') continue;
        const CLI::Option* option =
            i > 1 && argv[i - 1][0] == '-' ? app.get_option_no_throw(argv[i - 1]) : nullptr;
        if (option != nullptr && option->get_items_expected_max() > 0) {
            std::fprintf(err, "%s: %s: the value is empty\n", app.get_name().c_str(), argv[i - 1]);
        } else {
            std::fprintf(err, "%s: argument %d is empty\n", app.get_name().c_str(), i);
        }
        std::fputs("Run with --help for more information.\n", err);
        return CLI_USAGE;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), out);
        return CLI_SUCCESS;
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), out);
        return CLI_SUCCESS;
    } catch (const CLI::CallForVersion&) {
        std::fprintf(out, "%s\n", app.version().c_str());
        return CLI_SUCCESS;
    } catch (const CLI::ParseError& e) {
        std::fprintf(err, "%s: %s\nRun with --help for more information.\n", app.get_name().c_str(),
                     e.what());
        return CLI_USAGE;
    }
    return CLI_CONTINUE;
}

CLI::Validator cli_finite() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0.0;
            if (!cli_parse_double(text, &value)) return "'" + text + "' is not a finite number";
            return std::string();
        },
        "FINITE");
}

bool cli_parse_double(std::string_view text, double* value) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no plus sign; one is allowed, before digits only.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '+' || *first == '-')) return false;
    }
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(first, last, parsed);
    if (error != std::errc() || end != last || first == last || !std::isfinite(parsed)) {
        return false;
    }
    *value = parsed;
    return true;
}

bool cli_parse_int(std::string_view text, int* value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '+' || *first == '-')) return false;
    }
    int parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed);
    if (error != std::errc() || end != last || first == last) return false;
    *value = parsed;
    return true;
}

namespace {

std::vector<std::size_t> column_widths(const CliTable& table) {
    std::vector<std::size_t> widths(table.header.size(), 0);
    const auto widen = [&widths](const std::vector<std::string>& row) {
        if (row.size() > widths.size()) widths.resize(row.size(), 0);
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    };
    widen(table.header);
    for (const auto& row : table.rows) widen(row);
    return widths;
}

void print_aligned_row(std::FILE* out, const std::vector<std::string>& row,
                       const std::vector<std::size_t>& widths) {
    for (std::size_t c = 0; c < row.size(); ++c) {
        std::fprintf(out, "%s%*s", c == 0 ? "" : "  ", static_cast<int>(widths[c]), row[c].c_str());
    }
    std::fputc('\n', out);
}

void print_csv_cell(std::FILE* out, const std::string& cell) {
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        std::fputs(cell.c_str(), out);
        return;
    }
    std::fputc('"', out);
    for (char c : cell) {
        if (c == '"') std::fputc('"', out);
        std::fputc(c, out);
    }
    std::fputc('"', out);
}

void print_csv_row(std::FILE* out, const std::vector<std::string>& row) {
    for (std::size_t c = 0; c < row.size(); ++c) {
        if (c > 0) std::fputc(',', out);
        print_csv_cell(out, row[c]);
    }
    std::fputc('\n', out);
}

}  // namespace

void cli_print_table(std::FILE* out, const CliTable& table) {
    const std::vector<std::size_t> widths = column_widths(table);
    print_aligned_row(out, table.header, widths);
    std::vector<std::string> rule;
    for (std::size_t c = 0; c < table.header.size(); ++c) rule.emplace_back(widths[c], '-');
    print_aligned_row(out, rule, widths);
    for (const auto& row : table.rows) print_aligned_row(out, row, widths);
}

void cli_print_csv(std::FILE* out, const CliTable& table) {
    print_csv_row(out, table.header);
    for (const auto& row : table.rows) print_csv_row(out, row);
}

std::string cli_format(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.pop_back();  // the terminating zero
    }
    va_end(again);
    return text;
}
