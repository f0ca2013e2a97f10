/*
 * Tries out the paths and names from the command line with real file system calls, so that a run
 * does not find out late that it cannot read or write. Small helpers probe a file or a folder and
 * give the system's reason; the public checks choose which probes apply and put flag, path and
 * reason into one line. The file system queries use the forms that take an error code, so a failed
 * query counts as "no" and leads on to a later test or a message instead of an exception. A scene
 * given by name needs the content root to be set first.
 */
#include "StartChecks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/native/SimulatedRemoteConfig.h"
#include "engine/scene/Content.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Returns false every time, so that a check can fill in the error and leave in a single return
// statement.
bool Fail(std::string& error, const std::string& flag, const std::string& what) {
    error = flag + ": " + what;
    return false;
}

std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// A bare name such as "run.log" has an empty parent path, which names no folder; the working
// directory stands in for it.
fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Whether a new file can be made in `folder`: made and removed again, as the only sure answer
// (permissions, read-only file systems and quotas all have their say).
bool FolderTakesFiles(const fs::path& folder, std::string& why) {
    // mkstemp picks an unused name and writes it over the X's in this string, so no existing file
    // is touched and the unlink below removes exactly the file that was made.
    std::string probe = (folder / ".mansion-write-check-XXXXXX").string();
    int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Opens without the flags that create or truncate, so the contents stay as they are and a missing
// file counts as a failure.
bool FileTakesWrites(const fs::path& file, std::string& why) {
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

bool CheckOutputFile(const std::string& flag, const std::string& path, std::string& error) {
    if (path.empty()) return true;
    const fs::path file(path);
    std::error_code ec;
    std::string why;
    // Tested first because a folder also exists, and would otherwise end in a less clear message
    // from the write probe.
    if (fs::is_directory(file, ec)) return Fail(error, flag, Quoted(file) + " is a folder, not a file");
    if (fs::exists(file, ec)) {
        // An existing file needs only to be writable itself; whether its folder takes new files
        // does not matter here.
        if (!FileTakesWrites(file, why))
            return Fail(error, flag, "cannot write " + Quoted(file) + ": " + why);
        return true;
    }
    // The file is still to be made, so the answer depends on its folder. That folder must exist
    // already: for "out/run.log" without "out", the message names the missing folder.
    const fs::path folder = FolderOf(file);
    if (!fs::is_directory(folder, ec))
        return Fail(error, flag,
                    "cannot write " + Quoted(file) + ": the folder " + Quoted(folder) + " does not exist");
    if (!FolderTakesFiles(folder, why)) return Fail(error, flag, "cannot write " + Quoted(file) + ": " + why);
    return true;
}

// Stricter than the check for output files: even when the store exists and is writable, its folder
// must take new files, because the store's journal files are made beside it.
bool CheckWritableStore(const std::string& flag, const std::string& path, std::string& error) {
    const fs::path file(path);
    std::error_code ec;
    std::string why;
    if (fs::exists(file, ec)) {
        if (!fs::is_regular_file(file, ec))
            return Fail(error, flag, "the preference store " + Quoted(file) + " is not a file");
        if (!FileTakesWrites(file, why))
            return Fail(error, flag, "the preference store " + Quoted(file) + " is read-only (" + why + ")");
    }
    // Every frame is written to the store's frame log: a log the run cannot write loses them all.
    const fs::path log(path + "-redo");
    // For "prefs.db" this is "prefs.db-redo". A log that is not there yet passes, as the folder
    // test below covers making it.
    if (fs::exists(log, ec) && !FileTakesWrites(log, why))
        return Fail(error, flag,
                    "the preference store's frame log " + Quoted(log) + " is read-only (" + why + ")");
    fs::path folder = FolderOf(file);
    // Climbs to the nearest folder that exists: for "/home/u/a/b/prefs.db" with only "/home/u"
    // present, it goes from "/home/u/a/b" over "/home/u/a" to "/home/u". The root is its own
    // parent, so the last condition keeps the loop from running forever there.
    while (!fs::exists(folder, ec) && folder.has_parent_path() && folder.parent_path() != folder)
        folder = folder.parent_path();
    // The climb can also end at something that is no folder, such as a plain file in the middle of
    // the path, below which nothing can be made.
    if (!fs::is_directory(folder, ec))
        return Fail(error, flag,
                    "the preference store " + Quoted(file) + " cannot be made: " + Quoted(folder) +
                        " is not a folder");
    if (!FolderTakesFiles(folder, why))
        return Fail(error, flag,
                    "the preference store " + Quoted(file) + " cannot be written: no file can be made in " +
                        Quoted(folder) + " (" + why + ")");
    return true;
}

bool CheckInputFile(const std::string& flag, const std::string& path, std::string& error) {
    const fs::path file(path);
    std::error_code ec;
    if (!fs::exists(file, ec)) return Fail(error, flag, "no such file " + Quoted(file));
    if (fs::is_directory(file, ec)) return Fail(error, flag, Quoted(file) + " is a folder, not a file");
    // Told before anything opens it the ordinary way: opening a FIFO waits for a writer.
    if (!fs::is_regular_file(file, ec)) return Fail(error, flag, Quoted(file) + " is not a regular file");
    // Opening is the real test of the read permission. O_NONBLOCK makes no difference for a
    // regular file, but keeps the call from waiting if the path has become a FIFO since the test
    // above.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Fail(error, flag, "cannot read " + Quoted(file) + ": " + std::strerror(errno));
    ::close(fd);
    return true;
}

// A file is parsed here only to see whether it is valid; the values are thrown away.
bool CheckRemoteConfig(const std::string& flag, const std::string& source, std::string& error) {
    if (source.empty() || source.starts_with("http://") || source.starts_with("https://")) return true;
    if (!CheckInputFile(flag, source, error)) return false;
    std::string text, why;
    engine::SimulatedRemoteConfig::Values values;
    // Parsing is tried only if reading worked, and whichever of the two fails leaves its reason in
    // `why`.
    if (!engine::ReadFile(source, text, why) ||
        !engine::SimulatedRemoteConfig::ParseValues(text, values, why))
        return Fail(error, flag, Quoted(source) + ": " + why);
    return true;
}

// The form of the text decides how it is read: "level" is looked up as scenes/level.json in the
// content, while "my/level.json" is a path from the working directory. A name with another ending,
// such as "level.v2", still counts as a name and becomes scenes/level.v2.json.
bool CheckScene(const std::string& flag, const std::string& scene, std::string& error) {
    const fs::path asFile(scene);
    std::error_code ec;
    if (asFile.is_absolute() || asFile.extension() == ".json") {
        // The loader takes a path for a file only by its extension.
        if (asFile.extension() != ".json")
            return Fail(error, flag, "a scene file's name ends in .json, not " + Quoted(asFile));
        if (!fs::is_regular_file(asFile, ec)) return Fail(error, flag, "no scene file " + Quoted(asFile));
        return true;
    }
    std::string why;
    auto file = engine::Content::Resolve("scenes/" + scene + ".json", why);
    if (!file) return Fail(error, flag, why);
    // A resolved path need not be a file, so this is tested apart; a misspelt name then gets a
    // message showing the folder that was searched.
    if (!fs::is_regular_file(*file, ec))
        return Fail(error, flag,
                    "no scene '" + scene + "' in " + Quoted(engine::Content::Root() / "scenes") +
                        " (or give a .json file)");
    return true;
}

}  // namespace host
