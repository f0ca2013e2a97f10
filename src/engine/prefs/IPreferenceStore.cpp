#include "engine/prefs/IPreferenceStore.h"

#include <type_traits>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {

template <class T>
constexpr PreferenceType KindOf() {
    if constexpr (std::is_same_v<T, std::int32_t>) return PreferenceType::Int;
    if constexpr (std::is_same_v<T, float>) return PreferenceType::Float;
    return PreferenceType::String;
}

}  // namespace

template <class T>
T IPreferenceStore::Get(std::string_view key, T defaultValue) const {
    std::optional<PreferenceValue> value = Find(key);
    if (!value) return defaultValue;
    if (auto* stored = std::get_if<T>(&*value)) return std::move(*stored);
    // A hand-edited store or an older game may have put another type here. Reading it as the
    // default is the contract; saying so keeps a lost value from looking like a fresh start.
    constexpr PreferenceType wanted = KindOf<T>();
    if (wrongTypeReported_.emplace(std::string(key), wanted).second)
        Log::Warning("Preferences: \"" + std::string(key) + "\" is stored as " +
                     PreferenceTypeName(TypeOf(*value)) + " but read as " + PreferenceTypeName(wanted) +
                     "; the default is used and the stored value is kept until a new one is written");
    return defaultValue;
}

std::int32_t IPreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    return Get(key, defaultValue);
}

float IPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    return Get(key, defaultValue);
}

std::string IPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    return Get(key, std::string(defaultValue));
}

}  // namespace engine
