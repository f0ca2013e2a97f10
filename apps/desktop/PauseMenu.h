#pragma once
// The pause menu (Esc or the gamepad's Start): resume, settings, key help and quit, drawn over
// the game with Dear ImGui. While it is open the host stops the game's clocks and keeps the
// player's input away from the game. The key-help overlay lists every key and gamepad button
// the game answers to; it opens from the menu or with H.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct ImFont;

namespace desktop {

struct KeyHelpLine {
    const char* keys;  // UTF-8
    const char* action;
};

// Every key and button of the desktop game, in the order the overlay lists them.
std::span<const KeyHelpLine> KeyHelpLines();

class PauseMenu {
public:
    enum class Choice : std::uint8_t { None, Resume, Settings, Quit };

    bool isOpen() const { return open_; }
    bool showsKeyHelp() const { return keyHelp_; }
    // Esc: opens the menu, closes the key help back to the menu, or resumes.
    void Back();
    void Open() { open_ = true; }
    void Close() {
        open_ = false;
        keyHelp_ = false;
    }
    // The key-help overlay, with or without the menu under it.
    void ToggleKeyHelp() { keyHelp_ = !keyHelp_; }

    // Draws into this ImGui frame; the player's choice, if any button was pressed.
    Choice Draw(ImFont* font, float widthPoints, float heightPoints);

    // The buttons of the last drawn frame, in window points (top-left origin).
    struct ButtonRect {
        std::string label;
        float minX, minY, maxX, maxY;
    };
    const std::vector<ButtonRect>& buttons() const { return buttons_; }

private:
    bool Button(const char* label, float width, float height);

    std::vector<ButtonRect> buttons_;
    bool open_ = false;
    bool keyHelp_ = false;
};

}  // namespace desktop
