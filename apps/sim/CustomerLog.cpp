/*
 * Writes a JSON line at most once per second of game time, describing the avatar, the gates and
 * the customers as they stand after a frame. Open must succeed before the first AfterFrame, as
 * every line goes to the stream it opens. The two share no other state than that stream; the time
 * gate in AfterFrame decides when the scene is searched, so most frames of a fast run cost one
 * comparison.
 */
#include "CustomerLog.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "customers/AIController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "establishment/GateController.h"
#include "game/DataManager.h"
#include "player/PlayerController.h"

namespace sim {
namespace {

// Centimetres are plenty for telling where someone stands, and keep an hour's log small.
double Rounded(float v) {
    // Works in double because the JSON library stores doubles: a float 1.23 would be written as
    // 1.2300000190734863. For example 1.23456 becomes 123.456, then 123, then 1.23.
    return std::round(static_cast<double>(v) * 100) / 100;
}

}  // namespace

// Empties an existing file. `error` is written on failure alone, so the caller must go by the
// return value.
bool CustomerLog::Open(const std::string& path, std::string& error) {
    out_.open(path, std::ios::trunc);
    if (!out_) {
        error = "cannot write the customer log " + path;
        return false;
    }
    return true;
}

void CustomerLog::AfterFrame() {
    const double now = engine::Time::time();
    if (now < nextLine_) return;
    // Aims at the next whole second rather than one second after this frame, so lines don't drift:
    // a line at 12.016 sets 13. A jump from 12.9 to 15.2 gives one line, and the next is due at
    // 16.
    nextLine_ = std::floor(now) + 1;

    using nlohmann::json;
    json line{{"t", now}};
    if (const game::DataManager* data = game::DataManager::Instance.get()) line["level"] = data->Level();
    if (const game::PlayerController* player = game::PlayerController::Instance.get()) {
        engine::Vec3 p = player->transform().position();
        line["avatar"] = {Rounded(p.x), Rounded(p.z)};
    }
    engine::Engine& e = engine::Engine::Get();
    json doors = json::array();
    for (const game::GateController* gate : e.FindObjectsOfType<game::GateController>()) {
        engine::Vec3 p = gate->transform().position();
        const engine::Animator* anim = gate->anim.get();
        // A braced list of name and value pairs becomes a JSON object, while the avatar's two
        // plain numbers above become an array.
        doors.push_back({{"path", gate->gameObject().Path()},
                         {"x", Rounded(p.x)},
                         {"z", Rounded(p.z)},
                         {"open", anim != nullptr && anim->GetBool("Open")},
                         {"inside", gate->actorCount}});
    }
    line["doors"] = std::move(doors);
    json customers = json::array();
    for (const game::AIController* c : e.FindObjectsOfType<game::AIController>()) {
        engine::Vec3 p = c->transform().position();
        const engine::NavMeshAgent* agent = c->agent.get();
        customers.push_back({{"id", c->AIActorId},
                             {"x", Rounded(p.x)},
                             {"z", Rounded(p.z)},
                             {"onArea", agent != nullptr && agent->isOnNavMesh()},
                             {"state", c->StateName()},
                             {"vip", static_cast<bool>(c->VipHeaderImage)}});
    }
    line["customers"] = std::move(customers);
    out_ << line.dump() << '\n';
}

}  // namespace sim
