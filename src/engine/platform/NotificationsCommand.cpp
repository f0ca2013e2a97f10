/*
 * Lists or cancels the notifications kept in a simulated device's file, from the command line.
 * Arguments are parsed first, then the file is read and checked, and only then does either command
 * act. Records go to out, while usage, errors and the empty notice go to err. The exit code is 0
 * on success, 1 for a file that cannot be read and 2 for bad usage.
 */
#include "engine/platform/NotificationsCommand.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <ostream>

#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedNotifications.h"

namespace engine {
namespace {

// Keeps a record on one line with tabs only as separators. The backslash is doubled too, so a real
// tab (\t) and a typed backslash followed by t (\\t) stay distinct.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string LocalTime(LocalNotification::TimePoint t) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The format yields 19 characters for a four-digit year, well within the buffer.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

int RunNotificationsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string file;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--file") {
            if (i + 1 >= args.size()) {
                err << "notifications: --file needs a path\n";
                return 2;
            }
            file = args[++i];
        } else if (a.starts_with("--file=")) {
            // Skips the 7 characters of "--file="; an empty remainder falls back to the default
            // path below.
            file = a.substr(7);
        } else {
            words.push_back(a);
        }
    }
    if (file.empty()) file = (std::filesystem::path(DefaultUserDataFolder()) / "notifications.json").string();
    if (words.size() != 1 || (words[0] != "list" && words[0] != "cancel-all")) {
        err << "usage: notifications [--file FILE] list | cancel-all\n";
        return 2;
    }
    std::error_code ec;
    // The error_code overload reports a failed check as false rather than throwing.
    bool exists = std::filesystem::exists(file, ec);
    SimulatedNotifications::FileContents contents;
    std::string error;
    if (exists && !SimulatedNotifications::ReadFile(file, contents, error)) {
        err << "notifications: " << error << '\n';
        return 1;
    }
    if (words[0] == "cancel-all") {
        // No file means nothing to cancel, which still counts as success.
        if (exists) SimulatedNotifications(file).CancelAll();
        return 0;
    }
    auto now = std::chrono::system_clock::now();
    std::size_t listed = 0;
    for (const LocalNotification& n : contents.scheduled) {
        // A fire time equal to now counts as already fired.
        if (n.fireTime <= now) continue;
        ++listed;
        out << n.id << '\t' << LocalTime(n.fireTime) << '\t' << Escape(n.channelId) << '\t' << Escape(n.title)
            << '\t' << Escape(n.text) << '\n';
    }
    // Said beside the listing, which stays one line per notification for scripts.
    if (listed == 0) err << "notifications: nothing is scheduled in " << file << '\n';
    return 0;
}

}  // namespace engine
