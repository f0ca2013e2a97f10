#pragma once
// What the level's manager asks of the game screen; the screen binds it to Port<GameScreen>
// when it wakes.
namespace game {

class GameScreen {
public:
    virtual void ShowWelcomeBackPopup() = 0;

protected:
    ~GameScreen() = default;
};

}  // namespace game
