#pragma once
// Assets by name: content/assets/<name>.json holds {"type": "<AssetClass>", "fields": {...}}.
// Loaded once and shared; a bad file is reported with its path and the offending key, and the
// load answers nullptr.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Asset.h"

namespace engine {

class AssetDatabase {
public:
    static std::shared_ptr<Asset> Load(std::string_view name, const AssetType& type, std::string& error);
    template <class T>
    static std::shared_ptr<T> Load(std::string_view name) {
        std::string error;
        auto a = Load(name, T::StaticAssetType(), error);
        if (!a) LogLoadError(error);
        return std::static_pointer_cast<T>(a);
    }
    // Registers an asset built in code under a name (tests, generated content).
    static void Add(std::string name, std::shared_ptr<Asset> asset);
    static void Clear();

private:
    static void LogLoadError(const std::string& error);
};

}  // namespace engine
