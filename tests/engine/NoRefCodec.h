#pragma once
// A reference codec for tests that read or write fields holding no references: every reference
// is written as null and every null reads back as nothing.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/FieldJson.h"

namespace enginetest {

class NoRefCodec final : public engine::RefCodec {
public:
    nlohmann::json EncodeRef(const engine::Object*) override { return nullptr; }
    bool DecodeRef(const engine::JsonValue&, const engine::ComponentType*, engine::Object*& out,
                   std::string&) override {
        out = nullptr;
        return true;
    }
};

}  // namespace enginetest
