#pragma once
// One node of the framework configuration store: a record read from the value stored under
// its key. The store keeps one instance per key and, when the file changes on disk, rewrites
// that instance in place and raises ExternallyUpdated.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace Talvik::Config {

class ConfigNode {
public:
    ConfigNode() = default;
    ConfigNode(const ConfigNode&) = delete;
    ConfigNode& operator=(const ConfigNode&) = delete;
    virtual ~ConfigNode() = default;

    // Replaces every value of the node with those in `value` (missing keys take their
    // defaults). All or nothing: on failure the node is unchanged and `error` names the
    // offending key and what was expected: "customCategories[1].minimumPriority: expected ...",
    // or ": expected ..." for the node's value itself.
    virtual bool Read(const nlohmann::json& value, std::string& error) = 0;
    // Runs after every successful read. Brings older forms of values up to date and reports
    // what is wrong but usable in `problems`. A node type extends this and calls the base.
    virtual void Validate(std::vector<std::string>& problems);

    const std::string& Key() const { return key_; }
    // Raised on the thread that noticed the change, after the node was rewritten.
    engine::Event<>& ExternallyUpdated() { return externallyUpdated_; }

private:
    friend class ConfigStore;
    std::string key_;
    engine::Event<> externallyUpdated_;
};

}  // namespace Talvik::Config

namespace Talvik {
using Config::ConfigNode;
}  // namespace Talvik
