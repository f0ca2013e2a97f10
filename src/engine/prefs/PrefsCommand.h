#pragma once
// The "prefs" command of the headless runner: inspect and edit a preference database.
//
//   [--prefs FILE] list                      one line per key: KEY<TAB>TYPE<TAB>VALUE, by key
//   [--prefs FILE] get KEY                   the value alone
//   [--prefs FILE] set KEY int|float|string VALUE
//   [--prefs FILE] delete KEY
//
// args are the words after the command's name; --prefs FILE (or --prefs=FILE) may stand
// anywhere, and "--" ends the options. Without it the default preference path is used.
// In listings a backslash, tab, newline or carriage return inside a key or value is written as
// \\, \t, \n or \r so that every key stays on one line; get prints the value unchanged.
// Exit codes: 0 done, 1 missing key or unusable database, 2 bad usage or unparsable value.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/PreferenceValue.h"

namespace engine {

int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// One line of the listing, "\n" included, appended to `out`.
void AppendPreferenceListLine(std::string& out, std::string_view key, const PreferenceValue& value);

}  // namespace engine
