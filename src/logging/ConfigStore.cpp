/*
 * Loads a JSON document from disk and keeps typed nodes in step with it. Opening and reloading
 * both parse the file through ReadFile, then hand the result to ApplyDocument, which compares it
 * with the value each cached node was last read from and rereads the nodes that differ. GetNode
 * fills the cache on first request from the document in memory, not from disk. One mutex guards
 * the path, document, stamp and cache; messages and updated nodes are gathered under it and dealt
 * with once it is released.
 */
#include "logging/ConfigStore.h"

#include "engine/core/FileRead.h"

#include <fstream>
#include <initializer_list>
#include <sstream>

#include "engine/core/Log.h"
#include "logging/Log.h"

namespace Talvik::Config {
namespace {

// "logger" + "customCategories[1].minimumPriority: ..." or "logger" + ": expected an object".
std::string Located(const std::string& key, const std::string& error) {
    return key + (error.starts_with(':') ? "" : ".") + error;
}

// "ConfigStore :: <operation> :: '<file>'<text>", built in place.
std::string Line(std::string_view operation, const std::string& file,
                 std::initializer_list<std::string_view> text) {
    std::string line = "ConfigStore :: ";
    line += operation;
    line += " :: '";
    line += file;
    line += "'";
    for (std::string_view part : text) line += part;
    return line;
}

}  // namespace

// Built on the first call; C++ makes that initialisation safe when several threads arrive at once.
ConfigStore& ConfigStore::Main() {
    static ConfigStore store;
    return store;
}

bool ConfigStore::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::filesystem::path ConfigStore::File() const {
    std::lock_guard lock(mutex_);
    return file_;
}

bool ConfigStore::ReadFile(nlohmann::json& document, Stamp& stamp, std::string& error) const {
    std::filesystem::path file;
    {
        // Only the path is copied under the lock, so slow disk work does not block other users of
        // the store. The mutex is not recursive: callers must not hold it here.
        std::lock_guard lock(mutex_);
        file = file_;
    }
    std::error_code ec;
    // The stamp is taken before the content. If the file is rewritten in between, the stored stamp
    // is older than the text, and the next poll sees a difference and rereads; the other order
    // could miss that change.
    stamp.time = std::filesystem::last_write_time(file, ec);
    if (!ec) stamp.size = std::filesystem::file_size(file, ec);
    std::string text;
    if (ec) {
        error = "cannot read '" + file.string() + "': " + ec.message();
        return false;
    }
    if (!engine::ReadRegularFile(file, engine::kMaxSettingsFileBytes, text, error)) return false;
    // The last argument turns off exceptions, so malformed text comes back as a discarded value.
    document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        error = "'" + file.string() + "' is not valid JSON";
        return false;
    }
    if (!document.is_object()) {
        error = "'" + file.string() + "': the top level must be an object of nodes by key";
        return false;
    }
    return true;
}

bool ConfigStore::Open(const std::filesystem::path& file) {
    std::filesystem::path previous;
    bool wasOpen = false;
    {
        std::lock_guard lock(mutex_);
        previous = file_;
        wasOpen = open_;
        // ReadFile takes its path from file_, so the new path has to be in place before the read
        // and is put back if the read fails.
        file_ = file;
    }
    nlohmann::json document;
    Stamp stamp;
    std::string error;
    if (!ReadFile(document, stamp, error)) {
        {
            std::lock_guard lock(mutex_);
            file_ = previous;
            open_ = wasOpen;
        }
        Report({"ConfigStore :: Open :: " + error}, {});
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    // Nodes cached from an earlier file stay in use: those whose values differ in the new document
    // are rewritten, so holders of the old pointers see the new values.
    ApplyDocument(std::move(document), stamp);
    return true;
}

bool ConfigStore::CheckForUpdates() {
    std::filesystem::path file;
    Stamp known;
    {
        std::lock_guard lock(mutex_);
        if (!open_) return false;
        file = file_;
        known = stamp_;
    }
    std::error_code ec;
    Stamp now;
    now.time = std::filesystem::last_write_time(file, ec);
    if (!ec) now.size = std::filesystem::file_size(file, ec);
    // An error leaves stamp_ untouched, so the next poll simply tries again.
    if (ec || now == known) return false;  // a file being replaced may vanish for a moment
    return Reload();
}

bool ConfigStore::Reload() {
    {
        std::lock_guard lock(mutex_);
        if (!open_) return false;
    }
    nlohmann::json document;
    Stamp stamp;
    std::string error;
    if (!ReadFile(document, stamp, error)) {
        // Remember the broken file's stamp so that polling reports it once, not every time.
        {
            std::lock_guard lock(mutex_);
            stamp_ = stamp;
        }
        Report({"ConfigStore :: Reload :: " + error + "; every node keeps its values."}, {});
        return false;
    }
    return ApplyDocument(std::move(document), stamp);
}

bool ConfigStore::ApplyDocument(nlohmann::json document, Stamp stamp) {
    std::vector<std::shared_ptr<ConfigNode>> updated;
    std::vector<std::string> errors, warnings;
    {
        std::lock_guard lock(mutex_);
        document_ = std::move(document);
        stamp_ = stamp;
        const std::string file = file_.string();
        for (auto& [key, cached] : nodes_) {
            auto it = document_.find(key);
            if (it == document_.end()) {
                // Null marks a key already known to be missing: the first reload without it warns,
                // later ones stay quiet. When the key returns with a real value, the comparison
                // below finds a difference and the node is read again.
                if (!cached.value.is_null())
                    warnings.push_back(Line(
                        "Reload", file, {" no longer holds node '", key, "'; the node keeps its values."}));
                cached.value = nullptr;
                continue;
            }
            if (*it == cached.value) continue;
            cached.value = *it;  // a broken value is reported once, until it changes again
            std::string error;
            if (!cached.node->Read(*it, error)) {
                errors.push_back(
                    Line("Reload", file, {": ", Located(key, error), "; the node keeps its values."}));
                continue;
            }
            std::vector<std::string> problems;
            cached.node->Validate(problems);
            for (auto& p : problems) warnings.push_back(Line("Reload", file, {": ", key, ": ", p}));
            updated.push_back(cached.node);
        }
    }
    Report(errors, warnings);
    // Handlers run after the whole document has been applied and without the lock, so they can
    // call Get or File without deadlocking. The shared pointers in the list keep the nodes alive
    // meanwhile.
    for (const auto& node : updated) node->ExternallyUpdated().Invoke();
    // A pass that met only missing keys or unreadable values counts as no update.
    return !updated.empty();
}

std::shared_ptr<ConfigNode> ConfigStore::GetNode(const std::string& key,
                                                 const std::function<std::shared_ptr<ConfigNode>()>& make) {
    std::shared_ptr<ConfigNode> node;
    std::vector<std::string> errors, warnings;
    {
        std::lock_guard lock(mutex_);
        // The cache is asked first, so a node whose key has since left the document is still
        // handed out with its last good values.
        if (auto found = nodes_.find(key); found != nodes_.end()) return found->second.node;
        if (!open_) return nullptr;
        auto it = document_.find(key);
        if (it == document_.end()) return nullptr;
        node = make();
        // The key must be set before Validate, whose base version reports an empty one.
        node->key_ = key;
        std::string error;
        if (!node->Read(*it, error)) {
            errors.push_back(Line("Get", file_.string(), {": ", Located(key, error)}));
            // A failed node is not cached, so the next request tries again and can succeed once
            // the document has been corrected.
            node = nullptr;
        } else {
            std::vector<std::string> problems;
            node->Validate(problems);
            for (auto& p : problems) warnings.push_back(Line("Get", file_.string(), {": ", key, ": ", p}));
            // The JSON is stored beside the node as the baseline ApplyDocument compares against.
            nodes_[key] = Cached{node, *it};
        }
    }
    // Logging may create the logger, which may read this store; doing so with the mutex held would
    // deadlock.
    Report(errors, warnings);
    return node;
}

void ConfigStore::Report(const std::vector<std::string>& errors, const std::vector<std::string>& warnings,
                         const FilteredLogger::SourceLocation& where) {
    // While the logger is starting it may be the one reading this store: go around it.
    bool viaLogger = Log::IsCreated();
    // The flag covers the whole process: a report from another thread during logger start-up also
    // goes to the engine log, without its source location.
    for (const auto& e : errors) {
        if (viaLogger)
            Log::Error(e, where);
        else
            engine::Log::Error(e);
    }
    for (const auto& w : warnings) {
        if (viaLogger)
            Log::Warning(w, where);
        else
            engine::Log::Warning(w);
    }
}

}  // namespace Talvik::Config
