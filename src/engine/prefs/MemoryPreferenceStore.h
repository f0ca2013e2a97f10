#pragma once
// A store that lives only as long as the process: for unit tests and as the fallback when no
// persistent store is set. EndFrame and Save have nothing to write and always succeed.
#include <functional>
#include <map>

#include "engine/prefs/IPreferenceStore.h"

namespace engine {

class MemoryPreferenceStore final : public IPreferenceStore {
public:
    std::optional<PreferenceValue> Find(std::string_view key) const override;
    void Set(std::string_view key, PreferenceValue value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    bool Save() override { return true; }
    bool EndFrame() override { return true; }
    std::vector<PreferenceEntry> Entries() const override;

private:
    std::map<std::string, PreferenceValue, std::less<>> values_;
};

}  // namespace engine
