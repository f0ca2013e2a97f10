#include "PauseMenu.h"

#include <imgui.h>

#include <algorithm>
#include <array>

namespace desktop {
namespace {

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
    ImGui::SetNextWindowPos({screenW * 0.5f, screenH * 0.5f}, ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowSize({width, height}, ImGuiCond_Always);
    ImGui::SetNextWindowFocus();
    return ImGui::Begin(
        id, nullptr,
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
}

void Dim(float screenW, float screenH) {
    ImGui::GetBackgroundDrawList()->AddRectFilled({0, 0}, {screenW, screenH}, IM_COL32(12, 4, 8, 150));
}

void CentredText(const char* text, ImVec4 color) {
    float w = ImGui::CalcTextSize(text).x;
    ImGui::SetCursorPosX(std::max(0.0f, (ImGui::GetWindowWidth() - w) * 0.5f));
    ImGui::TextColored(color, "%s", text);
}

}  // namespace

std::span<const KeyHelpLine> KeyHelpLines() {
    return kKeyHelp;
}

void PauseMenu::Back() {
    if (keyHelp_) {
        keyHelp_ = false;
        return;
    }
    open_ = !open_;
}

bool PauseMenu::Button(const char* label, float width, float height) {
    bool pressed = ImGui::Button(label, {width, height});
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    buttons_.push_back({label, min.x, min.y, max.x, max.y});
    return pressed;
}

PauseMenu::Choice PauseMenu::Draw(ImFont* font, float screenW, float screenH) {
    buttons_.clear();
    if (!open_ && !keyHelp_) return Choice::None;
    Choice choice = Choice::None;
    // Text sized by the window's short side, so the menu reads alike on every screen.
    float size = std::clamp(std::min(screenW, screenH) * 0.045f, 14.0f, 40.0f);
    if (font != nullptr) ImGui::PushFont(font);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, kWindow);
    ImGui::PushStyleColor(ImGuiCol_Button, kButton);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, kButtonHovered);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, kButtonActive);
    ImGui::PushStyleColor(ImGuiCol_Border, kGold);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, size * 0.6f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, size * 0.4f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 2.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {size, size * 0.8f});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {size * 0.4f, size * 0.45f});
    const float scale = font != nullptr ? size / font->FontSize : 1.0f;
    Dim(screenW, screenH);

    if (keyHelp_) {
        // Smaller type: thirteen lines fit a landscape window's height.
        const float small = size * 0.62f;
        if (BeginCentred("##keyhelp", small * 34, small * 23, screenW, screenH)) {
            ImGui::SetWindowFontScale(scale * 0.62f);
            CentredText("Keys and buttons", kGold);
            ImGui::Separator();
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
            if (Button("Back", w, small * 1.9f)) keyHelp_ = false;
        }
        ImGui::End();
    } else {
        if (BeginCentred("##pause", size * 14, size * 13.2f, screenW, screenH)) {
            ImGui::SetWindowFontScale(scale);
            CentredText("Paused", kGold);
            ImGui::Spacing();
            const float w = ImGui::GetContentRegionAvail().x, h = size * 2.0f;
            if (Button("Resume", w, h)) choice = Choice::Resume;
            if (Button("Settings", w, h)) choice = Choice::Settings;
            if (Button("Key help", w, h)) keyHelp_ = true;
            if (Button("Save and quit", w, h)) choice = Choice::Quit;
        }
        ImGui::End();
    }

    ImGui::PopStyleVar(5);
    ImGui::PopStyleColor(5);
    if (font != nullptr) ImGui::PopFont();
    if (choice == Choice::Resume || choice == Choice::Settings) Close();
    return choice;
}

}  // namespace desktop
