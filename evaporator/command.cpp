#include "evaporator/command.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli.h"
#include "evaporator/balance.h"
#include "evaporator/case_file.h"
#include "evaporator/verdicts.h"
#include "fileio/replace_file.h"
#include "steam/units.h"

namespace {

constexpr const char* PROGRAM = "evapdesign";
constexpr double DEFAULT_TOLERANCE = 1e-4;  // relative spread of the areas
constexpr int DEFAULT_MAX_PASSES = 100;
constexpr int MOST_PASSES = 10000;                     // the --max-passes bound
constexpr std::size_t MOST_CASE_BYTES = 1 << 20;       // a longer file is no case file
constexpr const char* STANDARD_OUTPUT = "-";           // as --report: the report on standard output
constexpr const char* REPORT_PREFIX = ".evapdesign-";  // the report's hidden name, where needed

constexpr const char* DESCRIPTION =
    "Designs a forward-feed multiple-effect evaporator, without boiling-point elevation,\n"
    "from the data in CASEFILE: design passes redistribute the temperature drops until the\n"
    "areas of the effects agree within the tolerance, then the design is printed. Run\n"
    "without arguments, evapdesign asks for the data in a dialogue instead.";

constexpr const char* EXAMPLE =
    "evapdesign --tolerance 1e-5 --report textbook.md textbook.case\n"
    "  where textbook.case holds a published triple-effect example:\n"
    "    # forward feed, no boiling-point elevation\n"
    "    units = \"US\"\n"
    "    effects = 3\n"
    "    feed_concentration = 0.1       # mass fraction of solids\n"
    "    feed_temperature = 100         # deg F\n"
    "    feed_rate = 50000              # lb/hr\n"
    "    product_concentration = 0.5    # mass fraction of solids\n"
    "    steam_pressure = 26.7          # psia\n"
    "    last_pressure = 1.95           # psia, in the last effect\n"
    "    coefficients = [600, 250, 125] # Btu/(hr ft2 deg F), one per effect";

constexpr const char* MORE_HELP =
    "Case file: one key = value a line, '#' starts a comment. Every key of the example is\n"
    "required but units (\"US\", the default, or \"SI\"). A value is one number (effects a\n"
    "whole number from 1 to 19) with nothing after it; coefficients a list with one number\n"
    "per effect. The values must pass the dialogue's checks.\n"
    "\n"
    "Units: US: deg F, psia, lb/hr, Btu/(hr ft2 deg F); heat rates in Btu/hr, areas in ft2.\n"
    "SI (units = \"SI\" or --si): deg C, kPa, kg/h, W/(m2 K); heat rates in kW, areas in m2.\n"
    "SI values are converted once on the way in and the results once on the way out:\n"
    "deg F = deg C x 1.8 + 32, 1 psi = 6.894757 kPa, 1 lb = 0.45359237 kg,\n"
    "1 ft2 = 0.09290304 m2, 1 Btu = 1055.05599 J (the steam tables' Btu/lb),\n"
    "1 Btu/(hr ft2 deg F) = 5.678264 W/(m2 K).\n"
    "\n"
    "Exit status: 0 when the areas are within the tolerance; 1 when the case file cannot be\n"
    "read or is refused, a pass is not feasible, the areas are not within the tolerance after\n"
    "--max-passes passes, or the report cannot be written; 2 for a usage error.";

struct Options {
    std::string casePath;
    bool si = false;
    double tolerance = DEFAULT_TOLERANCE;
    int maxPasses = DEFAULT_MAX_PASSES;
    std::string reportPath;
    std::string passes = "all";  // in the report: "all" or "last"
    bool csv = false;
};

// A check for --tolerance: a finite number above 0.
CLI::Validator above_zero() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0.0;
            if (!cli_parse_double(text, &value) || !(value > 0.0)) {
                return "'" + text + "' is not a finite number above 0";
            }
            return std::string();
        },
        "POSITIVE");
}

// A check for --max-passes: a whole number from 1 to MOST_PASSES.
CLI::Validator pass_count() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int value = 0;
            if (!cli_parse_int(text, &value) || value < 1 || value > MOST_PASSES) {
                return "'" + text + "' is not a whole number from 1 to " +
                       std::to_string(MOST_PASSES);
            }
            return std::string();
        },
        "1 to " + std::to_string(MOST_PASSES));
}

// ---- Figures and their units -------------------------------------------

// What a figure is, for its unit, its conversion and its decimals.
enum class Quantity { temperature, drop, flow, heat, area, fraction, economy };

struct QuantityInfo {
    const char* usUnit;
    const char* siUnit;
    int usDecimals;  // shown on the screen and in the Markdown report
    int siDecimals;
};

// Indexed by Quantity.
constexpr QuantityInfo QUANTITIES[] = {
    {"deg F", "deg C", 3, 3}, {"deg F", "K", 3, 3}, {"lb/hr", "kg/h", 2, 2},
    {"Btu/hr", "kW", 1, 3},   {"ft2", "m2", 2, 3},  {"mass fraction", "mass fraction", 4, 4},
    {"lb/lb", "kg/kg", 4, 4},
};

const QuantityInfo& info(Quantity q) { return QUANTITIES[static_cast<int>(q)]; }

const char* unit_of(Quantity q, EvapUnits u) {
    return u == EvapUnits::si ? info(q).siUnit : info(q).usUnit;
}

// A figure of the design (deg F, lb/hr, Btu/hr, ft2) in the output's units,
// converted once with the factors of steam/units.h: deg C = (deg F - 32) /
// 1.8, a temperature difference in K = deg F / 1.8, kg/h = lb/hr x
// 0.45359237, kW = Btu/hr x 1055.05599 / 3600 / 1000, m2 = ft2 x 0.09290304.
double in_units(Quantity q, EvapUnits u, double value) {
    if (u == EvapUnits::us) return value;
    switch (q) {
        case Quantity::temperature: return fahrenheit_to_celsius(value);
        case Quantity::drop: return value / 1.8;
        case Quantity::flow: return value * KG_PER_LB;
        case Quantity::heat: return value * W_PER_BTUHR / 1000.0;
        case Quantity::area: return value * M2_PER_FT2;
        case Quantity::fraction:
        case Quantity::economy: return value;
    }
    return value;
}

// The figure as shown on the screen and in the Markdown report.
std::string shown(Quantity q, EvapUnits u, double value) {
    const int decimals = u == EvapUnits::si ? info(q).siDecimals : info(q).usDecimals;
    return cli_format("%.*f", decimals, in_units(q, u, value));
}

// The shortest text that reads back as the same double ("10000", "1e-05",
// "19061.251281566772").
std::string exact(double value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc()) return cli_format("%.17g", value);
    return std::string(text, end);
}

// A header cell: the name with its unit in parentheses.
std::string with_unit(const char* name, Quantity q, EvapUnits u) {
    return std::string(name) + " (" + unit_of(q, u) + ")";
}

// ---- The passes ----------------------------------------------------------

struct EffectFigures {
    double temperature = 0.0;  // T_i = t_i, deg F
    double drop = 0.0;         // dT_i, deg F
    double vapor = 0.0;        // V_i, lb/hr
    double liquor = 0.0;       // L_i = F - (V_1 + ... + V_i), lb/hr, leaving effect i
    double solids = 0.0;       // F x_F / L_i
    double heat = 0.0;         // q_i, Btu/hr
    double area = 0.0;         // A_i, ft2
};

struct PassFigures {
    int pass = 0;                        // from 1
    bool feasible = true;                // false for the pass that ended the run
    double steam = 0.0;                  // V_0, lb/hr
    double economy = 0.0;                // lb evaporated per lb of steam
    double spread = 0.0;                 // (largest - smallest) / mean area; feasible passes only
    double totalArea = 0.0;              // ft2
    std::vector<EffectFigures> effects;  // effect i at i - 1
};

enum class Outcome {
    converged,      // the last pass is within the tolerance
    not_converged,  // the pass limit came first
    stopped,        // a pass was not feasible or had no balance
};

struct Run {
    Outcome outcome = Outcome::converged;
    int passes = 0;                 // passes run, the one that stopped the run included
    std::vector<PassFigures> kept;  // every pass with figures, or only the last
    std::string stopLine;           // the dialogue's line for Outcome::stopped
    double steamTemp = 0.0;         // deg F
    double feedTemp = 0.0;          // deg F
    double feedRate = 0.0;          // lb/hr
    double productRate = 0.0;       // lb/hr
};

PassFigures figures_of(const EvapDesign& d, int pass, bool feasible) {
    PassFigures f;
    f.pass = pass;
    f.feasible = feasible;
    f.steam = d.vapor_rate[0];
    f.economy = d.economy;
    double liquor = d.feed_rate;
    for (int i = 1; i <= d.n_effects; ++i) {
        EffectFigures e;
        liquor = liquor - d.vapor_rate[i];
        e.temperature = d.vapor_temp[i];
        e.drop = d.temp_drop[i];
        e.vapor = d.vapor_rate[i];
        e.liquor = liquor;
        e.solids = d.feed_rate * d.feed_conc / liquor;
        e.heat = evap_heat_rate(d, i);
        e.area = d.area[i];
        f.totalArea = f.totalArea + e.area;
        f.effects.push_back(e);
    }
    if (feasible) f.spread = evap_area_spread(d);
    return f;
}

// The passes as the dialogue runs them, each after the first on the drops
// the previous one equalised, until the spread of the areas is within the
// tolerance or the pass limit is reached. The dialogue's checks end the run
// at a pass without a balance or that is not feasible.
Run run_design(EvapDesign d, const Options& o) {
    Run run;
    const bool keepAll = o.passes == "all";
    const auto keep = [&run, keepAll](PassFigures f) {
        if (!keepAll) run.kept.clear();
        run.kept.push_back(std::move(f));
    };
    evap_init(d);
    run.steamTemp = d.steam_temp;
    run.feedTemp = d.liquid_temp[0];
    run.feedRate = d.feed_rate;
    run.productRate = d.product_rate;
    for (int pass = 1;; ++pass) {
        run.passes = pass;
        evap_set_temperatures(d);
        const EvapSolve solve = evap_solve_balance(d);
        if (solve != EvapSolve::solved) {
            run.outcome = Outcome::stopped;
            run.stopLine = solve == EvapSolve::singular ? evap_singular_line(d)
                                                        : evap_outside_steam_range_line(d);
            return run;
        }
        for (int i = 1; i <= d.n_effects; ++i) evap_area(d, i);
        const EvapFeasibility check = evap_check_feasibility(d);
        keep(figures_of(d, pass, check.fault == EvapFault::none));
        if (check.fault != EvapFault::none) {
            run.outcome = Outcome::stopped;
            run.stopLine = evap_infeasible_line(d, check);
            return run;
        }
        if (run.kept.back().spread <= o.tolerance) {
            run.outcome = Outcome::converged;
            return run;
        }
        if (pass == o.maxPasses) {
            run.outcome = Outcome::not_converged;
            return run;
        }
        evap_equalize_areas(d);
    }
}

// ---- Tables --------------------------------------------------------------

// Pads the cells of column c on the right, so that the right-aligned table
// shows them aligned on the left.
void align_left(CliTable& table, std::size_t c) {
    std::size_t width = table.header[c].size();
    for (const auto& row : table.rows) width = std::max(width, row[c].size());
    table.header[c].resize(width, ' ');
    for (auto& row : table.rows) row[c].resize(width, ' ');
}

// One row per effect of a pass.
CliTable effect_table(const PassFigures& f, EvapUnits u, bool withPass) {
    CliTable t;
    if (withPass) t.header.push_back("pass");
    for (std::string h :
         {std::string("effect"), with_unit("temperature", Quantity::temperature, u),
          with_unit("drop", Quantity::drop, u), with_unit("vapor", Quantity::flow, u),
          with_unit("liquor", Quantity::flow, u), std::string("solids"),
          with_unit("heat", Quantity::heat, u), with_unit("area", Quantity::area, u)}) {
        t.header.push_back(h);
    }
    for (std::size_t i = 0; i < f.effects.size(); ++i) {
        const EffectFigures& e = f.effects[i];
        std::vector<std::string> row;
        if (withPass) row.push_back(std::to_string(f.pass));
        row.push_back(std::to_string(i + 1));
        row.push_back(shown(Quantity::temperature, u, e.temperature));
        row.push_back(shown(Quantity::drop, u, e.drop));
        row.push_back(shown(Quantity::flow, u, e.vapor));
        row.push_back(shown(Quantity::flow, u, e.liquor));
        row.push_back(shown(Quantity::fraction, u, e.solids));
        row.push_back(shown(Quantity::heat, u, e.heat));
        row.push_back(shown(Quantity::area, u, e.area));
        t.rows.push_back(std::move(row));
    }
    return t;
}

std::string spread_text(double spread) { return cli_format("%.3g", spread); }

// The design as a whole: one row per quantity, its unit in its name.
CliTable summary_table(const Run& run, const PassFigures& f, EvapUnits u) {
    CliTable t;
    t.header = {"quantity", "value"};
    const auto add = [&t, u](const char* name, Quantity q, double value) {
        t.rows.push_back({with_unit(name, q, u), shown(q, u, value)});
    };
    add("steam temperature", Quantity::temperature, run.steamTemp);
    add("steam", Quantity::flow, f.steam);
    add("feed temperature", Quantity::temperature, run.feedTemp);
    add("feed", Quantity::flow, run.feedRate);
    add("product", Quantity::flow, run.productRate);
    add("evaporation", Quantity::flow, run.feedRate - run.productRate);
    add("steam economy", Quantity::economy, f.economy);
    add("total area", Quantity::area, f.totalArea);
    t.rows.push_back({"passes", std::to_string(run.passes)});
    t.rows.push_back({"area spread, (max - min) / mean", spread_text(f.spread)});
    align_left(t, 0);
    return t;
}

// The sentence on how the run ended, without its final stop.
std::string outcome_sentence(const Run& run, const Options& o) {
    const std::string tolerance = exact(o.tolerance);
    const std::string passes = std::to_string(run.passes) + (run.passes == 1 ? " pass" : " passes");
    switch (run.outcome) {
        case Outcome::converged:
            return "The areas are within the tolerance " + tolerance + " after " + passes +
                   " (spread " + spread_text(run.kept.back().spread) + ")";
        case Outcome::not_converged:
            return "The areas are not within the tolerance " + tolerance + " after " + passes +
                   ", the most allowed (spread " + spread_text(run.kept.back().spread) +
                   "); shown is the last pass";
        case Outcome::stopped:
            return "The run stopped at pass " + std::to_string(run.passes) + ": " + run.stopLine;
    }
    return "";
}

const char* units_name(EvapUnits u) { return u == EvapUnits::si ? "SI" : "US"; }

void print_design(std::FILE* out, const Options& o, const EvapCase& c, const Run& run) {
    const PassFigures& f = run.kept.back();
    std::fprintf(out, "Case %s: %d %s, %s units.\n%s.\n\n", o.casePath.c_str(), c.design.n_effects,
                 c.design.n_effects == 1 ? "effect" : "effects", units_name(c.units),
                 outcome_sentence(run, o).c_str());
    cli_print_table(out, effect_table(f, c.units, false));
    std::fputc('\n', out);
    cli_print_table(out, summary_table(run, f, c.units));
}

// ---- Reports -------------------------------------------------------------

// A Markdown table; align holds 'l' or 'r' per column.
void print_markdown_table(std::FILE* out, const CliTable& t, const std::string& align) {
    const auto row = [out](const std::vector<std::string>& cells) {
        std::fputc('|', out);
        for (const std::string& cell : cells) {
            const std::size_t end = cell.find_last_not_of(' ');
            std::fprintf(out, " %s |",
                         cell.substr(0, end == std::string::npos ? 0 : end + 1).c_str());
        }
        std::fputc('\n', out);
    };
    row(t.header);
    std::fputc('|', out);
    for (std::size_t c = 0; c < t.header.size(); ++c) {
        std::fputs(c < align.size() && align[c] == 'l' ? ":---|" : "---:|", out);
    }
    std::fputc('\n', out);
    for (const auto& r : t.rows) row(r);
}

// text as Markdown code: in backticks, one more than the longest run inside.
std::string code(const std::string& text) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (char ch : text) {
        run = ch == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const std::string ticks(longest + 1, '`');
    return longest == 0 ? ticks + text + ticks : ticks + " " + text + " " + ticks;
}

// The inputs as the case file wrote them, with their units, then the
// options that shape the passes.
std::vector<std::vector<std::string>> input_rows(const EvapCase& c, const Options& o) {
    std::vector<std::vector<std::string>> rows;
    for (int k = 0; k < EVAP_CASE_KEYS; ++k) {
        const EvapCaseKey key = static_cast<EvapCaseKey>(k);
        const EvapCaseEntry& e = c.entries[k];
        std::string value;
        if (key == EvapCaseKey::units) {
            value = units_name(c.units);
        } else {
            for (const std::string& v : e.values) value += (value.empty() ? "" : ", ") + v;
        }
        rows.push_back({evap_case_key_name(key), value, evap_case_key_unit(key, c.units)});
    }
    rows.push_back({"tolerance", exact(o.tolerance), ""});
    rows.push_back({"max_passes", std::to_string(o.maxPasses), ""});
    return rows;
}

void print_markdown_report(std::FILE* out, const Options& o, const EvapCase& c, const Run& run) {
    const EvapUnits u = c.units;
    std::fprintf(out, "# evapdesign report\n\nCase file %s, %s units. %s.\n\n## Inputs\n\n",
                 code(o.casePath).c_str(), units_name(u), outcome_sentence(run, o).c_str());
    CliTable inputs;
    inputs.header = {"input", "value", "unit"};
    inputs.rows = input_rows(c, o);
    print_markdown_table(out, inputs, "lrl");

    std::fprintf(out, "\n## Passes\n\n%s\n\n",
                 o.passes == "all" ? "Every pass, the first on the drops in inverse proportion "
                                     "to the coefficients, each later one on the drops the one "
                                     "before equalised."
                                   : "The last pass only.");
    CliTable passes;
    passes.header = {"pass", with_unit("steam", Quantity::flow, u), "steam economy", "area spread"};
    CliTable effects;
    for (const PassFigures& f : run.kept) {
        passes.rows.push_back({std::to_string(f.pass), shown(Quantity::flow, u, f.steam),
                               shown(Quantity::economy, u, f.economy),
                               f.feasible ? spread_text(f.spread) : "-"});
        CliTable t = effect_table(f, u, true);
        if (effects.header.empty()) effects.header = t.header;
        for (auto& r : t.rows) effects.rows.push_back(std::move(r));
    }
    if (!run.kept.empty()) {
        print_markdown_table(out, passes, "rrrr");
        std::fputc('\n', out);
        print_markdown_table(out, effects, "rrrrrrrrr");
    }

    if (run.outcome == Outcome::stopped) {
        std::fprintf(out, "\n## Run stopped\n\nPass %d: %s\n", run.passes, run.stopLine.c_str());
        return;
    }
    std::fputs("\n## Final design\n\n", out);
    const PassFigures& f = run.kept.back();
    print_markdown_table(out, summary_table(run, f, u), "lr");
    std::fputc('\n', out);
    print_markdown_table(out, effect_table(f, u, false), "rrrrrrrr");
}

// CSV, one value a row: section (input, pass, final, result), pass, effect,
// quantity, value, unit. Computed values are exact (they read back as the
// same double), in the case's units.
void print_csv_report(std::FILE* out, const Options& o, const EvapCase& c, const Run& run) {
    const EvapUnits u = c.units;
    CliTable t;
    t.header = {"section", "pass", "effect", "quantity", "value", "unit"};
    for (const auto& r : input_rows(c, o)) {
        if (r[0] == "coefficients") {
            const EvapCaseEntry& e = c.entries[static_cast<int>(EvapCaseKey::coefficients)];
            for (std::size_t i = 0; i < e.values.size(); ++i) {
                t.rows.push_back({"input", "", std::to_string(i + 1), r[0], e.values[i], r[2]});
            }
        } else {
            t.rows.push_back({"input", "", "", r[0], r[1], r[2]});
        }
    }
    const auto value = [&t, u](const char* section, int pass, int effect, const char* name,
                               Quantity q, double v) {
        t.rows.push_back({section, std::to_string(pass), effect ? std::to_string(effect) : "", name,
                          exact(in_units(q, u, v)), unit_of(q, u)});
    };
    const auto pass_rows = [&](const char* section, const PassFigures& f) {
        value(section, f.pass, 0, "steam", Quantity::flow, f.steam);
        value(section, f.pass, 0, "steam_economy", Quantity::economy, f.economy);
        value(section, f.pass, 0, "total_area", Quantity::area, f.totalArea);
        if (f.feasible) {
            t.rows.push_back(
                {section, std::to_string(f.pass), "", "area_spread", exact(f.spread), ""});
        }
        for (std::size_t i = 0; i < f.effects.size(); ++i) {
            const EffectFigures& e = f.effects[i];
            const int effect = static_cast<int>(i) + 1;
            value(section, f.pass, effect, "temperature", Quantity::temperature, e.temperature);
            value(section, f.pass, effect, "drop", Quantity::drop, e.drop);
            value(section, f.pass, effect, "vapor", Quantity::flow, e.vapor);
            value(section, f.pass, effect, "liquor", Quantity::flow, e.liquor);
            value(section, f.pass, effect, "solids", Quantity::fraction, e.solids);
            value(section, f.pass, effect, "heat", Quantity::heat, e.heat);
            value(section, f.pass, effect, "area", Quantity::area, e.area);
        }
    };
    for (const PassFigures& f : run.kept) pass_rows("pass", f);
    if (run.outcome != Outcome::stopped) {
        const PassFigures& f = run.kept.back();
        value("final", f.pass, 0, "steam_temperature", Quantity::temperature, run.steamTemp);
        value("final", f.pass, 0, "feed_temperature", Quantity::temperature, run.feedTemp);
        value("final", f.pass, 0, "feed", Quantity::flow, run.feedRate);
        value("final", f.pass, 0, "product", Quantity::flow, run.productRate);
        value("final", f.pass, 0, "evaporation", Quantity::flow, run.feedRate - run.productRate);
        pass_rows("final", f);
    }
    const char* outcome = run.outcome == Outcome::converged       ? "converged"
                          : run.outcome == Outcome::not_converged ? "not converged"
                                                                  : "stopped";
    t.rows.push_back({"result", "", "", "passes", std::to_string(run.passes), ""});
    t.rows.push_back({"result", "", "", "outcome", outcome, ""});
    if (run.outcome == Outcome::stopped) {
        t.rows.push_back({"result", std::to_string(run.passes), "", "reason", run.stopLine, ""});
    }
    cli_print_csv(out, t);
}

// The report in memory, then written whole or not at all, flushed to the
// disk; "-" writes it to out after the design. A failure is told on err.
int write_report(const Options& o, const EvapCase& c, const Run& run, std::FILE* out,
                 std::FILE* err) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&text, &size);
    if (memory == nullptr) {
        std::fprintf(err, "%s: cannot write the report '%s': %s\n", PROGRAM, o.reportPath.c_str(),
                     std::strerror(errno));
        return CLI_FAILED;
    }
    if (o.csv) {
        print_csv_report(memory, o, c, run);
    } else {
        print_markdown_report(memory, o, c, run);
    }
    const bool written = std::fclose(memory) == 0;
    std::string reason;
    if (!written) {
        reason = "cannot write '" + o.reportPath + "': out of memory";
    } else if (o.reportPath == STANDARD_OUTPUT) {
        if (std::fwrite(text, 1, size, out) != size || std::fflush(out) != 0) {
            reason = std::string("cannot write to standard output: ") + std::strerror(errno);
        }
    } else if (kovReplace_Open(o.reportPath.c_str(), REPORT_PREFIX, kovReplace_Synced) != 0) {
        reason = kovReplace_FailureReason();
    } else if (kovReplace_Write(text, size) != 0) {
        reason = kovReplace_FailureReason();
        kovReplace_Abandon();
    } else if (kovReplace_Commit() != 0) {
        reason = kovReplace_FailureReason();
    }
    std::free(text);
    if (reason.empty()) return CLI_SUCCESS;
    std::fprintf(err, "%s: report: %s\n", PROGRAM, reason.c_str());
    return CLI_FAILED;
}

// ---- Input ---------------------------------------------------------------

// The whole case file into *text. Returns false with *reason naming the path.
bool read_case_file(const std::string& path, std::string* text, std::string* reason) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        *reason = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    char buffer[65536];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, in);
        text->append(buffer, got);
        if (text->size() > MOST_CASE_BYTES) {
            *reason = "'" + path + "' is larger than 1 MiB, too large for a case file";
            std::fclose(in);
            return false;
        }
        if (got < sizeof buffer) break;
    }
    const int error = errno;
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        *reason = "cannot read '" + path + "': " + std::strerror(error);
        return false;
    }
    return true;
}

// Whether two paths name the same regular file.
bool same_regular_file(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && S_ISREG(sa.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

int evapdesign_command(int argc, char** argv, std::FILE* out, std::FILE* err) {
    Options o;
    CLI::App app{DESCRIPTION};
    cli_setup(app, PROGRAM, EXAMPLE);
    app.footer(app.get_footer() + "\n\n" + MORE_HELP);
    app.add_option("CASEFILE", o.casePath, "The case file: the design data as key = value lines")
        ->required();
    app.add_flag("--si", o.si,
                 "SI units for the case file and the results: deg C, kPa, kg/h, W/(m2 K), "
                 "kW, m2");
    app.add_option("--tolerance", o.tolerance,
                   "Largest relative spread of the areas, (max - min) / mean, that ends the "
                   "passes; above 0")
        ->check(above_zero())
        ->capture_default_str();
    app.add_option("--max-passes", o.maxPasses,
                   "Most design passes; the areas not within the tolerance by then give status 1")
        ->check(pass_count())
        ->capture_default_str();
    CLI::Option* report = app.add_option(
        "--report", o.reportPath,
        "Also write the inputs, the passes and the design to FILE (Markdown), whole or not "
        "at all; - for standard output, after the design");
    report->type_name("FILE");
    app.add_option("--passes", o.passes, "The passes the report shows: every one, or the last")
        ->check(CLI::IsMember({"all", "last"}))
        ->capture_default_str()
        ->needs(report);
    app.add_flag("--csv", o.csv,
                 "Write the report as CSV, one value a row: "
                 "section,pass,effect,quantity,value,unit")
        ->needs(report);

    const int parsed = cli_parse(app, argc, argv, out, err);
    if (parsed != CLI_CONTINUE) return parsed;

    std::string text;
    std::string reason;
    if (!read_case_file(o.casePath, &text, &reason)) {
        std::fprintf(err, "%s: %s\n", PROGRAM, reason.c_str());
        return CLI_FAILED;
    }
    if (!o.reportPath.empty() && same_regular_file(o.casePath, o.reportPath)) {
        std::fprintf(err, "%s: the report '%s' would replace the case file\n", PROGRAM,
                     o.reportPath.c_str());
        return CLI_FAILED;
    }
    EvapCase c;
    EvapCaseError error;
    if (!evap_read_case(text, o.si, &c, &error)) {
        if (error.line > 0) {
            std::fprintf(err, "%s: %s:%d: %s\n", PROGRAM, o.casePath.c_str(), error.line,
                         error.message.c_str());
        } else {
            std::fprintf(err, "%s: %s: %s\n", PROGRAM, o.casePath.c_str(), error.message.c_str());
        }
        return CLI_FAILED;
    }

    const Run run = run_design(c.design, o);
    int status = run.outcome == Outcome::converged ? CLI_SUCCESS : CLI_FAILED;
    if (run.outcome != Outcome::stopped) {
        print_design(out, o, c, run);
        if (std::fflush(out) != 0 || std::ferror(out)) {
            std::fprintf(err, "%s: cannot write the design: %s\n", PROGRAM, std::strerror(errno));
            status = CLI_FAILED;
        }
    }
    if (!o.reportPath.empty() && write_report(o, c, run, out, err) != CLI_SUCCESS) status = CLI_FAILED;
    switch (run.outcome) {
        case Outcome::converged: break;
        case Outcome::not_converged:
            std::fprintf(err,
                         "%s: the areas are not within the tolerance %s after %d passes "
                         "(spread %s); --max-passes allows more\n",
                         PROGRAM, exact(o.tolerance).c_str(), run.passes,
                         spread_text(run.kept.back().spread).c_str());
            break;
        case Outcome::stopped:
            std::fprintf(err, "%s: pass %d: %s\n", PROGRAM, run.passes, run.stopLine.c_str());
            break;
    }
    return status;
}
