/*
 * Implements a command-line tool that shows the stored ad impression records or sends the
 * set-aside ones again. RunImpressionsCommand checks the arguments, finds the preference store,
 * installs it for PlayerPrefs and hands over to List or Resend. Both reach the records through
 * AdImpressionTracker, so the store must be installed first. Resend sends one record at a time,
 * waits for the verdict, and writes back those that were not accepted. Results go to out and
 * complaints to err.
 */
#include "sdk/tracking/ImpressionsCommand.h"

#include <filesystem>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/http/HttpClient.h"
#include "engine/platform/MainThread.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "sdk/tracking/AdImpressionTracker.h"

namespace sdk {
namespace {

using nlohmann::json;

constexpr const char* kUsage =
    "usage: impressions list [--prefs FILE] [--data DIR]\n"
    "       impressions resend [--prefs FILE] [--data DIR] [--revenue-url URL]\n";

// Compact output keeps a record on one line, and invalid UTF-8 is replaced because the default
// handler would throw.
std::string Line(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The store stays installed for as long as the command runs.
class OpenStore {
public:
    bool Open(const std::string& path, std::ostream& err) {
        if (!store_.Open(path, {.busyTimeoutMs = 2000})) {
            err << "impressions: cannot open the preference store '" << path << "'\n";
            return false;
        }
        // Installed only once it has opened; a failed open leaves PlayerPrefs as it was until the
        // destructor runs.
        engine::PlayerPrefs::SetStore(&store_);
        return true;
    }
    // The destructor body runs before store_ is destroyed, so PlayerPrefs never points at a dead
    // store.
    ~OpenStore() { engine::PlayerPrefs::SetStore(nullptr); }

private:
    engine::SqlitePreferenceStore store_;
};

int List(std::ostream& out, std::ostream& err) {
    std::string error;
    std::vector<json> queue = AdImpressionTracker::StoredQueue(&error);
    // An unreadable queue is reported but does not stop the listing or change the exit code.
    if (!error.empty()) err << "impressions: " << error << " (it is set aside at the game's next start)\n";
    for (std::size_t i = 0; i < queue.size(); ++i)
        out << Line({{"held", "queue"}, {"position", i}, {"record", std::move(queue[i])}}) << '\n';
    for (json& entry : AdImpressionTracker::SetAsideEntries()) {
        // An object's members are lifted beside "held": {"reason":"r","record":{}} prints as
        // {"held":"set-aside","reason":"r","record":{}}. Anything else goes whole under "record".
        json line = {{"held", "set-aside"}};
        if (entry.is_object())
            for (auto& [key, value] : entry.items()) line[key] = std::move(value);
        else
            line["record"] = std::move(entry);
        out << Line(line) << '\n';
    }
    return 0;
}

// Makes the asynchronous client blocking. The callback writes to a local by reference, so the
// function must not return before it has run; the loop moves transfers and main-thread work along
// itself.
engine::HttpResponse SendNow(engine::HttpRequest request) {
    std::optional<engine::HttpResponse> answer;
    engine::HttpClient::Shared().Send(std::move(request), [&](const engine::HttpResponse& r) { answer = r; });
    while (!answer) {
        engine::HttpClient::Shared().AwaitTransfers(1);
        engine::MainThread::Drain();
    }
    return *answer;
}

int Resend(std::ostream& out, std::ostream& err) {
    engine::MainThread::BindToCurrentThread();
    std::vector<json> entries = AdImpressionTracker::SetAsideEntries();
    std::vector<json> kept;
    std::size_t accepted = 0;
    // One Retry verdict ends the sending. With three entries, the first accepted and the second
    // answered Retry, the third is kept unsent: 1 accepted, 2 kept, exit code 1.
    bool serverUnavailable = false;
    for (json& entry : entries) {
        bool sendable = entry.is_object() && entry.contains("record") && entry["record"].is_object();
        if (serverUnavailable || !sendable) {
            if (!sendable && !serverUnavailable)
                err << "impressions: an entry without a record is kept for a person to read: "
                    << Line(entry).substr(0, 200) << '\n';
            kept.push_back(std::move(entry));
            continue;
        }
        // Works on a copy, so an entry that has to be kept still has its original timestamp.
        json record = entry["record"];
        record.erase("request_timestamp");
        engine::HttpResponse response = SendNow(
            AdImpressionTracker::RecordRequest(Line(record), AdImpressionTracker::IsMoPubRecord(record)));
        std::string why;
        switch (AdImpressionTracker::JudgeAnswer(response, why)) {
            case AdImpressionTracker::Verdict::Accepted:
                ++accepted;
                // Continues the for loop, not the switch, so an accepted entry skips the push_back
                // below; the other cases break and are kept.
                continue;
            case AdImpressionTracker::Verdict::Retry:
                serverUnavailable = true;
                err << "impressions: the server did not take the record (" << why
                    << "); it and the rest stay set aside\n";
                break;
            case AdImpressionTracker::Verdict::Rejected:
            case AdImpressionTracker::Verdict::SetAside:
                // The newest reason replaces the stored one; after Retry the old reason stays.
                entry["reason"] = why;
                break;
        }
        kept.push_back(std::move(entry));
    }
    // The kept entries replace the stored list as a whole, in their original order.
    AdImpressionTracker::StoreSetAsideEntries(kept);
    out << "impressions: " << accepted << " sent again and accepted, " << kept.size() << " still set aside\n";
    return kept.empty() ? 0 : 1;
}

}  // namespace

// Returns 0 when done, 1 when the store cannot be opened or entries remain set aside, and 2 for
// wrong usage.
int RunImpressionsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string command, prefs, data, url;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        }
        std::string* value = a == "--prefs"         ? &prefs
                             : a == "--data"        ? &data
                             : a == "--revenue-url" ? &url
                                                    : nullptr;
        if (value != nullptr) {
            // Empty values are refused, so an empty string further down reliably means that the
            // option was not given.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err << "impressions: " << a << " needs a value\n" << kUsage;
                return 2;
            }
            *value = args[++i];
        } else if (command.empty() && !a.starts_with("-")) {
            // Only the first bare word is taken as the command; a second one is reported as
            // unexpected.
            command = a;
        } else {
            err << "impressions: unexpected '" << a << "'\n" << kUsage;
            return 2;
        }
    }
    if (command != "list" && command != "resend") {
        err << "impressions: " << (command.empty() ? "no command" : "unknown command '" + command + "'")
            << "\n"
            << kUsage;
        return 2;
    }
    if (command == "list" && !url.empty()) {
        err << "impressions: --revenue-url is for resend\n" << kUsage;
        return 2;
    }
    if (!url.empty() && !AdImpressionTracker::SetServerBaseUrl(url)) {
        err << "impressions: --revenue-url '" << url << "' is not an http(s) address\n";
        return 2;
    }
    // The file given by --prefs wins over --data: with --data d alone the path is prefs.db inside
    // d.
    std::string path = !prefs.empty()  ? prefs
                       : !data.empty() ? (std::filesystem::path(data) / "prefs.db").string()
                                       : engine::DefaultPreferencePath();
    std::error_code ec;
    // Looking at a store that does not exist should not create one.
    if (!std::filesystem::exists(path, ec)) {
        // Resend prints its usual summary even here, so its output has the same form as after a
        // real run.
        if (command == "resend") out << "impressions: 0 sent again and accepted, 0 still set aside\n";
        return 0;
    }
    OpenStore store;
    if (!store.Open(path, err)) return 1;
    return command == "list" ? List(out, err) : Resend(out, err);
}

}  // namespace sdk
