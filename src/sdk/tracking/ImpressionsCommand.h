#pragma once
// The "impressions" command of the headless runner: the revenue records the game still holds.
//
//   impressions list [--prefs FILE] [--data DIR]
//       every record held, one JSON object a line: {"held":"queue","position":N,"record":{...}}
//       for the queue (in sending order), {"held":"set-aside","reason":...,"set_aside_at":...,
//       "record":{...}} for the records set aside (or "text" instead of "record" for a stored
//       queue that could not be read)
//   impressions resend [--prefs FILE] [--data DIR] [--revenue-url URL]
//       posts every set-aside record again, as the game would; the accepted ones leave the
//       list, the others stay with the new reason. Stops at the first answer that says the
//       server is unavailable.
//
// Without --prefs the store is DIR/prefs.db with --data DIR, else the default preference path.
// Exit codes: 0 done (resend: nothing left set aside), 1 an unusable store or records left set
// aside, 2 bad usage.
#include <iosfwd>
#include <string>
#include <vector>

namespace sdk {

int RunImpressionsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sdk
