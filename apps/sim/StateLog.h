#pragma once
// --state-log FILE: what each frame commits, for checking a run that was killed.
//
// At the end of every frame whose state differs from the last one written, two lines of JSON:
//
//   {"frame":N,"time":T,"prefs":"<hash>","money":M,"income":I,"levels":{...},"tiles":[...],"vips":{...}}
//   {"frame":N,"committed":true}
//
// The first is written just before the preference store commits the frame, the second just
// after. "prefs" is the 64-bit FNV-1a hash (16 hex digits) of the store's contents exactly as
// `mansion-sim prefs list` prints them; "levels" maps every upgradeable object's identifier to
// its level; "tiles" lists the tiles in play; "vips" maps each VIP customer's id to whether it
// is bought. So a store reopened after a kill must hold the state of the last line, or of the
// line before it when the last has no "committed" line after it.
//
// Each line is one write(2) to a file opened for appending: a killed process leaves whole
// lines (at most the last one cut short, which readers skip).
//
// The log sees the store's writes through a thin wrapper put in front of it, so the store is
// only read back (to hash it) in frames that wrote to it; a frame costs one pass over the
// objects otherwise.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/prefs/IPreferenceStore.h"

namespace sim {

class StateLog {
public:
    StateLog() = default;
    ~StateLog();
    StateLog(const StateLog&) = delete;
    StateLog& operator=(const StateLog&) = delete;

    // Opens the file and puts the log in front of `store` as the game's store.
    bool Open(const std::string& path, engine::IPreferenceStore& store, std::string& error);
    // Called at the end of a frame, before the store commits it.
    void BeforeCommit(std::uint64_t frame);
    // Called once the frame's commit has run.
    void AfterCommit(std::uint64_t frame);

    // The store's contents as `prefs list` prints them, and their hash.
    static std::string PrefsText(const engine::IPreferenceStore& store);
    static std::string Hash(std::string_view text);
    // The game's state at this moment (no frame or time).
    static nlohmann::json GameState();

private:
    // Forwards everything to the real store and notes that something was written.
    class WatchedStore final : public engine::IPreferenceStore {
    public:
        engine::IPreferenceStore* real = nullptr;
        bool written = true;
        std::optional<engine::PreferenceValue> Find(std::string_view key) const override { return real->Find(key); }
        void Set(std::string_view key, engine::PreferenceValue value) override;
        void DeleteKey(std::string_view key) override;
        void DeleteAll() override;
        bool Save() override { return real->Save(); }
        bool EndFrame() override { return real->EndFrame(); }
        std::vector<engine::PreferenceEntry> Entries() const override { return real->Entries(); }
    };

    void WriteLine(const std::string& line);

    int fd_ = -1;
    WatchedStore store_;
    std::string prefsHash_;
    std::uint64_t lastKey_ = 0;  // fingerprint of the last state written, to skip unchanged frames
    bool written_ = false;
    bool pending_ = false;
};

}  // namespace sim
