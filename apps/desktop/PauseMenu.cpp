/*
 * Draws the pause menu, the key-help overlay and the privacy question as centred ImGui windows.
 * Each Draw clears its button rectangles, returns early when there is nothing to show, then keeps
 * a DialogStyle on the stack so that the game's colours and sizes hold from Begin to End. A
 * pressed button comes back as the return value of that one call, and the open flags change along
 * with it. The flags live on between frames, while the rectangles describe the last frame drawn.
 */
#include "PauseMenu.h"

#include <imgui.h>

#include <algorithm>
#include <array>

namespace desktop {
namespace {

// The size has to match the entries: with fewer, the rest would be null pointers, which the
// overlay passes straight to ImGui.
constexpr std::array<KeyHelpLine, 13> kKeyHelp{{
    {"W A S D / arrow keys", "walk"},
    {"Mouse drag on the floor", "walk towards the drag"},
    {"Click", "press a button"},
    {"Esc", "pause menu; back; resume"},
    {"H", "this key help"},
    {"F1", "inspector"},
    {"F11", "full screen on / off"},
    {"F12", "save a screenshot"},
    {"Gamepad left stick / d-pad", "walk"},
    {"Gamepad Start", "pause menu"},
    {"Gamepad Back", "this key help"},
    {"Gamepad d-pad, A", "in menus: choose, press"},
    {"Gamepad B", "in menus: back"},
}};

// The game's plum and gold, as the HUD uses them.
const ImVec4 kWindow{0.13f, 0.06f, 0.10f, 0.96f};
const ImVec4 kButton{0.45f, 0.16f, 0.24f, 1.0f};
const ImVec4 kButtonHovered{0.60f, 0.22f, 0.30f, 1.0f};
const ImVec4 kButtonActive{0.78f, 0.52f, 0.22f, 1.0f};
const ImVec4 kGold{0.96f, 0.80f, 0.45f, 1.0f};

// A centred window no bigger than the screen allows, in points.
bool BeginCentred(const char* id, float width, float height, float screenW, float screenH) {
    width = std::min(width, screenW * 0.92f);
    height = std::min(height, screenH * 0.92f);
    // The pivot of 0.5, 0.5 places the window's middle, not its corner, on the middle of the
    // screen.
    ImGui::SetNextWindowPos({screenW * 0.5f, screenH * 0.5f}, ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowSize({width, height}, ImGuiCond_Always);
    // Asked for on every frame, so the dialog stays in front of other ImGui windows and takes
    // keyboard and gamepad navigation.
    ImGui::SetNextWindowFocus();
    // The result only says whether the contents need drawing; ImGui wants End in either case, so
    // the callers put it outside their if.
    return ImGui::Begin(
        id, nullptr,
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
}

void Dim(float screenW, float screenH) {
    // The background list lies behind ImGui's windows, so the dimming falls on the game and not on
    // the dialog.
    ImGui::GetBackgroundDrawList()->AddRectFilled({0, 0}, {screenW, screenH}, IM_COL32(12, 4, 8, 150));
}

void CentredText(const char* text, ImVec4 color) {
    // Measured at the window's current font scale, so SetWindowFontScale has to come before this
    // call.
    float w = ImGui::CalcTextSize(text).x;
    ImGui::SetCursorPosX(std::max(0.0f, (ImGui::GetWindowWidth() - w) * 0.5f));
    ImGui::TextColored(color, "%s", text);
}

bool Button(std::vector<MenuButton>& rects, const char* label, float width, float height) {
    bool pressed = ImGui::Button(label, {width, height});
    // ImGui reports the rectangle of the last item only, so it is read before anything else is
    // submitted.
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    rects.push_back({label, min.x, min.y, max.x, max.y});
    return pressed;
}

// The game's look for one dialog: colours, rounding, spacing, and text sized by the window's
// short side, so a dialog reads alike on every screen. Undone when it goes out of scope.
class DialogStyle {
public:
    // A 1280 x 720 screen gives 720 * 0.045 = 32.4 points; one 1080 high gives 48.6, held to 40.
    // The object has to exist before Begin, which reads the padding, rounding and border from the
    // style stack.
    DialogStyle(ImFont* font, float screenW, float screenH)
        : font_(font), size_(std::clamp(std::min(screenW, screenH) * 0.045f, 14.0f, 40.0f)) {
        if (font_ != nullptr) ImGui::PushFont(font_);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, kWindow);
        ImGui::PushStyleColor(ImGuiCol_Button, kButton);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, kButtonHovered);
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, kButtonActive);
        ImGui::PushStyleColor(ImGuiCol_Border, kGold);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, size_ * 0.6f);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, size_ * 0.4f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 2.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {size_, size_ * 0.8f});
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {size_ * 0.4f, size_ * 0.45f});
        Dim(screenW, screenH);
    }
    ~DialogStyle() {
        // Both counts equal the pushes in the constructor; a push added there needs its count
        // raised here.
        ImGui::PopStyleVar(5);
        ImGui::PopStyleColor(5);
        if (font_ != nullptr) ImGui::PopFont();
    }
    DialogStyle(const DialogStyle&) = delete;
    DialogStyle& operator=(const DialogStyle&) = delete;

    float size() const { return size_; }
    // The font scale that draws text `size() * factor` points high.
    float Scale(float factor = 1.0f) const {
        // With size() at 32.4 and a font built at 36 points the scale is 0.9. Without a font the
        // factor alone scales ImGui's current one.
        return font_ != nullptr ? size_ * factor / font_->FontSize : factor;
    }

private:
    ImFont* font_;
    float size_;
};

}  // namespace

std::span<const KeyHelpLine> KeyHelpLines() {
    return kKeyHelp;
}

// Key help goes first and open_ is left alone: over the menu this returns to the menu, and opened
// by itself it returns to the game.
void PauseMenu::Back() {
    if (keyHelp_) {
        keyHelp_ = false;
        return;
    }
    open_ = !open_;
}

PauseMenu::Choice PauseMenu::Draw(ImFont* font, float screenW, float screenH) {
    buttons_.clear();
    if (!open_ && !keyHelp_) return Choice::None;
    Choice choice = Choice::None;
    DialogStyle style(font, screenW, screenH);
    const float size = style.size(), scale = style.Scale();

    if (keyHelp_) {
        // Smaller type: thirteen lines fit a landscape window's height.
        const float small = size * 0.62f;
        if (BeginCentred("##keyhelp", small * 34, small * 23, screenW, screenH)) {
            ImGui::SetWindowFontScale(scale * 0.62f);
            CentredText("Keys and buttons", kGold);
            ImGui::Separator();
            // EndTable may be called only when BeginTable returned true, hence its place inside
            // the if.
            if (ImGui::BeginTable("keys", 2, ImGuiTableFlags_SizingStretchProp)) {
                for (const KeyHelpLine& line : kKeyHelp) {
                    ImGui::TableNextRow();
                    ImGui::TableNextColumn();
                    ImGui::TextColored(kGold, "%s", line.keys);
                    ImGui::TableNextColumn();
                    ImGui::TextUnformatted(line.action);
                }
                ImGui::EndTable();
            }
            ImGui::Spacing();
            float w = small * 8;
            ImGui::SetCursorPosX((ImGui::GetWindowWidth() - w) * 0.5f);
            if (Button(buttons_, "Back", w, small * 1.9f)) keyHelp_ = false;
        }
        ImGui::End();
    } else {
        if (BeginCentred("##pause", size * 14, size * 13.2f, screenW, screenH)) {
            ImGui::SetWindowFontScale(scale);
            CentredText("Paused", kGold);
            ImGui::Spacing();
            const float w = ImGui::GetContentRegionAvail().x, h = size * 2.0f;
            if (Button(buttons_, "Resume", w, h)) choice = Choice::Resume;
            if (Button(buttons_, "Settings", w, h)) choice = Choice::Settings;
            // This frame still shows the menu; the overlay replaces it from the next Draw, and
            // open_ stays set so that closing the help leads back here.
            if (Button(buttons_, "Key help", w, h)) keyHelp_ = true;
            if (Button(buttons_, "Save and quit", w, h)) choice = Choice::Quit;
        }
        ImGui::End();
    }

    // Quit leaves the menu open; only these two choices close it.
    if (choice == Choice::Resume || choice == Choice::Settings) Close();
    return choice;
}

ConsentDialog::Answer ConsentDialog::Draw(ImFont* font, float screenW, float screenH) {
    buttons_.clear();
    if (!open_) return Answer::None;
    Answer answer = Answer::None;
    DialogStyle style(font, screenW, screenH);
    const float size = style.size();
    if (BeginCentred("##privacy", size * 17, size * 12.5f, screenW, screenH)) {
        ImGui::SetWindowFontScale(style.Scale());
        CentredText("Your privacy", kGold);
        ImGui::Spacing();
        ImGui::SetWindowFontScale(style.Scale(0.62f));
        ImGui::TextWrapped("%s", kText);
        ImGui::Spacing();
        ImGui::SetWindowFontScale(style.Scale());
        const float gap = ImGui::GetStyle().ItemSpacing.x;
        const float w = (ImGui::GetContentRegionAvail().x - gap) * 0.5f, h = size * 2.0f;
        // Holds the buttons to the window's foot, but lower if the wrapped text needs the room. At
        // size 32.4 the window is 405 high, so they start at 405 - 64.8 - 29.2 = 311, or at the
        // text's end if that is further down.
        ImGui::SetCursorPosY(std::max(ImGui::GetCursorPosY(), ImGui::GetWindowHeight() - h - size * 0.9f));
        if (Button(buttons_, "Decline", w, h)) answer = Answer::Decline;
        ImGui::SameLine();
        if (Button(buttons_, "Accept", w, h)) answer = Answer::Accept;
    }
    ImGui::End();
    if (answer != Answer::None) open_ = false;
    return answer;
}

}  // namespace desktop
