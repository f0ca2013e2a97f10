/*
 * Keeps preferences in an ordered map that can be searched by string_view, so a lookup builds no
 * key string.
 */
#include "engine/prefs/MemoryPreferenceStore.h"

namespace engine {

std::optional<PreferenceValue> MemoryPreferenceStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemoryPreferenceStore::Set(std::string_view key, PreferenceValue value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Replaces the type along with the value.
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Deleting a missing key does nothing.
    if (it != values_.end()) values_.erase(it);
}

void MemoryPreferenceStore::DeleteAll() {
    values_.clear();
}

std::vector<PreferenceEntry> MemoryPreferenceStore::Entries() const {
    std::vector<PreferenceEntry> entries;
    entries.reserve(values_.size());
    // The map iterates in key order, which gives the byte order Entries promises.
    for (const auto& [key, value] : values_) entries.push_back({key, value});
    return entries;
}

}  // namespace engine
