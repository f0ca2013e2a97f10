#include "engine/prefs/IPreferenceStore.h"

namespace engine {

std::int32_t IPreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    std::optional<PreferenceValue> value = Find(key);
    const auto* i = value ? std::get_if<std::int32_t>(&*value) : nullptr;
    return i ? *i : defaultValue;
}

float IPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    std::optional<PreferenceValue> value = Find(key);
    const auto* f = value ? std::get_if<float>(&*value) : nullptr;
    return f ? *f : defaultValue;
}

std::string IPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::optional<PreferenceValue> value = Find(key);
    auto* s = value ? std::get_if<std::string>(&*value) : nullptr;
    return s ? std::move(*s) : std::string(defaultValue);
}

}  // namespace engine
