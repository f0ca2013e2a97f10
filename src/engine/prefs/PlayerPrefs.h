#pragma once
// Static access to the current preference store, for game code.
//
// The engine sets the store at start-up. Until then (and in tests that set none) a
// process-wide MemoryPreferenceStore answers, so game code never meets a missing store.
// The store is not owned and must outlive its use here; main thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/IPreferenceStore.h"

namespace engine {

class PlayerPrefs {
public:
    // nullptr goes back to the process-wide memory store.
    static void SetStore(IPreferenceStore* store);
    static IPreferenceStore& Store();

    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return Store().GetString(key, defaultValue);
    }
    static void SetInt(std::string_view key, std::int32_t value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }
    static bool EndFrame() { return Store().EndFrame(); }
};

}  // namespace engine
