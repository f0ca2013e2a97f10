/*
 * Carries out one preference command and answers its exit code. The words are first sorted into
 * options and command words, then the command, its argument count and any new value are checked,
 * so bad usage is reported before a store is opened. Reading commands answer from the store and
 * stop there. Changing commands stage one edit, which EndFrame commits and Save follows up.
 * Results go to out and complaints to err, so the output can be piped on.
 */
#include "engine/prefs/PrefsCommand.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "engine/prefs/SqlitePreferenceStore.h"

namespace engine {
namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: prefs [--prefs FILE] list | get KEY | set KEY int|float|string VALUE | delete KEY";

// The runner's frame may hold the lock for a frame; a person at a prompt can wait.
constexpr int kToolBusyTimeoutMs = 2000;

// The backslash is escaped too, so the result can be read back without doubt: a real tab becomes
// \t, while a backslash followed by the letter t becomes \\t.
std::string EscapeField(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

int UsageError(std::ostream& err, const std::string& problem) {
    err << "prefs: " << problem << " (" << kUsageText << ")\n";
    return kUsage;
}

int MissingKey(std::ostream& err, const std::string& key, const std::string& path) {
    err << "prefs: no key '" << key << "' in '" << path << "'\n";
    return kFailed;
}

// An unset path means no --prefs was seen, which is also how a second one is noticed. The command
// is words[0] and its arguments follow.
struct Invocation {
    std::optional<std::string> path;
    std::vector<std::string> words;
    bool help = false;
};

std::optional<std::string> ParseArguments(const std::vector<std::string>& args, Invocation& invocation) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A single dash leads negative values ("-5"), so only "--" words are options.
        const bool option = !optionsEnded && (arg.starts_with("--") || arg == "-h");
        if (!option) {
            invocation.words.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--prefs" || arg.starts_with("--prefs=")) {
            std::string value;
            if (arg == "--prefs") {
                // The next word is taken as the file whatever it looks like, so "--prefs --help"
                // names a file called --help.
                if (i + 1 == args.size()) return "--prefs needs a file";
                value = args[++i];
            } else {
                value = arg.substr(std::string_view("--prefs=").size());
            }
            if (value.empty()) return "--prefs needs a file";
            if (invocation.path) return "--prefs given twice";
            invocation.path = value;
        } else if (arg == "--help" || arg == "-h") {
            invocation.help = true;
        } else {
            return "unknown option '" + arg + "'";
        }
    }
    return std::nullopt;
}

}  // namespace

void AppendPreferenceListLine(std::string& out, std::string_view key, const PreferenceValue& value) {
    out += EscapeField(key);
    out += '\t';
    out += PreferenceTypeName(TypeOf(value));
    out += '\t';
    out += EscapeField(FormatPreferenceValue(value));
    out += '\n';
}

int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Invocation invocation;
    if (std::optional<std::string> problem = ParseArguments(args, invocation))
        return UsageError(err, *problem);
    // Help is answered only once the whole line has parsed, so an unknown option still ends as a
    // usage error.
    if (invocation.help) {
        out << kUsageText << "\n";
        return kDone;
    }
    const std::vector<std::string>& words = invocation.words;
    if (words.empty()) return UsageError(err, "no command");
    const std::string& command = words[0];
    // The count includes the command itself, so set expects 4 words and its message speaks of 3
    // arguments. Zero marks an unknown command.
    const std::size_t expected = command == "list"                         ? 1
                                 : command == "get" || command == "delete" ? 2
                                 : command == "set"                        ? 4
                                                                           : 0;
    if (expected == 0) return UsageError(err, "unknown command '" + command + "'");
    if (words.size() != expected)
        return UsageError(err, "'" + command + "' takes " + std::to_string(expected - 1) + " argument(s)");

    std::optional<PreferenceValue> newValue;
    if (command == "set") {
        std::optional<PreferenceType> type = ParsePreferenceType(words[2]);
        if (!type) return UsageError(err, "unknown type '" + words[2] + "'");
        // Parsing before the store is opened means a bad value cannot leave a new database behind.
        newValue = ParsePreferenceValue(*type, words[3]);
        if (!newValue) {
            err << "prefs: '" << words[3] << "' is not a valid " << PreferenceTypeName(*type)
                << " value for key '" << words[1] << "'\n";
            return kUsage;
        }
    }

    const std::string path = invocation.path.value_or(DefaultPreferencePath());
    // With an error code exists does not throw; a path that cannot be examined answers false and
    // is treated as a missing store.
    std::error_code ec;
    // Looking at a store that does not exist should not create one.
    if (command != "set" && !std::filesystem::exists(path, ec)) {
        // A missing store lists as empty and succeeds, but get and delete name a key that is then
        // missing, which is a failure.
        if (command == "list") return kDone;
        return MissingKey(err, words[1], path);
    }
    SqlitePreferenceStore store;
    if (!store.Open(path, {.busyTimeoutMs = kToolBusyTimeoutMs})) {
        err << "prefs: cannot open '" << path << "' (see the log above)\n";
        return kFailed;
    }

    if (command == "list") {
        std::string line;
        for (const PreferenceEntry& entry : store.Entries()) {
            line.clear();
            AppendPreferenceListLine(line, entry.key, entry.value);
            out << line;
        }
        return kDone;
    }
    const std::string& key = words[1];
    if (command == "get") {
        std::optional<PreferenceValue> value = store.Find(key);
        if (!value) return MissingKey(err, key, path);
        out << FormatPreferenceValue(*value) << '\n';
        return kDone;
    }
    if (command == "delete") {
        // Without this check, deleting a missing key would go on to EndFrame instead of ending
        // with kFailed.
        if (!store.HasKey(key)) return MissingKey(err, key, path);
        store.DeleteKey(key);
    } else {
        // Only set gets here, and it returned earlier unless newValue was filled, so there is a
        // value to move.
        store.Set(key, std::move(*newValue));
    }
    if (!store.EndFrame()) {
        err << "prefs: could not write to '" << path << "' (see the log above)\n";
        return kFailed;
    }
    // Committed already; the checkpoint only makes it durable, and warns if it cannot.
    store.Save();
    return kDone;
}

}  // namespace engine
