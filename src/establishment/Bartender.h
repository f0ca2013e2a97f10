#pragma once
// A worker that is bought once: its level-up applies all of its level records at once, adds no
// income and keeps its worker level and body. Needs at least two worker levels (the price is
// the second level's).
#include "establishment/Worker.h"

namespace game {

class Bartender : public Worker {
    MANSION_COMPONENT(Bartender, Worker)

public:
    void Fields(engine::FieldVisitor& v) override;
    void LevelUp() override;

    bool bought = false;  // run-time: set by the level-up, also while restoring
};

}  // namespace game
