#pragma once
// Checks a host makes on what its command line names before the first frame, so that a path
// it cannot use ends the program at once with one line, instead of after the whole run.
// Each answers false with "FLAG: ..." naming the path and the reason.
#include <string>

namespace host {

// A file written during or at the end of the run: it is not a folder, its folder exists and
// the file can be created or appended to. Leaves nothing behind (an existing file is not
// changed, a created one is removed). An empty path passes.
bool CheckOutputFile(const std::string& flag, const std::string& path, std::string& error);

// The preference store a run or a command writes to: an existing store must be writable, and
// its folder (or the nearest one that exists: missing folders are created) must take the
// store's journal files.
bool CheckWritableStore(const std::string& flag, const std::string& path, std::string& error);

// A file read during the run: it exists, is not a folder and can be read.
bool CheckInputFile(const std::string& flag, const std::string& path, std::string& error);

// A remote configuration given as a file (a URL is fetched during the run and passes here):
// readable, and the configuration reader takes it.
bool CheckRemoteConfig(const std::string& flag, const std::string& source, std::string& error);

// A scene given by name (content/scenes/NAME.json, after SetUpContent) or as a .json file
// (an absolute path must be one).
bool CheckScene(const std::string& flag, const std::string& scene, std::string& error);

}  // namespace host
