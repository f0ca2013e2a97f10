#pragma once
// The customer spawner as the folders beside it see it: an upgrade that brings a guest (also
// while the scene restores) asks it for the next one. The spawner implements it and binds it to
// Port<CustomerSpawner> when it wakes.
namespace game {

class CustomerSpawner {
public:
    // The next-numbered customer, where it was last saved or at the spawner.
    virtual void SpawnCustomer() = 0;

protected:
    ~CustomerSpawner() = default;
};

}  // namespace game
