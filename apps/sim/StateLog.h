#pragma once
// --state-log FILE: what each commit of the preference store holds, for checking a run that
// was killed.
//
// At the end of every frame whose state differs from the last one written, two lines of JSON:
//
//   {"frame":N,"time":T,"prefs":"<hash>","money":M,"income":I,"levels":{...},"tiles":[...],"vips":{...}}
//   {"frame":N,"committed":true}
//
// The first is written just before the store commits the frame, the second just after. A Save()
// in the middle of a frame (the impression tracker makes a new record durable at once) is a
// commit too and gets its own pair, marked "save": true, with the state of that moment. So a
// store reopened after a kill must hold the state of the last line, or of the line before it
// when the last has no "committed" line after it.
//
// "prefs" is the 64-bit FNV-1a hash (16 hex digits) of the store's contents, as the game's writes
// left them, exactly as `mansion-sim prefs list` prints them. "levels" maps every upgradeable
// object's identifier to its level (a performer's own level for performers), "tiles" lists the
// tiles in play, "vips" maps each VIP customer's id to whether it is bought. A field (money and
// income go together) is left out when it equals the previous line's, and readers carry it
// forward: most changes are customers saving their places and the income being paid. The first
// line has them all. A frame that loaded a scene (a level finished or failed) is marked
// "loading": true: its objects have not started, so its game fields say nothing about the store
// (the mark is not carried forward).
//
// Each line is one write(2) to a file opened for appending: a killed process leaves whole lines
// (at most the last one cut short, which readers skip).
//
// The log sees the game's writes through a thin wrapper put in front of the store and keeps its
// own copy of the contents from them: a frame costs one pass over the objects and, when it wrote
// something, a hash of that copy; the store itself is read once, at the start.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/prefs/IPreferenceStore.h"

namespace engine {
class ComponentType;
}

namespace sim {

class StateLog {
public:
    StateLog() = default;
    ~StateLog();
    StateLog(const StateLog&) = delete;
    StateLog& operator=(const StateLog&) = delete;

    // Opens the file and puts the log in front of `store` as the game's store.
    bool Open(const std::string& path, engine::IPreferenceStore& store, std::string& error);
    // Puts the log in front of the store of a new start (a relaunch between two sittings).
    void Attach(engine::IPreferenceStore& store);
    // Called when frame number `frame` starts.
    void FrameStart(std::uint64_t frame);
    // Called at the end of the frame, before the store commits it.
    void BeforeCommit();
    // Called once the frame's commit has run.
    void AfterCommit();

    // Contents as `prefs list` prints them, and the hash of such a text.
    using Contents = std::map<std::string, engine::PreferenceValue, std::less<>>;
    static std::string PrefsText(const Contents& contents);
    static std::string Hash(std::string_view text);
    // The game's state at this moment (no frame, time or store).
    static nlohmann::json GameState();

private:
    // Forwards everything to the real store and mirrors the writes.
    class WatchedStore final : public engine::IPreferenceStore {
    public:
        StateLog* log = nullptr;
        engine::IPreferenceStore* real = nullptr;
        Contents contents;
        bool written = true;
        std::optional<engine::PreferenceValue> Find(std::string_view key) const override {
            return real->Find(key);
        }
        void Set(std::string_view key, engine::PreferenceValue value) override;
        void DeleteKey(std::string_view key) override;
        void DeleteAll() override;
        bool Save() override;
        bool EndFrame() override { return real->EndFrame(); }
        std::vector<engine::PreferenceEntry> Entries() const override { return real->Entries(); }
    };

    struct Groups {
        std::uint64_t cash = 0, levels = 0, tiles = 0, vips = 0;
    };
    Groups Fingerprints() const;
    enum class Kind : std::uint8_t { Other, Upgradable, Customer, Tile };
    Kind KindOf(const engine::ComponentType& type) const;
    // Writes the state line when something changed since the last one.
    void LogState(bool save);
    void WriteLine(const std::string& line);

    int fd_ = -1;
    WatchedStore store_;
    std::string prefsHash_;
    // What the last line written holds, to skip frames that changed nothing.
    std::string lastPrefs_;
    Groups last_;
    // The avatar when the frame started. A handle, not an address: the next scene's avatar may
    // be made where the old one was freed, and would then pass for it.
    engine::Ref<engine::Component> playerAtStart_;
    mutable std::unordered_map<const engine::ComponentType*, Kind> kinds_;
    bool wroteAny_ = false;
    bool pending_ = false;
    std::uint64_t frame_ = 0;
};

}  // namespace sim
