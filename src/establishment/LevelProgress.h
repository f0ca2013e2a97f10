#pragma once
// Watches one level layout: once every tile is shown and every upgradable object on it is
// complete (furniture and cash machines at their last level, workers at their top level,
// bartenders bought, every unlock zone used), it shows the "Next level" control, whose click
// runs GameManager.OnGameFinished(). Purchase zones do not count: they are extras that may be
// left for a later visit of the layout, which finds them as they were left.
//
// The check runs a few times a second, not every frame, over the tiles and objects found once
// on the first frame (a layout gains no objects; zones removed on wake read as gone).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class Upgradable;

class LevelProgress : public engine::Component {
    MANSION_COMPONENT(LevelProgress, engine::Component)

public:
    static constexpr float kCheckInterval = 0.25f;  // [seconds]

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // Tiles and objects of this layout still to buy; 0 when the level is complete.
    std::int32_t CountIncomplete() const;

    // Set in the scene: the control (with a Button somewhere in it), hidden until complete,
    // and the layout's name for reports ("The Parlour").
    engine::Ref<engine::GameObject> nextLevelButton;
    std::string levelName;
    // Run-time.
    bool levelComplete = false;
    float checkTimer = 0;  // [seconds]

private:
    void FindParts() const;
    mutable std::vector<engine::Ref<engine::GameObject>> tiles_;
    mutable std::vector<engine::Ref<Upgradable>> objects_;
    mutable bool found_ = false;
};

}  // namespace game
