/*
 * Runs a program's command line through CLI11 and ends in one of two ways: the program goes on, or
 * it stops with at most one line of error. Both public parses share one inner parse, which catches
 * CLI11's parse errors, rewords some and adds the path of the command they arose in. The value
 * checks feed the same path: the text a check returns becomes the message of such an error, and an
 * empty text accepts the value. CLI11 copies an app's defaults into options and subcommands as
 * they are made, so the conventions have to be applied before either is added.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <regex>

namespace cli {
namespace {

// Flags print their value's name only: which flags go together is said in the descriptions,
// in words a user reads, instead of CLI11's "Needs:" and "Excludes:" lists.
class Formatter : public CLI::Formatter {
public:
    // An option's own text, when set, wins over everything else. Positionals, flags that take no
    // value and options without a type name add nothing after their name; the rest show the type
    // name, as in "--log FILE".
    std::string make_option_opts(const CLI::Option* opt) const override {
        if (!opt->get_option_text().empty()) return " " + opt->get_option_text();
        if (opt->get_positional() || opt->get_type_size() == 0 || opt->get_type_name().empty()) return {};
        return " " + opt->get_type_name();
    }
};

// Parses the text with std::from_chars, which knows no locale and skips no leading blanks. A
// number too large for T comes back as an error code, not as a clipped value.
template <class T>
bool ReadWhole(const std::string& text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Without the test on `end`, "12x" would pass as 12, since from_chars stops at the first
    // character it cannot use and still reports success.
    return ec == std::errc{} && end == text.data() + text.size();
}

// The deepest subcommand the words reached, and its path ("mansion-sim prefs set").
const CLI::App& Reached(const CLI::App& app, std::string& path) {
    path = app.get_name();
    const CLI::App* at = &app;
    while (true) {
        // The filter keeps the subcommands that were really given on the command line, so the walk
        // goes one level down per round and ends where none was. If several were given side by
        // side, the first is followed.
        std::vector<const CLI::App*> parsed =
            at->get_subcommands([](const CLI::App* s) { return s->parsed(); });
        if (parsed.empty()) return *at;
        at = parsed.front();
        path += " " + at->get_name();
    }
}

// CLI11's words for two common slips, put as the rest of the messages are.
std::string Reworded(const std::string& what, const CLI::App& at) {
    // "--seconds: 1 required N missing": a flag given without its value.
    static const std::regex missing(R"(^(\S+): \d+ required (.+) missing$)");
    std::smatch m;
    // For example, "--seconds: 1 required N missing" becomes "--seconds needs a value (N)".
    if (std::regex_match(what, m, missing)) return m[1].str() + " needs a value (" + m[2].str() + ")";
    if (what == "A subcommand is required") {
        std::string names;
        const auto subs = at.get_subcommands([](const CLI::App*) { return true; });
        // Joins the names as a sentence would: three commands give "a, b or c", two give "a or b".
        for (std::size_t i = 0; i < subs.size(); ++i)
            names += (i == 0 ? "" : i + 1 == subs.size() ? " or " : ", ") + subs[i]->get_name();
        // The words CLI11 could not place. The first is most likely the mistyped command, so the
        // message quotes it; with no word left over that part is dropped.
        const std::vector<std::string> rest = at.remaining();
        return "needs a command: " + names + (rest.empty() ? "" : ", not '" + rest.front() + "'");
    }
    return what;
}

// Go lets the program run on, Done means the help or version text has been written, and Bad comes
// with the error text filled in.
enum class Outcome { Go, Done, Bad };

// Takes the words by value because they are reversed here and CLI11 then consumes them. A null
// `out` marks a caller with nowhere to print help, for whom a request for help is an error.
Outcome ParseWords(CLI::App& app, std::vector<std::string> args, std::ostream* out, std::string& error) {
    std::reverse(args.begin(), args.end());  // CLI11 takes the words last first
    try {
        app.parse(args);
        return Outcome::Go;
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version by throwing as well, with the exit code for success,
        // so they must be told apart from real errors before a message is built.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            if (out == nullptr) {
                error = "help or version asked for";
                return Outcome::Bad;
            }
            std::ostringstream ignored;
            app.exit(e, *out, ignored);
            return Outcome::Done;
        }
        std::string path;
        const CLI::App& at = Reached(app, path);
        // At the top level the path is just the program's name, and cutting past its end would
        // throw, so that case is split off. Below it, "mansion-sim prefs set" is cut to "prefs
        // set: " in front of the message, while the full path goes into the hint about --help.
        std::string where = &at == &app ? "" : path.substr(app.get_name().size() + 1) + ": ";
        error = where + Reworded(e.what(), at) + " (see " + path + " --help)";
        return Outcome::Bad;
    }
}

}  // namespace

const char* Version() {
    return MANSION_VERSION;
}

// The version text is built from the app's name here, so the name has to be set by the time this
// is called.
void Conventions(CLI::App& app) {
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", app.get_name() + " " + Version(), "print the version and exit");
    auto formatter = std::make_shared<Formatter>();
    formatter->column_width(36);
    app.formatter(formatter);
    // A flag given twice counts as its last value, as the shell's habit of adding to a
    // command line expects.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// Only this form prints. Its error line starts with the program's name, which the text from
// ParseWords leaves out of the front.
std::optional<int> Parse(CLI::App& app, std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    std::string error;
    switch (ParseWords(app, std::move(args), &out, error)) {
        case Outcome::Go:
            return std::nullopt;
        case Outcome::Done:
            return 0;
        case Outcome::Bad:
            break;
    }
    err << app.get_name() << ": " << error << "\n";
    return kBadUsage;
}

bool Parse(CLI::App& app, std::vector<std::string> args, std::string& error) {
    return ParseWords(app, std::move(args), nullptr, error) == Outcome::Go;
}

// from_chars reads "inf" and "nan" as valid doubles, hence the test for a finite value; it runs
// only once the text has parsed.
bool ReadNumber(const std::string& text, double& out) {
    return ReadWhole(text, out) && std::isfinite(out);
}

// The bounds and the wording are captured by value, so the check stays valid after this call
// returns, when CLI11 runs it during the parse.
CLI::Validator Number(double min, double max, const std::string& expected) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double v = 0;
            if (ReadNumber(text, v) && v >= min && v <= max) return {};
            return "expects " + expected + ", got '" + text + "'";
        },
        "");
}

// Differs from Number only at the lower end: with bounds 0 and 10, "0" is refused and "10" passes.
CLI::Validator NumberAbove(double min, double max, const std::string& expected) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double v = 0;
            if (ReadNumber(text, v) && v > min && v <= max) return {};
            return "expects " + expected + ", got '" + text + "'";
        },
        "");
}

// The text is read as an integer from the start, so "1.5" and "1e3" are refused at the first
// character that is not a digit, and so is a value beyond 64 bits.
CLI::Validator WholeNumber(long long min, long long max, const std::string& expected) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            long long v = 0;
            if (ReadWhole(text, v) && v >= min && v <= max) return {};
            return "expects " + expected + ", got '" + text + "'";
        },
        "");
}

// Reading into an unsigned type does the range check: from_chars takes no minus sign there, so
// "-1" fails to parse instead of wrapping round to a huge number.
CLI::Validator Count(const std::string& expected) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            unsigned long long v = 0;
            if (ReadWhole(text, v)) return {};
            return "expects " + expected + ", got '" + text + "'";
        },
        "");
}

// The match is exact, capitals included. The list for the message is put together once, here, and
// the check keeps its own copy of it and of the choices.
CLI::Validator OneOf(const std::vector<std::string>& choices) {
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i)
        list += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            if (std::find(choices.begin(), choices.end(), text) != choices.end()) return {};
            return "expects " + list + ", got '" + text + "'";
        },
        "");
}

// CLI11 keeps a reference to `scene` and writes to it during the parse, so the string must outlive
// that. The default named in the help is only text: when the flag is missing the string keeps what
// the caller put in it. The same holds for the flags below.
CLI::Option* AddSceneFlag(CLI::App& app, std::string& scene) {
    return app
        .add_option("--scene", scene, "the scene: a name in content/scenes or a .json file (default level)")
        ->type_name("NAME|FILE");
}

CLI::Option* AddPrefsFlag(CLI::App& app, std::string& path) {
    return app.add_option("--prefs", path, "the preference store (default ~/.local/share/mansion/prefs.db)")
        ->type_name("FILE");
}

CLI::Option* AddContentFlag(CLI::App& app, std::string& dir) {
    return app.add_option("--content", dir, "the game's content (default: found next to the program)")
        ->type_name("DIR");
}

CLI::Option* AddDataFlag(CLI::App& app, std::string& dir) {
    return app
        .add_option("--data", dir, "notification schedule and SDK caches (default: the store's folder)")
        ->type_name("DIR");
}

CLI::Option* AddLogFlag(CLI::App& app, std::string& file) {
    return app.add_option("--log", file, "append the engine log, each line with its game time and frame")
        ->type_name("FILE");
}

CLI::Option* AddEventsFlag(CLI::App& app, std::string& file) {
    return app.add_option("--events", file, "write every native analytics call, one JSON line each")
        ->type_name("FILE");
}

}  // namespace cli
