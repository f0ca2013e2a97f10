#pragma once
// The host's own dialogs, drawn over the game with Dear ImGui in the game's colours.
//
// The pause menu (Esc or the gamepad's Start): resume, settings, key help and quit. While it is
// open the host stops the game's clocks and keeps the player's input away from the game. The
// key-help overlay lists every key and gamepad button the game answers to; it opens from the
// menu or with H.
//
// The privacy dialog: the consent question of the publisher layer, asked on the first run and
// again from the settings panel's "Privacy Choices".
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

// A button of the last drawn frame, in window points (top-left origin).
struct MenuButton {
    std::string label;
    float minX, minY, maxX, maxY;
};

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

    const std::vector<MenuButton>& buttons() const { return buttons_; }

private:
    std::vector<MenuButton> buttons_;
    bool open_ = false;
    bool keyHelp_ = false;
};

class ConsentDialog {
public:
    enum class Answer : std::uint8_t { None, Accept, Decline };

    bool isOpen() const { return open_; }
    void Open() { open_ = true; }
    // Draws into this ImGui frame; the player's answer once a button was pressed (the dialog
    // then closes).
    Answer Draw(ImFont* font, float widthPoints, float heightPoints);
    const std::vector<MenuButton>& buttons() const { return buttons_; }

    static constexpr const char* kText =
        "Mansion and its partners use data from this device to see how the game is played, "
        "to fix crashes and to show ads that suit you. Do you agree? You can change your answer "
        "at any time under Settings, Privacy Choices.";

private:
    bool open_ = false;
    std::vector<MenuButton> buttons_;
};

}  // namespace desktop
