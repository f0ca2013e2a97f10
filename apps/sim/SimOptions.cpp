/*
 * Declares the simulator's command line and turns the parsed words into a SimCommand: a run, a
 * sweep, a merge of sweeps, or one of the tools for preferences, notifications and impressions.
 * The constructor binds options either straight to fields of the command or to the scratch Words,
 * and validators check single values while parsing. Finish runs after a successful parse: it picks
 * the kind of command, rebuilds tool arguments, and for a run checks how options combine. The same
 * text may be read twice, once by a validator that discards the result and once by Finish, which
 * keeps it.
 */
#include "SimOptions.h"

#include <map>
#include <sstream>

#include "CommandLine.h"
#include "engine/native/NativePlugins.h"

namespace sim {
namespace {

// The engine's own check of an ad network flag, its message without the flag's name (the
// command line puts that in front).
CLI::Validator AdNetValue(const std::string& flag) {
    // The flag is captured by value because the validator lives on inside the option after this
    // function returns. An empty string means the value is accepted.
    return CLI::Validator(
        [flag](std::string& text) -> std::string {
            // Applied to a scratch object just to learn whether the engine takes the value; Finish
            // applies it to the real settings later.
            engine::AdNetSettings scratch;
            std::string error;
            if (engine::ApplyAdNetFlag(flag, text, scratch, error)) return {};
            // The extra 2 covers the colon and the space, so "--fill: " is cut in full.
            if (error.starts_with(flag + ": ")) error.erase(0, flag.size() + 2);
            return error;
        },
        "");
}

CLI::Validator AttributionValue() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // The parsed answer is dropped here; the option itself keeps the text.
            engine::AttributionAnswer answer;
            std::string error;
            if (engine::AttributionAnswer::Parse(text, answer, error)) return {};
            return "expects organic, non-organic:SOURCE:CAMPAIGN, none or fail, got '" + text + "'";
        },
        "");
}

// The sweep's own words; what needs files or the whole list is checked when the sweep starts.
void AddSweepCommands(CLI::App& app, CLI::App*& sweep, CLI::App*& merge, SweepOptions& o) {
    // The two subcommand pointers go back to the caller, since Finish asks them which one was
    // parsed.
    sweep = app.add_subcommand(
        "sweep",
        "run many bot players per variant of the remote configuration, in parallel, and compare them");
    // A required option of a subcommand is demanded only when that subcommand is used, so a plain
    // run does not need it.
    sweep->add_option("--players", o.players, "players per variant")
        ->type_name("N")
        ->required()
        ->check(cli::WholeNumber(1, 100'000'000, "a number of players >= 1"));
    sweep->add_option("--seconds", o.seconds, "game time each player plays, in seconds")
        ->type_name("S")
        ->required()
        ->check(cli::NumberAbove(0, 1e9, "a game time in seconds > 0"));
    // Each --variant takes exactly one value and repeats are collected. Without expected(1), an
    // option bound to a list could swallow the words that follow it.
    sweep
        ->add_option("--variant", o.variants,
                     "a variant: its name and the remote configuration its players get (repeatable; default: "
                     "baseline on the shipped configuration)")
        ->type_name("NAME=FILE.json")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    sweep->add_option("--out", o.out, "the sweep's folder: players, tables and report")
        ->type_name("DIR")
        ->required();
    sweep->add_option("--jobs", o.jobs, "players run at a time (default: every logical core)")
        ->type_name("J")
        ->check(cli::WholeNumber(1, 4096, "a number of processes >= 1"));
    sweep->add_option("--seed", o.seedBase, "player i gets the seed BASE + i (default 1)")
        ->type_name("BASE")
        ->check(cli::Count("a whole number"));
    // For example 2/4 runs the players with i % 4 == 1: 1, 5, 9 and so on. The text is stored as
    // it is, without a check at this point.
    sweep->add_option("--shard", o.shard, "run only the players i with i % M == K - 1 (K counts from 1)")
        ->type_name("K/M");
    sweep
        ->add_option("--content", o.content,
                     "the game's content for every player (default: next to the program)")
        ->type_name("DIR");

    merge = app.add_subcommand("sweep-merge",
                               "join the shards of one sweep into the tables and report of one run");
    // A positional list, so several folders follow one another without a flag.
    merge->add_option("DIR", o.inputs, "the shards' folders, each shard once")->required();
    merge->add_option("--out", o.out, "where the merged tables and report go")->type_name("DIR")->required();
}

// "600,300.5": numbers separated by commas, each checked by `ok`; false with what was wrong.
bool ReadList(const std::string& text, bool (*ok)(double), std::vector<double>& out) {
    // Starts from an empty list, so a reused vector holds no old numbers. After a false return
    // `out` may still hold the numbers read before the bad one.
    out.clear();
    std::size_t begin = 0;
    while (true) {
        const std::size_t comma = text.find(',', begin);
        double v = 0;
        // On the last piece `comma` is npos, and substr cuts the oversized length at the end of
        // the text. "600,300.5" is read as 600 from position 0 and 300.5 from position 4.
        if (!cli::ReadNumber(text.substr(begin, comma - begin), v) || !ok(v)) return false;
        out.push_back(v);
        // Tested after the push, so the number behind the last comma is kept.
        if (comma == std::string::npos) return true;
        begin = comma + 1;
    }
}

bool Positive(double v) {
    // NaN fails both comparisons and is refused along with zero and values beyond the bound.
    return v > 0 && v <= 1e12;
}
bool NotNegative(double v) {
    // Differs from Positive in letting zero through: a break may take no time, a sitting may not.
    return v >= 0 && v <= 1e12;
}

CLI::Validator ListOf(bool (*ok)(double), const std::string& expected) {
    return CLI::Validator(
        [ok, expected](std::string& text) -> std::string {
            // The numbers are thrown away; SittingsFinish reads the accepted text again into the
            // options.
            std::vector<double> scratch;
            if (ReadList(text, ok, scratch)) return {};
            return "expects " + expected + ", got '" + text + "'";
        },
        "");
}

}  // namespace

// Words the command line reads before they become options.
struct SimCommandLine::Words {
    // Plain values, which cannot tell "not given" from 0. Finish copies them into the run's
    // optional fields after asking the parser whether the flag appeared.
    double seconds = 0;
    std::uint64_t frames = 0;
    // Kept as text so that the lists can be checked against each other once everything is parsed.
    std::string sittings, away;
    // The options hold references to these values while more flags are inserted; a std::map keeps
    // its elements in place, where a vector could move them.
    std::map<std::string, std::string> adnet;  // flag -> value

    // The subcommand pointers belong to `app_` and are valid as long as it is.
    CLI::App* prefs = nullptr;
    std::string prefsFile;
    // Shared by get, set and delete, which works because exactly one of them can be given.
    std::string key, type, value;  // of the prefs command given
    CLI::App* notifications = nullptr;
    std::string notificationsFile;
    std::string notificationsCommand;
    CLI::App* impressions = nullptr;
    std::string impressionsPrefs, impressionsData, impressionsUrl;
    CLI::App* sweep = nullptr;
    CLI::App* sweepMerge = nullptr;
};

SimCommandLine::SimCommandLine()
    : app_(std::make_unique<CLI::App>(
          "The game headless, on a virtual clock: the same seed, scene, preference store "
          "and inputs give the same run.",
          "mansion-sim")),
      words_(std::make_unique<Words>()) {
    // Every option added below refers to storage in `command_` or `*words_`, so both have to stay
    // at their addresses for as long as `app_` may parse.
    CLI::App& app = *app_;
    cli::Conventions(app);
    SimOptions& o = command_.run;
    Words& w = *words_;

    cli::AddSceneFlag(app, o.scene);
    cli::AddPrefsFlag(app, o.prefsPath);
    app.add_option("--seconds", w.seconds, "game time to run, in seconds (default 600; not with --frames)")
        ->type_name("N")
        ->check(cli::Number(0, 1e12, "a number of seconds >= 0"));
    app.add_option("--frames", w.frames, "frames to run (not with --seconds)")
        ->type_name("N")
        ->check(cli::Count("a whole number"));
    // The validator checks each number by itself; how the list fits --away and the run's length is
    // settled in SittingsFinish.
    app.add_option("--sittings", w.sittings,
                   "game seconds of each sitting; between two the player leaves and the game starts "
                   "again on the same store (the run's length is their sum; --seconds or --frames "
                   "may end it sooner)")
        ->type_name("A,B,...")
        ->check(ListOf(Positive, "game seconds above 0 separated by commas"));
    app.add_option("--away", w.away,
                   "seconds away between two sittings: one for every break or one per break "
                   "(default 0; with --sittings)")
        ->type_name("S[,S...]")
        ->check(ListOf(NotNegative, "seconds >= 0 separated by commas"));
    // Zero is excluded because the virtual clock would then stand still.
    app.add_option("--dt", o.dt, "frame delta of the virtual clock, in seconds (default 1/60)")
        ->type_name("SECONDS")
        ->check(cli::NumberAbove(0, 1, "a frame delta in seconds in (0, 1]"));
    app.add_option("--seed", o.seed, "seed of the run's random numbers (default 1)")
        ->type_name("N")
        ->check(cli::Count("a whole number"));
    app.add_option("--dump-scene", o.dumpScene, "write every object with its fields at the end of the run")
        ->type_name("FILE");
    cli::AddLogFlag(app, o.logFile);
    cli::AddContentFlag(app, o.contentDir);
    cli::AddDataFlag(app, o.userDataFolder);
    app.add_flag("--quiet", o.quiet, "no summary or progress bar; only warnings and errors on stderr");
    cli::AddEventsFlag(app, o.eventsFile);
    app.add_option("--input", o.inputFile,
                   "replay a scripted session of joystick moves and presses (not with --bot)")
        ->type_name("FILE");
    app.add_flag("--bot", o.bot, "the autoplayer plays (not with --input)");
    // Either a word or a number is stored as text; Finish turns a number such as 0.25 into
    // `offerShare`.
    app.add_option("--offers", o.offers,
                   "how offers are answered, or the share of them accepted, 0 to 1 (default decline "
                   "with --bot, else ignore)")
        ->type_name("accept|decline|ignore|SHARE")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                double share = 0;
                if (text == "accept" || text == "decline" || text == "ignore") return {};
                if (cli::ReadNumber(text, share) && share >= 0 && share <= 1) return {};
                return "expects accept, decline, ignore or a share between 0 and 1, got '" + text + "'";
            },
            ""));
    app.add_option("--remote-config", o.remoteConfig,
                   "what the remote configuration answers: a JSON file or URL")
        ->type_name("FILE|URL");
    app.add_flag("--config-fetched", o.configFetched,
                 "the device holds the --remote-config FILE's answer from an earlier launch, so "
                 "what takes a start to apply (the prices) follows it from the first frame");
    app.add_option("--attribution", o.attribution, "what install attribution answers (default organic)")
        ->type_name("organic|non-organic:SOURCE:CAMPAIGN|none|fail")
        ->check(AttributionValue());
    app.add_option("--consent", o.consent, "the player's consent answer (default: the stored answer)")
        ->type_name("granted|denied|undecided")
        ->check(cli::OneOf({"granted", "denied", "undecided"}));
    app.add_option("--state-log", o.stateLog,
                   "write each frame's committed state as hashes, one JSON line each")
        ->type_name("FILE");
    app.add_option("--customer-log", o.customerLog,
                   "write the guests and doors once a second of game time, one JSON line each")
        ->type_name("FILE");
    app.add_option("--report", o.reportFile, "write the economy report of the run as an HTML page")
        ->type_name("FILE.html");
    app.add_option("--report-csv", o.reportCsv, "write the report's cash and income over time as CSV")
        ->type_name("FILE");
    app.add_option("--result", o.resultFile,
                   "write the player's outcome (cash, income and level over time, each layout's "
                   "times, the offers) as one JSON document")
        ->type_name("FILE");
    app.add_option(
           "--revenue-url", o.revenueUrl,
           "where impression records go (needs --consent granted|denied; records come from ads shown)")
        ->type_name("URL")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                if (text.starts_with("http://") || text.starts_with("https://")) return {};
                return "expects an http(s) URL, got '" + text + "'";
            },
            ""));
    const std::pair<const char*, const char*> adFlags[] = {
        {"--rewarded", "complete|skip|fail|unavailable"},
        {"--fill", "RATE"},
        {"--ad-latency", "SECONDS"},
        {"--ads-mediation", "MP|IS"},
        {"--ad-viewer", "auto|host"},
    };
    // Matched to `adFlags` by position, so a new flag needs its help text at the same index.
    const char* adHelp[] = {
        "what happens to rewarded videos (default complete)",
        "share of ad loads that fill, 0 to 1 (default 1)",
        "time an ad load takes, in seconds (default 0.5)",
        "which mediation network the SDK layer uses (default: its configuration)",
        "who closes full-screen ads: the automatic viewer or the host (default auto)",
    };
    for (std::size_t i = 0; i < std::size(adFlags); ++i) {
        const auto& [flag, type] = adFlags[i];
        // Indexing the map creates an empty value for each flag, given or not, which is why Finish
        // has to ask for the count before applying one.
        app.add_option(flag, w.adnet[flag], adHelp[i])->type_name(type)->check(AdNetValue(flag));
    }

    w.prefs = app.add_subcommand("prefs", "inspect and edit a preference store, then exit");
    // Separate storage from the run's own --prefs, so the tool's store and the run's store do not
    // overwrite each other.
    w.prefs->add_option("--prefs", w.prefsFile, "the store (default ~/.local/share/mansion/prefs.db)")
        ->type_name("FILE");
    // Exactly one inner command is demanded; Finish takes the first parsed one without testing for
    // an empty list.
    w.prefs->require_subcommand(1);
    // With fallthrough, an option the inner command does not know goes to its parent, so "prefs
    // list --prefs FILE" works as well as "prefs --prefs FILE list".
    w.prefs->add_subcommand("list", "every key, one line each: KEY, TYPE and VALUE separated by tabs")
        ->fallthrough();
    CLI::App* get = w.prefs->add_subcommand("get", "print one key's value")->fallthrough();
    get->add_option("KEY", w.key, "the key")->required();
    CLI::App* set = w.prefs->add_subcommand("set", "set one key to a value of a type")->fallthrough();
    set->add_option("KEY", w.key, "the key")->required();
    set->add_option("TYPE", w.type, "int, float or string")
        ->required()
        ->check(cli::OneOf({"int", "float", "string"}));
    // Stored as text and not compared with TYPE here.
    set->add_option("VALUE", w.value, "the value, in the type's text form")->required();
    CLI::App* remove = w.prefs->add_subcommand("delete", "delete one key")->fallthrough();
    remove->add_option("KEY", w.key, "the key")->required();

    w.notifications =
        app.add_subcommand("notifications", "list or cancel what a run left scheduled, then exit");
    w.notifications->add_option("--file", w.notificationsFile, "the schedule (default: in the data folder)")
        ->type_name("FILE");
    // As with prefs, Finish relies on one inner command being present.
    w.notifications->require_subcommand(1);
    w.notifications->add_subcommand("list", "the pending notifications, one line each")->fallthrough();
    w.notifications->add_subcommand("cancel-all", "cancel every pending notification")->fallthrough();

    w.impressions = app.add_subcommand(
        "impressions",
        "the revenue records the game still holds: list them, or send the set-aside ones again");
    // --prefs and --data are both accepted and both passed on; nothing here chooses between them.
    w.impressions
        ->add_option("--prefs", w.impressionsPrefs,
                     "the store (default: DIR/prefs.db with --data, else ~/.local/share/mansion/prefs.db)")
        ->type_name("FILE");
    w.impressions->add_option("--data", w.impressionsData, "the data folder whose prefs.db to read")
        ->type_name("DIR");
    w.impressions->require_subcommand(1);
    w.impressions
        ->add_subcommand(
            "list", "every record held, queued or set aside, one JSON object a line, with where it is held")
        ->fallthrough();
    // fallthrough() returns the subcommand, so --revenue-url is added to resend and not to list.
    w.impressions
        ->add_subcommand("resend", "post the set-aside records again; the accepted ones leave the list")
        ->fallthrough()
        ->add_option("--revenue-url", w.impressionsUrl, "the revenue server (default http://127.0.0.1:8085)")
        ->type_name("URL");

    AddSweepCommands(app, w.sweep, w.sweepMerge, command_.sweep);
}

// Defined here because destroying the unique_ptr needs the complete Words type.
SimCommandLine::~SimCommandLine() = default;

std::optional<int> SimCommandLine::Parse(const std::vector<std::string>& args, std::ostream& out,
                                         std::ostream& err) {
    // The words are recorded before parsing, exactly as they were given.
    command_.run.args = args;
    // A code here means parsing has already settled the outcome, and the caller should exit with
    // it. An empty optional from this method means the command is ready to be carried out.
    if (auto code = cli::Parse(*app_, args, out, err)) return code;
    std::string error;
    if (Finish(error)) return std::nullopt;
    // Errors from Finish arise after the parser is done, so they are printed here, with the
    // program's name in front.
    err << app_->get_name() << ": " << error << "\n";
    return cli::kBadUsage;
}

bool SimCommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    command_.run.args = args;
    // The variant for callers that want the message and no output. Finish is skipped after a
    // failed parse, when the bound values may be incomplete.
    return cli::Parse(*app_, args, error) && Finish(error);
}

bool SimCommandLine::SittingsFinish(std::string& error) {
    Words& w = *words_;
    SimOptions& o = command_.run;
    const CLI::App& app = *app_;
    // "://" marks a URL; the answer held from an earlier launch has to come from a file.
    if (o.configFetched && (o.remoteConfig.empty() || o.remoteConfig.find("://") != std::string::npos)) {
        error = "--config-fetched needs --remote-config FILE (the answer the device holds)";
        return false;
    }
    if (app.count("--away") > 0 && app.count("--sittings") == 0) {
        error = "--away needs --sittings (the time away is between two sittings)";
        return false;
    }
    // Everything below concerns the sittings, so a run without them is done here.
    if (app.count("--sittings") == 0) return true;
    // The result is not tested because the option's validator has already accepted this same text
    // with the same rule.
    ReadList(w.sittings, Positive, o.sittings);
    if (app.count("--away") > 0) {
        ReadList(w.away, NotNegative, o.away);
        // An accepted list has at least one number, so this does not wrap. Three sittings have 2
        // breaks, and --away may then give 1 or 2 values, while 3 are refused.
        const std::size_t breaks = o.sittings.size() - 1;
        if (o.away.size() != 1 && o.away.size() != breaks) {
            error = "--away: " + std::to_string(o.away.size()) + " breaks given for the " +
                    std::to_string(breaks) + " between the " + std::to_string(o.sittings.size()) +
                    " sittings (give one for every break, or one per break)";
            return false;
        }
    }
    double sum = 0;
    for (double s : o.sittings) sum += s;
    // The length given wins and may end the run inside a sitting; past the last sitting the
    // player would have nothing to do.
    const double length = o.seconds ? *o.seconds : o.frames ? static_cast<double>(*o.frames) * o.dt : sum;
    // Half a frame of slack absorbs float error and rounding to whole frames. With --sittings 10
    // and a delta of 1/60, 600 frames last 10 s and pass; 601 last about 10.017 s, beyond the
    // limit of about 10.008, and are refused. With neither length given, `length` equals `sum` and
    // passes.
    if (length > sum + o.dt / 2) {
        std::ostringstream text;
        // Names the flag the user typed; a frame count is also shown in seconds so it can be
        // compared with the sum.
        if (o.seconds)
            text << "--seconds " << *o.seconds;
        else
            text << "--frames " << *o.frames << " (" << length << " s)";
        text << " runs longer than the " << sum << " s of --sittings " << w.sittings
             << " (the player has left after the last sitting)";
        error = text.str();
        return false;
    }
    return true;
}

bool SimCommandLine::Finish(std::string& error) {
    Words& w = *words_;
    // Subcommands are settled first and return at once, so the checks on run options further down
    // do not apply to them.
    if (w.sweep->parsed() || w.sweepMerge->parsed()) {
        command_.kind = w.sweep->parsed() ? SimCommand::Kind::Sweep : SimCommand::Kind::SweepMerge;
        return true;
    }
    if (w.prefs->parsed()) {
        // The list holds the parsed subcommands, and require_subcommand(1) makes sure there is
        // one.
        CLI::App* which = w.prefs->get_subcommands().front();
        const std::string& name = which->get_name();
        command_.kind = SimCommand::Kind::Prefs;
        // Tells the caller which commands change the store; list and get only read it.
        command_.writesStore = name == "set" || name == "delete";
        command_.store = w.prefsFile;
        // The store's flag has to come before the "--" that ends the options. "prefs --prefs p.db
        // set coins int -5" becomes --prefs, p.db, --, set, coins, int, -5.
        if (!w.prefsFile.empty()) command_.toolArgs = {"--prefs", w.prefsFile};
        command_.toolArgs.push_back("--");  // a value such as "-5" or "--x" stays a value
        command_.toolArgs.push_back(name);
        if (name != "list") command_.toolArgs.push_back(w.key);
        if (name == "set") command_.toolArgs.insert(command_.toolArgs.end(), {w.type, w.value});
        return true;
    }
    if (w.impressions->parsed()) {
        command_.kind = SimCommand::Kind::Impressions;
        // Here the inner command comes first and the options follow: "impressions resend --data d"
        // becomes resend, --data, d.
        command_.toolArgs = {w.impressions->get_subcommands().front()->get_name()};
        // The pairs hold pointers to the stored texts, and an empty text counts as not given, so
        // its flag is left out.
        for (auto [flag, value] :
             {std::pair{"--prefs", &w.impressionsPrefs}, std::pair{"--data", &w.impressionsData},
              std::pair{"--revenue-url", &w.impressionsUrl}})
            if (!value->empty()) command_.toolArgs.insert(command_.toolArgs.end(), {flag, *value});
        return true;
    }
    if (w.notifications->parsed()) {
        command_.kind = SimCommand::Kind::Notifications;
        // Assigning replaces the whole list, so it has to happen before the command's name is
        // appended.
        if (!w.notificationsFile.empty()) command_.toolArgs = {"--file", w.notificationsFile};
        command_.toolArgs.push_back(w.notifications->get_subcommands().front()->get_name());
        return true;
    }

    SimOptions& o = command_.run;
    const CLI::App& app = *app_;
    // Counting the flag keeps an explicit "--seconds 0" apart from no flag at all, which leaves
    // the optional empty.
    if (app.count("--seconds") > 0) o.seconds = w.seconds;
    if (app.count("--frames") > 0) o.frames = w.frames;
    if (o.bot && !o.inputFile.empty()) {
        error = "--bot and --input cannot be used together (both drive the joystick)";
        return false;
    }
    // Refused before SittingsFinish, which would otherwise quietly prefer the seconds when working
    // out the length.
    if (o.seconds && o.frames) {
        error = "--seconds and --frames cannot be used together";
        return false;
    }
    // ReadNumber fails on accept, decline and ignore, which leaves the share unset. The range
    // needs no second test, as the option's validator has limited it to 0 to 1.
    if (double share = 0; cli::ReadNumber(o.offers, share)) o.offerShare = share;
    // Has to follow the copies of seconds and frames above, because the length check reads them.
    if (!SittingsFinish(error)) return false;
    // The flags are applied in the map's sorted order, not in the order they were typed.
    for (const auto& [flag, value] : w.adnet)
        if (app.count(flag) > 0 && !engine::ApplyAdNetFlag(flag, value, o.adnet, error)) return false;
    // Emptied first, so parsing again with the same object does not add to an earlier list.
    o.given.clear();
    for (const CLI::Option* option : app.get_options()) {
        // Options left at their defaults are skipped; the list holds what the user actually set.
        if (option->count() == 0 || option->get_name() == "--help" || option->get_name() == "--version")
            continue;
        // An option that takes no value, such as --bot, is listed with an empty string. For one
        // given several times, the last value is listed.
        std::string value = option->get_expected_max() == 0 ? std::string() : option->results().back();
        o.given.emplace_back(option->get_name(), value);
    }
    return true;
}

std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error) {
    SimCommandLine line;
    if (!line.Parse(args, error)) return std::nullopt;
    // This entry point serves callers that can carry out nothing but a run, so a correctly parsed
    // subcommand is still an error here.
    if (line.command().kind != SimCommand::Kind::Run) {
        error = "'" + args.front() + "' is a subcommand, not a run";
        return std::nullopt;
    }
    // Returned by value, so the options stay usable after `line` and its parser are destroyed.
    return line.command().run;
}

}  // namespace sim
