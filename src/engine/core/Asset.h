#pragma once
// Assets: named documents (worker levels, tile data, animator controllers, sprites...) loaded
// from content by name. Each asset class describes its fields once, like components do.
#include <memory>
#include <string>

#include "engine/core/Fields.h"

namespace engine {

struct AssetType {
    std::string name;
    std::shared_ptr<Asset> (*create)();
};

class Asset {
public:
    virtual ~Asset() = default;
    virtual const AssetType& Type() const = 0;
    virtual void Fields(FieldVisitor& v) = 0;
    // Called once after the fields are loaded; false with `error` set rejects the file.
    virtual bool Validate(std::string& /*error*/) { return true; }

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

private:
    std::string name_;
};

}  // namespace engine

// Inside an asset class: MANSION_ASSET(WorkerLevelAsset)
#define MANSION_ASSET(Class)                                                                           \
public:                                                                                                \
    static const ::engine::AssetType& StaticAssetType() {                                              \
        static const ::engine::AssetType type{#Class, []() -> std::shared_ptr<::engine::Asset> {       \
                                                  return std::make_shared<Class>();                    \
                                              }};                                                      \
        return type;                                                                                   \
    }                                                                                                  \
    const ::engine::AssetType& Type() const override { return StaticAssetType(); }                     \
                                                                                                       \
private:
