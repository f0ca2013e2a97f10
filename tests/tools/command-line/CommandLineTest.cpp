// The three programs' command lines as their users meet them: --help gives every flag and
// subcommand a line of its own, --version prints the version, a bad flag is one line with exit
// code 2, and the README's flag lists are exactly what --help lists.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

// The code stays -1 when the command could not be run or did not exit normally, so it cannot be
// mistaken for the 0 or 2 the tests expect.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// Runs `command` with stdout and stderr kept apart.
Outcome Shell(const std::string& command) {
    // mkstemp writes the chosen letters over the X's, so this must be a writable array. It also
    // creates the file, which keeps runs going on at the same time from sharing a name.
    char errName[] = "/tmp/mansion-cli-err-XXXXXX";
    int fd = ::mkstemp(errName);
    if (fd < 0) return {};
    ::close(fd);
    Outcome o;
    // popen hands back stdout only, so the shell sends stderr to the temp file. The shell also
    // splits the command at spaces, which is how one string can carry a subcommand and its flags.
    FILE* p = ::popen((command + " 2>" + errName).c_str(), "r");
    if (p == nullptr) return {};
    char buffer[4096];
    // Reads until the end of output before pclose, so a long help text cannot leave the program
    // stuck on a full pipe.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) o.out.append(buffer, n);
    int status = ::pclose(p);
    // pclose returns a wait status, not the exit code itself; the macros take the code out of it.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errName);
    std::stringstream ss;
    ss << in.rdbuf();
    o.err = ss.str();
    std::remove(errName);
    return o;
}

// One program under test. The subcommands are those whose own --help is read too, a nested one
// written as its full path, such as "impressions resend".
struct Program {
    const char* name;    // as the README names it
    std::string binary;  // empty: not built here
    std::vector<std::string> subcommands;
};

// The desktop program joins the list only in builds that define its binary; elsewhere the cases
// that name it are passed over.
std::vector<Program> Programs() {
    std::vector<Program> programs = {
        {"mansion-sim",
         MANSION_SIM_BINARY,
         {"prefs", "notifications", "impressions", "impressions resend", "sweep", "sweep-merge"}},
        {"revenue-server", REVENUE_SERVER_BINARY, {"report"}},
    };
#ifdef MANSION_DESKTOP_BINARY
    programs.push_back({"mansion", MANSION_DESKTOP_BINARY, {}});
#endif
    return programs;
}

// The flags a help text lists: the first words of its option lines, not flags its
// descriptions mention.
std::set<std::string> FlagsOfHelp(const std::string& help) {
    // Exactly two spaces may stand before the option, so a description line indented further never
    // matches, even if it begins with a flag. From "  -h,--help" the second group takes "--help".
    static const std::regex line(R"(^  (-h,)?(--[a-z][a-z0-9-]*))");
    std::set<std::string> flags;
    std::istringstream lines(help);
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        if (std::regex_search(l, m, line)) flags.insert(m[2]);
    }
    return flags;
}

// Every flag the README's command blocks give `program`: a line starting with its path, and
// the indented lines that carry on from it.
std::set<std::string> FlagsOfReadme(const std::string& program) {
    std::ifstream in(MANSION_README);
    std::set<std::string> flags;
    static const std::regex flag(R"(--[a-z][a-z0-9-]*)");
    bool inBlock = false, inCommand = false;
    for (std::string l; std::getline(in, l);) {
        // A fence opens or closes a block and also ends the current command, so indented lines in
        // the next block are not added to it.
        if (l.starts_with("```")) {
            inBlock = !inBlock;
            inCommand = false;
            continue;
        }
        if (!inBlock) continue;
        // A line without indentation decides afresh whose command this is. For mansion-sim,
        // "build/mansion-sim --seconds 5" counts because its first word ends in "/mansion-sim",
        // while "other-mansion-sim" does not. An empty line ends the command as well; indented
        // lines keep the last decision.
        if (!l.starts_with(" ")) {
            const std::string first = l.substr(0, l.find(' '));
            inCommand = first == program || first.ends_with("/" + program);
        }
        if (!inCommand) continue;
        // One line may hold several flags, so the iterator walks through all matches; a
        // default-made iterator marks the end.
        for (std::sregex_iterator f(l.begin(), l.end(), flag), end; f != end; ++f) flags.insert((*f)[0]);
    }
    return flags;
}

// Each entry brings its own leading space, so the result can follow a message directly: "--a" and
// "--b" give " --a --b".
std::string Joined(const std::set<std::string>& s) {
    std::string out;
    for (const auto& e : s) out += " " + e;
    return out;
}

// Joins the flags of the main help and of each subcommand's help, then compares that set with the
// README in both directions, so a failure names the flags to add or to remove.
TEST(ReadmeFlags, EachProgramsFlagsAreExactlyThoseItsHelpLists) {
    for (const Program& p : Programs()) {
        Outcome help = Shell(p.binary + " --help");
        ASSERT_EQ(help.code, 0) << p.name;
        std::set<std::string> listed = FlagsOfHelp(help.out);
        for (const std::string& sub : p.subcommands) {
            Outcome h = Shell(p.binary + " " + sub + " --help");
            ASSERT_EQ(h.code, 0) << p.name << " " << sub;
            listed.merge(FlagsOfHelp(h.out));
        }
        // Without this, a help layout that FlagsOfHelp cannot read would give an empty set, and an
        // equally empty README set would agree with it.
        ASSERT_GT(listed.size(), 3u) << help.out;
        std::set<std::string> readme = FlagsOfReadme(p.name);
        std::set<std::string> missing, extra;
        // set_difference needs sorted ranges, which std::set provides. With a, b listed and b, c
        // in the README, a is missing and c is extra.
        std::set_difference(listed.begin(), listed.end(), readme.begin(), readme.end(),
                            std::inserter(missing, missing.end()));
        std::set_difference(readme.begin(), readme.end(), listed.begin(), listed.end(),
                            std::inserter(extra, extra.end()));
        EXPECT_TRUE(missing.empty()) << p.name << ": the README leaves out" << Joined(missing);
        EXPECT_TRUE(extra.empty()) << p.name << ": the README lists flags --help does not:" << Joined(extra);
    }
}

// An option or subcommand line holds its name, then its description in the second column or,
// when the name is long, on the next line alone.
TEST(Programs, HelpGivesEveryFlagAndSubcommandADescriptionAndVersionPrintsTheVersion) {
    for (const Program& p : Programs()) {
        std::vector<std::string> helps = {Shell(p.binary + " --help").out};
        for (const std::string& sub : p.subcommands)
            helps.push_back(Shell(p.binary + " " + sub + " --help").out);
        for (const std::string& help : helps) {
            std::vector<std::string> lines;
            std::istringstream in(help);
            for (std::string l; std::getline(in, l);) lines.push_back(l);
            bool inList = false;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const std::string& l = lines[i];
                // Only lines between one of these headings and the next empty line are entries,
                // which keeps usage and introduction text out of the check.
                if (l == "Options:" || l == "Subcommands:" || l == "Positionals:") inList = true;
                if (l.empty()) inList = false;
                // An entry has exactly two leading spaces; three or more mean the continuation of
                // a description.
                if (!inList || !l.starts_with("  ") || l.starts_with("   ")) continue;
                // The search starts after the indent, so the next double space is the gap between
                // the columns, and something other than spaces must follow it. "  --count N   how
                // many" passes; "  --count N" has to rely on the next line.
                const bool described = l.find_first_not_of(' ', l.find("  ", 2)) != std::string::npos &&
                                       l.find("  ", 2) != std::string::npos;
                const bool onNext = i + 1 < lines.size() && lines[i + 1].starts_with(std::string(30, ' '));
                EXPECT_TRUE(described || onNext) << p.name << ": no description for '" << l << "'";
            }
        }
        Outcome version = Shell(p.binary + " --version");
        EXPECT_EQ(version.code, 0);
        // The whole output is compared, so an extra line or a missing newline fails too.
        EXPECT_EQ(version.out, std::string(p.name) + " " + MANSION_VERSION_TEXT + "\n");
    }
}

TEST(Programs, ABadFlagOrValueIsOneLineNamingItWithExitCodeTwo) {
    struct Case {
        const char* program;
        const char* args;
        const char* names;  // in the one line
    };
    // The last text of each case need only occur somewhere in the error line, so a case can pin
    // the full wording or just the flag's name.
    const Case cases[] = {
        {"mansion-sim", "--sceen level", "--sceen"},
        {"mansion-sim", "--seconds soon", "--seconds: expects a number of seconds >= 0, got 'soon'"},
        {"mansion-sim", "prefs frob", "prefs: needs a command: list, get, set or delete, not 'frob'"},
        {"mansion-sim", "notifications list --flie x",
         "notifications list: The following arguments were not expected"},
        {"revenue-server", "--db x.db --port 70000",
         "--port: expects a port number (0 to 65535), got '70000'"},
        {"revenue-server", "--db x.db --fail explode", "--fail: unknown mode 'explode'"},
        {"revenue-server", "--port 0", "--db FILE (or --database URL) is required"},
        {"revenue-server", "--db x.db --with-meta",
         "--with-meta changes what --list prints: give --list too"},
        {"revenue-server", "--db x.db --workers 0",
         "--workers: expects a whole number from 1 to 100000, got '0'"},
        {"revenue-server", "--db x.db --header-timeout soon",
         "--header-timeout: expects a number of seconds"},
        {"revenue-server", "report --db x.db --by planet", "--by"},
        {"mansion-sim", "impressions send", "impressions: needs a command: list or resend"},
        {"mansion", "--size big", "--size: expects WIDTHxHEIGHT"},
        {"mansion", "--windowed", "--windowed"},
    };
    for (const Program& p : Programs())
        for (const Case& c : cases) {
            // Making one side a std::string compares the text; two char pointers would compare
            // addresses.
            if (p.name != std::string(c.program)) continue;
            Outcome r = Shell(p.binary + " " + c.args);
            EXPECT_EQ(r.code, 2) << c.program << " " << c.args;
            // Errors belong on stderr alone, so that whatever reads the program's output never
            // takes a message for data.
            EXPECT_EQ(r.out, "") << c.args;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            // Searching backwards from position 0 can match only at the very start, so this asks
            // for the "program: " prefix.
            EXPECT_EQ(r.err.rfind(std::string(c.program) + ": ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        }
}

// The shared conventions, on an application of the test's own.
TEST(CommandLineConventions, MissingValuesMissingCommandsAndRepeatsReadAsAPersonWouldSayThem) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // empty: accepted
        int count;          // --count after the parse
    };
    // The first case shows that a repeated option is accepted and its last value wins: 1, then 5,
    // gives 5.
    const Case cases[] = {
        {{"--count", "1", "--count", "5"}, "", 5},
        {{"--count"}, "--count needs a value (N) (see tool --help)", 0},
        {{"--count", "x"}, "--count: expects a whole number from 0 to 9, got 'x' (see tool --help)", 0},
        {{"job"}, "job: needs a command: start or stop (see tool job --help)", 0},
        {{"job", "start", "now"},
         "job start: The following argument was not expected: now (see tool job start --help)",
         0},
    };
    for (const Case& c : cases) {
        // A new application for each case keeps parse results from carrying over to the next.
        CLI::App app{"a tool", "tool"};
        // CLI11 passes many settings on when an option or subcommand is created, so the
        // conventions go on before any are added.
        cli::Conventions(app);
        int count = 0;
        app.add_option("--count", count, "how many")
            ->type_name("N")
            ->check(cli::WholeNumber(0, 9, "a whole number from 0 to 9"));
        CLI::App* job = app.add_subcommand("job", "a job");
        // Makes a bare "job" an error, which the fourth case relies on.
        job->require_subcommand(1);
        job->add_subcommand("start", "start it");
        job->add_subcommand("stop", "stop it");
        std::string error;
        bool ok = cli::Parse(app, c.args, error);
        // An empty expected error stands for success, so the parse must succeed in exactly those
        // cases.
        EXPECT_EQ(ok, *c.error == '\0') << error;
        if (ok) {
            EXPECT_EQ(count, c.count);
        } else {
            EXPECT_EQ(error, c.error);
        }
    }
}

}  // namespace
