/*
 * Writes a JSON line when cash, levels, tiles, VIPs or preferences differ from what was last
 * logged, and a short second line after the commit step. A wrapper store sits between PlayerPrefs
 * and the real store, mirrors its contents and logs the state ahead of a save. Within a frame the
 * order is FrameStart, BeforeCommit, the commit, AfterCommit. Fingerprints kept from the last line
 * decide whether anything changed, and the costlier JSON state is built only when one of its
 * groups did.
 */
#include "StateLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "customers/AIController.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsCommand.h"
#include "establishment/TileController.h"
#include "establishment/Upgradable.h"
#include "establishment/Worker.h"
#include "player/PlayerController.h"

namespace sim {
namespace {

// FNV-1a over the fields that make up a state.
struct Fingerprint {
    // The 64-bit FNV offset basis; the multiplier below is the matching prime. The xor has to come
    // before the multiplication, or the hashes would be those of FNV-1.
    std::uint64_t value = 14695981039346656037ull;
    void Bytes(const void* data, std::size_t n) {
        for (const auto* p = static_cast<const unsigned char*>(data); n-- > 0; ++p) {
            value ^= *p;
            value *= 1099511628211ull;
        }
    }
    void Add(std::string_view text) {
        Bytes(text.data(), text.size());
        // The closing zero byte keeps neighbouring texts apart: without it "ab" then "c" would
        // hash like "a" then "bc".
        Bytes("", 1);
    }
    void Add(std::int64_t number) { Bytes(&number, sizeof number); }
};

// A performer's level is its own count; other objects count upgrade levels.
std::int32_t LevelOf(const game::Upgradable& u) {
    if (u.Type().IsA(game::Worker::StaticType())) return static_cast<const game::Worker&>(u).workerLevel;
    return u.upgradeLevel;
}

// A VIP loses its header when bought (now or in an earlier scene); one not yet offered keeps it.
bool IsBought(const game::AIController& c) {
    return !c.VipHeaderImage;
}

}  // namespace

// The wrapper is a member, so PlayerPrefs must not keep pointing at it. The real store goes back
// only if this wrapper is still the one installed; a store set since then is left alone.
StateLog::~StateLog() {
    if (store_.real != nullptr && &engine::PlayerPrefs::Store() == &store_)
        engine::PlayerPrefs::SetStore(store_.real);
    if (fd_ >= 0) ::close(fd_);
}

void StateLog::WatchedStore::Set(std::string_view key, engine::PreferenceValue value) {
    written = true;
    // The mirror takes its copy before the value is moved on to the real store; the other way
    // round it would keep a moved-from value.
    contents.insert_or_assign(std::string(key), value);
    real->Set(key, std::move(value));
}

void StateLog::WatchedStore::DeleteKey(std::string_view key) {
    written = true;
    if (auto it = contents.find(key); it != contents.end()) contents.erase(it);
    real->DeleteKey(key);
}

// The state is logged before the real save, so a process killed in between leaves that line
// without a committed one after it.
bool StateLog::WatchedStore::Save() {
    log->LogState(true);
    bool saved = real->Save();
    log->AfterCommit();
    return saved;
}

void StateLog::WatchedStore::DeleteAll() {
    written = true;
    contents.clear();
    real->DeleteAll();
}

// Appending keeps the lines of earlier runs, and O_CLOEXEC keeps the descriptor out of programs
// the process starts. On failure the store is not wrapped.
bool StateLog::Open(const std::string& path, engine::IPreferenceStore& store, std::string& error) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = "cannot write the state log " + path + ": " + std::strerror(errno);
        return false;
    }
    Attach(store);
    return true;
}

// Also called for each new sitting's store. The mirror starts from what is already saved, so the
// hash covers old keys as well as new ones. The last logged state is kept, so a new sitting logs
// only differences from it.
void StateLog::Attach(engine::IPreferenceStore& store) {
    store_.log = this;
    store_.real = &store;
    store_.contents.clear();
    for (engine::PreferenceEntry& e : store.Entries())
        store_.contents.emplace(std::move(e.key), std::move(e.value));
    engine::PlayerPrefs::SetStore(&store_);
}

std::string StateLog::PrefsText(const Contents& contents) {
    std::string text;
    for (const auto& [key, value] : contents) engine::AppendPreferenceListLine(text, key, value);
    return text;
}

std::string StateLog::Hash(std::string_view text) {
    Fingerprint f;
    f.Bytes(text.data(), text.size());
    char hex[17];
    // Zero padding makes it 16 digits for any value; the buffer's 17th character is the
    // terminator.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(f.value));
    return hex;
}

// Has to match Fingerprints(): a field added here alone would change without causing a line.
nlohmann::json StateLog::GameState() {
    using nlohmann::json;
    json state = json::object();
    engine::Engine& e = engine::Engine::Get();
    if (game::PlayerController* player = game::PlayerController::Instance.get()) {
        state["money"] = player->Money();
        state["income"] = player->Revenue();
    }
    json levels = json::object();
    // Inactive objects are asked for too, as Fingerprints() also visits them. Two objects with the
    // same identifier share one entry, and the later one wins.
    for (game::Upgradable* u : e.FindObjectsOfType<game::Upgradable>(true))
        if (!u->identifier.empty()) levels[u->identifier] = LevelOf(*u);
    state["levels"] = std::move(levels);
    json tiles = json::array();
    // Active tiles only, the same choice Fingerprints() makes with activeInHierarchy.
    for (game::TileController* t : e.FindObjectsOfType<game::TileController>())
        tiles.push_back(t->gameObject().Path());
    state["tiles"] = std::move(tiles);
    json vips = json::object();
    for (game::AIController* c : e.FindObjectsOfType<game::AIController>(true))
        if (c->vipEarning > 0 && !c->AIActorId.empty()) vips[c->AIActorId] = IsBought(*c);
    state["vips"] = std::move(vips);
    return state;
}

StateLog::Kind StateLog::KindOf(const engine::ComponentType& type) const {
    // The entry goes in as Other and is corrected only when new, so the IsA tests run once for a
    // type. The key is the type's address, so type objects must outlive this log.
    auto [it, added] = kinds_.try_emplace(&type, Kind::Other);
    if (added) {
        if (type.IsA(game::Upgradable::StaticType()))
            it->second = Kind::Upgradable;
        else if (type.IsA(game::AIController::StaticType()))
            it->second = Kind::Customer;
        else if (type.IsA(game::TileController::StaticType()))
            it->second = Kind::Tile;
    }
    return it->second;
}

// The groups of GameState() in one pass over the objects, without allocating; each class is
// sorted into its kind once.
StateLog::Groups StateLog::Fingerprints() const {
    // The hashes depend on the order of the objects, so a mere reordering can also cause a line.
    Fingerprint cash, levels, tiles, vips;
    if (game::PlayerController* player = game::PlayerController::Instance.get()) {
        cash.Add(player->Money());
        cash.Add(player->Revenue());
    }
    for (const auto& o : engine::Engine::Get().Objects())
        for (const auto& c : o->components()) {
            switch (KindOf(c->Type())) {
                case Kind::Upgradable: {
                    const auto& u = static_cast<const game::Upgradable&>(*c);
                    levels.Add(u.identifier);
                    levels.Add(LevelOf(u));
                    break;
                }
                case Kind::Customer: {
                    const auto& a = static_cast<const game::AIController&>(*c);
                    if (a.vipEarning > 0) {
                        vips.Add(a.AIActorId);
                        vips.Add(IsBought(a) ? 1 : 0);
                    }
                    break;
                }
                // A tile counts by its address, which is cheaper than its path but means something
                // only within this process.
                case Kind::Tile:
                    if (o->activeInHierarchy())
                        tiles.Add(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(o.get())));
                    break;
                case Kind::Other:
                    break;
            }
        }
    return {cash.value, levels.value, tiles.value, vips.value};
}

void StateLog::FrameStart(std::uint64_t frame) {
    frame_ = frame;
    // LogState compares this with the player at the end of the frame to notice a scene change.
    playerAtStart_ = game::PlayerController::Instance.get();
}

void StateLog::BeforeCommit() {
    LogState(false);
}

void StateLog::LogState(bool save) {
    if (fd_ < 0) return;
    // The scene was loaded at the end of this frame: a new avatar that has not started yet.
    const bool loading = game::PlayerController::Instance.get() != playerAtStart_.get();
    // The preferences are hashed again only after a write; otherwise the previous hash still
    // holds.
    if (store_.written) {
        prefsHash_ = Hash(PrefsText(store_.contents));
        store_.written = false;
    }
    const Groups now = Fingerprints();
    // The first line carries every group as a baseline, and later ones only what changed. Buying
    // an upgrade that alters cash and a level writes money, income and levels, but no tiles or
    // vips.
    const bool first = !wroteAny_;
    const bool cash = first || now.cash != last_.cash, levels = first || now.levels != last_.levels,
               tiles = first || now.tiles != last_.tiles, vips = first || now.vips != last_.vips;
    if (!cash && !levels && !tiles && !vips && prefsHash_ == lastPrefs_) return;
    nlohmann::json line = {{"frame", frame_}, {"time", engine::Time::time()}, {"prefs", prefsHash_}};
    if (loading) line["loading"] = true;
    if (save) line["save"] = true;
    if (cash || levels || tiles || vips) {
        nlohmann::json state = GameState();
        // Without a player the state has neither key, and reading them through the non-const json
        // gives null.
        if (cash) {
            line["money"] = state["money"];
            line["income"] = state["income"];
        }
        if (levels) line["levels"] = state["levels"];
        if (tiles) line["tiles"] = state["tiles"];
        if (vips) line["vips"] = state["vips"];
    }
    last_ = now;
    lastPrefs_ = prefsHash_;
    wroteAny_ = true;
    WriteLine(line.dump() + "\n");
    pending_ = true;
}

// Reached both from the wrapper's Save and after the frame's tick. Clearing the flag gives a state
// line at most one committed line, and a frame without changes gets none.
void StateLog::AfterCommit() {
    if (fd_ < 0 || !pending_) return;
    pending_ = false;
    WriteLine("{\"frame\":" + std::to_string(frame_) + ",\"committed\":true}\n");
}

// Written unbuffered, so a line already handed to the system survives if the process is killed.
void StateLog::WriteLine(const std::string& line) {
    // One call per line; a short write only happens on a full disk, and then the reader sees a
    // cut line, as after a kill.
    ssize_t n = ::write(fd_, line.data(), line.size());
    (void)n;
}

}  // namespace sim
