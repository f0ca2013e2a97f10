#pragma once

namespace game {
// Registers the customers' component classes (the walking character's base, spawner, walk
// points, customers and their presentation helpers) and their two animator state behaviours.
void RegisterCustomerTypes();
}  // namespace game
