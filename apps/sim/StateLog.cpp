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
#include "engine/prefs/IPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "establishment/TileController.h"
#include "establishment/Upgradable.h"
#include "player/PlayerController.h"

namespace sim {
namespace {

// As `prefs list` escapes its fields, so the hash can be checked against its output.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
}

// FNV-1a over the fields that make up a state.
struct Fingerprint {
    std::uint64_t value = 14695981039346656037ull;
    void Bytes(const void* data, std::size_t n) {
        for (const auto* p = static_cast<const unsigned char*>(data); n-- > 0; ++p) {
            value ^= *p;
            value *= 1099511628211ull;
        }
    }
    void Add(std::string_view text) {
        Bytes(text.data(), text.size());
        Bytes("", 1);
    }
    void Add(std::int64_t number) { Bytes(&number, sizeof number); }
};

}  // namespace

StateLog::~StateLog() {
    if (store_.real != nullptr && &engine::PlayerPrefs::Store() == &store_) engine::PlayerPrefs::SetStore(store_.real);
    if (fd_ >= 0) ::close(fd_);
}

void StateLog::WatchedStore::Set(std::string_view key, engine::PreferenceValue value) {
    written = true;
    real->Set(key, std::move(value));
}

void StateLog::WatchedStore::DeleteKey(std::string_view key) {
    written = true;
    real->DeleteKey(key);
}

void StateLog::WatchedStore::DeleteAll() {
    written = true;
    real->DeleteAll();
}

bool StateLog::Open(const std::string& path, engine::IPreferenceStore& store, std::string& error) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = "cannot write the state log " + path + ": " + std::strerror(errno);
        return false;
    }
    store_.real = &store;
    engine::PlayerPrefs::SetStore(&store_);
    return true;
}

std::string StateLog::PrefsText(const engine::IPreferenceStore& store) {
    std::string text;
    for (const engine::PreferenceEntry& e : store.Entries()) {
        AppendEscaped(text, e.key);
        text += '\t';
        text += engine::PreferenceTypeName(e.Type());
        text += '\t';
        AppendEscaped(text, e.Text());
        text += '\n';
    }
    return text;
}

std::string StateLog::Hash(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

nlohmann::json StateLog::GameState() {
    using nlohmann::json;
    json state = json::object();
    engine::Engine& e = engine::Engine::Get();
    if (game::PlayerController* player = game::PlayerController::Instance.get()) {
        state["money"] = player->Money();
        state["income"] = player->Revenue();
    }
    json levels = json::object();
    for (game::Upgradable* u : e.FindObjectsOfType<game::Upgradable>(true))
        if (!u->identifier.empty()) levels[u->identifier] = u->upgradeLevel;
    state["levels"] = std::move(levels);
    json tiles = json::array();
    for (game::TileController* t : e.FindObjectsOfType<game::TileController>()) tiles.push_back(t->gameObject().Path());
    state["tiles"] = std::move(tiles);
    json vips = json::object();
    for (game::AIController* c : e.FindObjectsOfType<game::AIController>(true))
        if (c->vipEarning > 0 && !c->AIActorId.empty()) vips[c->AIActorId] = !c->unAcquiredVipActor;
    state["vips"] = std::move(vips);
    return state;
}

void StateLog::BeforeCommit(std::uint64_t frame) {
    if (fd_ < 0) return;
    if (store_.written) {
        prefsHash_ = Hash(PrefsText(store_));
        store_.written = false;
    }
    // One pass over the objects into a fingerprint, without allocating; the JSON is only built
    // when the fingerprint changed.
    Fingerprint key;
    key.Add(prefsHash_);
    engine::Engine& e = engine::Engine::Get();
    if (game::PlayerController* player = game::PlayerController::Instance.get()) {
        key.Add(player->Money());
        key.Add(player->Revenue());
    }
    // The engine's own type test: a few pointer compares, where dynamic_cast compares names.
    const engine::ComponentType& upgradable = game::Upgradable::StaticType();
    const engine::ComponentType& customer = game::AIController::StaticType();
    const engine::ComponentType& tile = game::TileController::StaticType();
    for (const auto& o : e.Objects())
        for (const auto& c : o->components()) {
            const engine::ComponentType& type = c->Type();
            if (type.IsA(upgradable)) {
                const auto& u = static_cast<const game::Upgradable&>(*c);
                key.Add(u.identifier);
                key.Add(u.upgradeLevel);
            } else if (type.IsA(customer)) {
                const auto& a = static_cast<const game::AIController&>(*c);
                if (a.vipEarning > 0) {
                    key.Add(a.AIActorId);
                    key.Add(a.unAcquiredVipActor ? 0 : 1);
                }
            } else if (type.IsA(tile) && o->activeInHierarchy()) {
                key.Add(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(o.get())));
            }
        }
    if (written_ && key.value == lastKey_) return;
    lastKey_ = key.value;
    written_ = true;
    nlohmann::json line = {{"frame", frame}, {"time", engine::Time::time()}};
    line.update(GameState());
    line["prefs"] = prefsHash_;
    WriteLine(line.dump() + "\n");
    pending_ = true;
}

void StateLog::AfterCommit(std::uint64_t frame) {
    if (fd_ < 0 || !pending_) return;
    pending_ = false;
    WriteLine("{\"frame\":" + std::to_string(frame) + ",\"committed\":true}\n");
}

void StateLog::WriteLine(const std::string& line) {
    // One call per line; a short write only happens on a full disk, and then the reader sees a
    // cut line, as after a kill.
    ssize_t n = ::write(fd_, line.data(), line.size());
    (void)n;
}

}  // namespace sim
