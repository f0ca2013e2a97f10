#pragma once
// The "notifications" command of the headless runner: what a run left scheduled.
//
//   [--file FILE] list         one line per pending notification, by fire time:
//                              ID<TAB>FIRE TIME (local, YYYY-MM-DD HH:MM:SS)<TAB>CHANNEL<TAB>TITLE<TAB>TEXT
//   [--file FILE] cancel-all   cancels every pending notification
//
// Without --file the default schedule (<user data folder>/notifications.json) is used; a
// missing file lists nothing. An empty listing says so on `err`. Tabs, newlines and backslashes inside texts
// are written as \t, \n and \\. Exit codes: 0 done, 1 unreadable file, 2 bad usage.
#include <iosfwd>
#include <string>
#include <vector>

namespace engine {

int RunNotificationsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace engine
