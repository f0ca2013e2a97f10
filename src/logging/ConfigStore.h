#pragma once
// The framework configuration store: nodes read by key from one JSON file whose top level is
// an object of node values ("logger": {...}). Nodes are read when first asked for and shared
// from then on. The host calls CheckForUpdates from its loop; when the file changed on disk,
// the nodes whose values changed are rewritten in place and announce it.
//
// Its messages go through the framework logger under the "Talvik.Config" categories (the
// operation that noticed the problem names the rest). The store may be reached while the logger
// is starting (the logger reads its node from here): then, and only then, it writes to the
// engine log directly. It never logs or raises events while holding its lock.
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "logging/ConfigNode.h"
#include "logging/SourceLocation.h"

namespace Talvik::Config {

class ConfigStore {
public:
    // The framework's own store. The host opens it before the framework's first log call, so
    // the logger finds its configuration at start-up.
    static ConfigStore& Main();

    ConfigStore() = default;
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    // Reads the file. False, with an error line naming the file, when it cannot be read or
    // its top level is not an object; the store then keeps what it had.
    bool Open(const std::filesystem::path& file);
    bool IsOpen() const;
    std::filesystem::path File() const;

    // The node under `key`, or nullptr when there is none or its value is not a valid node
    // (reported, with the key). Asking again returns the same node.
    template <class Node>
    std::shared_ptr<Node> Get(const std::string& key) {
        return std::dynamic_pointer_cast<Node>(GetNode(key, [] { return std::make_shared<Node>(); }));
    }

    // Rereads the file when its modification time or size changed since the last read.
    // True when some node was updated.
    bool CheckForUpdates();
    // Rereads the file now. True when some node was updated.
    bool Reload();

private:
    struct Stamp {
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Cached {
        std::shared_ptr<ConfigNode> node;
        nlohmann::json value;  // what the node was last read from
    };

    std::shared_ptr<ConfigNode> GetNode(const std::string& key,
                                        const std::function<std::shared_ptr<ConfigNode>()>& make);
    // Reads and parses the file; false with `error` set when it cannot.
    bool ReadFile(nlohmann::json& document, Stamp& stamp, std::string& error) const;
    bool ApplyDocument(nlohmann::json document, Stamp stamp);
    // `where` is the store's operation that found the problems: the messages' category.
    static void Report(
        const std::vector<std::string>& errors, const std::vector<std::string>& warnings,
        const FilteredLogger::SourceLocation& where = FilteredLogger::SourceLocation::current());

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    bool open_ = false;
    nlohmann::json document_ = nlohmann::json::object();
    Stamp stamp_;
    std::unordered_map<std::string, Cached> nodes_;
};

}  // namespace Talvik::Config

namespace Talvik {
using Config::ConfigStore;
}  // namespace Talvik
