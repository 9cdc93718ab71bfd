#include "cli/cli.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <system_error>

const char* cli_version() { return KOV_VERSION; }

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The option library's help, with an option group shown as a list of its
// own under the group's name and description ("Lookups (one of these: ...):"),
// as the program's own options are: without the library's notes on the group ("[Option Group:
// ...]",
// "[At most 1 of the following options are allowed]", "Options:"), which
// the program's description of the group already says in its words.
class GroupFormatter : public CLI::Formatter {
   public:
    std::string make_expanded(const CLI::App* group) const override {
        std::string description = group->get_description();
        if (description.size() > 1 && std::isupper(static_cast<unsigned char>(description[0])) &&
            std::islower(static_cast<unsigned char>(description[1]))) {
            description[0] = lower(description[0]);  // a sentence's start, not a name
        }
        std::string text = "\n" + group->get_group();
        if (!description.empty()) text += " (" + description + ")";
        text += ":\n";
        for (const CLI::Option* option : group->get_options([group](const CLI::Option* o) {
                 return o->nonpositional() && o != group->get_help_ptr() &&
                        o != group->get_help_all_ptr();
             })) {
            text += make_option(option, false);
        }
        return text;
    }
};

}  // namespace

void cli_setup(CLI::App& app, const std::string& program, const std::string& example) {
    app.formatter(std::make_shared<GroupFormatter>());
    app.name(program);
    app.set_version_flag("--version", program + " " + cli_version(), "Print the version and exit");
    app.footer("Example:\n  " + example);
}

namespace {

// Writes what --help or --version asked for to out, through to its file, so
// that a full disk or a closed output is known before the status is.
// Returns CLI_SUCCESS, or CLI_FAILED with the reason on err.
int print_asked(const CLI::App& app, const std::string& text, const char* what, std::FILE* out,
                std::FILE* err) {
    errno = 0;
    const bool put = std::fputs(text.c_str(), out) >= 0;
    const bool flushed = std::fflush(out) == 0;
    if (put && flushed && !std::ferror(out)) return CLI_SUCCESS;
    const int error = errno;
    std::fprintf(err, "%s: cannot write the %s: %s\n", app.get_name().c_str(), what,
                 error != 0 ? std::strerror(error) : "write error");
    return CLI_FAILED;
}

// The optimal string alignment distance: the fewest letters exchanged,
// added, left out or swapped with their neighbour that turn a into b,
// letters compared without regard to case.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t exchange = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + exchange});
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
                lower(a[i - 2]) == lower(b[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// An argument written as an option: a dash and a letter, or two dashes and
// a name. A lone "-" (standard input) and a negative number are values.
bool written_as_option(const std::string& argument) {
    if (argument.size() < 2 || argument[0] != '-') return false;
    if (argument[1] == '-') return argument.size() > 2 && argument[2] != '-';
    return !(std::isdigit(static_cast<unsigned char>(argument[1])) || argument[1] == '.');
}

// The option's name as typed: "--name" of "--name=value", "-n" of "-nVALUE".
std::string typed_name(const std::string& argument) {
    if (argument[1] == '-') return argument.substr(0, argument.find('='));
    return argument.substr(0, 2);
}

// The first argument the parser left over that is written as an option and
// names none of app's, or an empty string.
std::string first_unknown_option(const CLI::App& app) {
    for (const std::string& argument : app.remaining(true)) {
        if (!written_as_option(argument)) continue;
        const std::string name = typed_name(argument);
        if (app.get_option_no_throw(name) == nullptr) return name;
    }
    return std::string();
}

// The usage error for a command line: its reason and the hint, on err.
int usage_error(const CLI::App& app, const std::string& reason, std::FILE* err) {
    std::fprintf(err, "%s: %s\nRun with --help for more information.\n", app.get_name().c_str(),
                 reason.c_str());
    return CLI_USAGE;
}

}  // namespace

std::string cli_nearest_option(const CLI::App& app, const std::string& typed) {
    const std::string bare = typed.substr(std::min(typed.find_first_not_of('-'), typed.size()));
    if (bare.empty()) return std::string();
    // The options with their dashes, in the order declared: the program's
    // own, then those of its option groups (groups have no name).
    std::vector<const CLI::App*> holders = {&app};
    for (const CLI::App* group :
         app.get_subcommands([](const CLI::App* sub) { return sub->get_name().empty(); })) {
        holders.push_back(group);
    }
    std::vector<std::string> names;
    for (const CLI::App* holder : holders) {
        for (const CLI::Option* option : holder->get_options()) {
            for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
            for (const std::string& name : option->get_snames()) names.push_back("-" + name);
        }
    }
    std::string begun;
    int begunCount = 0;
    for (const std::string& name : names) {
        if (name.rfind("--", 0) == 0 && name.size() > bare.size() + 2 &&
            std::equal(bare.begin(), bare.end(), name.begin() + 2,
                       [](char a, char b) { return lower(a) == lower(b); })) {
            begun = name;
            ++begunCount;
        }
    }
    if (begunCount == 1) return begun;
    const std::size_t allowed = bare.size() <= 4 ? 1 : 2;
    std::string nearest;
    std::size_t best = allowed + 1;
    for (const std::string& name : names) {
        const std::string_view candidate =
            std::string_view(name).substr(name.find_first_not_of('-'));
        // The distance is at least the difference in length: a name that
        // much longer or shorter is not measured.
        const std::size_t longer = std::max(bare.size(), candidate.size());
        if (longer - std::min(bare.size(), candidate.size()) > allowed) continue;
        const std::size_t distance = edit_distance(bare, candidate);
        if (distance < best && distance < bare.size()) {
            best = distance;
            nearest = name;
        }
    }
    return nearest;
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
            return usage_error(app, std::string(argv[i - 1]) + ": the value is empty", err);
        }
        return usage_error(app, "argument " + std::to_string(i) + " is empty", err);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return print_asked(app, app.help(), "help", out, err);
    } catch (const CLI::CallForAllHelp&) {
        return print_asked(app, app.help("", CLI::AppFormatMode::All), "help", out, err);
    } catch (const CLI::CallForVersion&) {
        return print_asked(app, app.version() + "\n", "version", out, err);
    } catch (const CLI::ParseError& e) {
        // An unknown option is what the user mistyped: whatever else went
        // wrong (a value taken for a file, a file left over) follows from it.
        const std::string unknown = first_unknown_option(app);
        if (unknown.empty()) return usage_error(app, e.what(), err);
        const std::string nearest = cli_nearest_option(app, unknown);
        return usage_error(app,
                           unknown + ": no such option" +
                               (nearest.empty() ? "" : " (did you mean " + nearest + "?)"),
                           err);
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
