#pragma once
// What every program of the game does on its command line: --help lists each flag and
// subcommand with one line of description, --version prints the version, and a bad flag or
// value is one line naming it, with exit code 2.
//
//     CLI::App app{"what the program does", "mansion-sim"};
//     cli::Conventions(app);
//     app.add_option("--seed", text, "...")->check(cli::WholeNumber());
//     if (auto code = cli::Parse(app, args, std::cout, std::cerr)) return *code;
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace cli {

inline constexpr int kBadUsage = 2;

// The game's version, as the build states it.
const char* Version();

// --version, the help layout and the exit behaviour, on `app` before its flags are added.
void Conventions(CLI::App& app);

// Parses `args` (the words after the program name). nullopt: the program goes on. Otherwise it
// ends with the code returned: 0 after the help or version text went to `out`, kBadUsage after
// the one-line error went to `err`.
std::optional<int> Parse(CLI::App& app, std::vector<std::string> args, std::ostream& out, std::ostream& err);

// The same parse for callers that report themselves: false with the error line (without the
// program's name) in `error`; help and version count as errors here.
bool Parse(CLI::App& app, std::vector<std::string> args, std::string& error);

// Value checks whose messages name what was expected and what came: "expects ..., got 'x'".
CLI::Validator Number(double min, double max, const std::string& expected);       // min <= v <= max
CLI::Validator NumberAbove(double min, double max, const std::string& expected);  // min < v <= max
CLI::Validator WholeNumber(long long min, long long max, const std::string& expected);
CLI::Validator Count(const std::string& expected);  // any whole number >= 0 (64 bits)
CLI::Validator OneOf(const std::vector<std::string>& choices);

// A finite number that is the whole text, read without the locale (the checks above use it).
bool ReadNumber(const std::string& text, double& out);

// The flags both hosts of the game take, each described once; where it stands in --help is the
// caller's choice.
CLI::Option* AddSceneFlag(CLI::App& app, std::string& scene);
CLI::Option* AddPrefsFlag(CLI::App& app, std::string& path);
CLI::Option* AddContentFlag(CLI::App& app, std::string& dir);
CLI::Option* AddDataFlag(CLI::App& app, std::string& dir);
CLI::Option* AddLogFlag(CLI::App& app, std::string& file);
CLI::Option* AddEventsFlag(CLI::App& app, std::string& file);

}  // namespace cli
