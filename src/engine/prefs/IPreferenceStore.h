#pragma once
// The engine's persistent key/value store of ints, floats and strings.
//
// Contract for every store:
// - A key holds one type. A getter of another type answers its default (a float key read with
//   GetInt gives the default) and logs one warning per key and type asked for, leaving the
//   stored value alone; a setter of another type replaces the key's value and type.
// - Reads see every write made so far, including those of the current frame.
// - EndFrame() is called by the engine once at the end of every frame and makes the frame's
//   writes persistent as one unit. Save() does that at once and durably (it survives power
//   loss, not just a killed process). Both answer false when the writes could not be stored;
//   the writes are then kept and retried at the next EndFrame/Save, never dropped.
// - Stores are used from the main thread only.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/prefs/PreferenceValue.h"

namespace engine {

struct PreferenceEntry {
    std::string key;
    PreferenceValue value;

    PreferenceType Type() const { return TypeOf(value); }
    std::string Text() const { return FormatPreferenceValue(value); }
    bool operator==(const PreferenceEntry&) const = default;
};

class IPreferenceStore {
public:
    virtual ~IPreferenceStore() = default;

    virtual std::optional<PreferenceValue> Find(std::string_view key) const = 0;
    virtual void Set(std::string_view key, PreferenceValue value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    virtual bool Save() = 0;
    virtual bool EndFrame() = 0;
    // Every key with its value, sorted by key (byte order).
    virtual std::vector<PreferenceEntry> Entries() const = 0;

    bool HasKey(std::string_view key) const { return Find(key).has_value(); }
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    void SetInt(std::string_view key, std::int32_t value) { Set(key, PreferenceValue{value}); }
    void SetFloat(std::string_view key, float value) { Set(key, PreferenceValue{value}); }
    void SetString(std::string_view key, std::string_view value) {
        Set(key, PreferenceValue{std::string(value)});
    }

private:
    template <class T>
    T Get(std::string_view key, T defaultValue) const;

    // The keys (with the type asked for) whose other-typed value was already reported.
    mutable std::set<std::pair<std::string, PreferenceType>> wrongTypeReported_;
};

}  // namespace engine
