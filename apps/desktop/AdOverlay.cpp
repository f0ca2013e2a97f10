/*
 * Draws the simulated ads for one ImGui frame and hands the player's clicks back to the AdScreen.
 * The banner is painted straight onto the foreground draw list, while a full-screen ad is an ImGui
 * window because it needs buttons. Banner sizes arrive in pixels and are divided by the pixel
 * ratio, as the layout here is in points.
 */
#include "AdOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/adnet/AdScreen.h"

namespace desktop {

float DrawAds(engine::AdScreen& screen, ImFont* font, float w, float h, float ppp) {
    float bannerHeight = 0;
    ImDrawList* list = ImGui::GetForegroundDrawList();
    if (const engine::BannerStrip* banner = screen.Banner()) {
        float bw = std::min(w, std::max(1, banner->width) / ppp), bh = std::max(1, banner->height) / ppp;
        ImVec2 min{(w - bw) * 0.5f, h - bh}, max{(w + bw) * 0.5f, h};
        list->AddRectFilled(min, max, IM_COL32(246, 241, 230, 255));
        list->AddRect(min, max, IM_COL32(120, 100, 90, 255));
        std::string text = "Ad  \xC2\xB7  " + banner->network + "  \xC2\xB7  Sponsored";
        ImFont* f = font != nullptr ? font : ImGui::GetFont();
        // As large as the strip's height allows, and never wider than the strip.
        float size = std::clamp(bh * 0.42f, 8.0f, 28.0f);
        // Text width grows in proportion to the font size, so the width at size 1 tells the
        // largest size that fits. A strip 50 points high asks for size 21, but at 320 points wide
        // and a unit width of 16 the text gets 0.9 * 320 / 16 = 18.
        float unit = f->CalcTextSizeA(1.0f, 1e9f, 0, text.c_str()).x;
        if (unit > 0) size = std::min(size, bw * 0.9f / unit);
        ImVec2 extent = f->CalcTextSizeA(size, 1e9f, 0, text.c_str());
        list->AddText(f, size, {(w - extent.x) * 0.5f, h - bh * 0.5f - extent.y * 0.5f},
                      IM_COL32(60, 40, 40, 255), text.c_str());
        bannerHeight = bh;
    }
    const engine::AdOnScreen* ad = screen.Current();
    if (ad == nullptr) return bannerHeight;
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({w, h});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4{0.05f, 0.04f, 0.06f, 0.97f});
    if (ImGui::Begin(
            "##ad", nullptr,
            ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings)) {
        if (font != nullptr) ImGui::PushFont(font);
        float size = std::clamp(std::min(w, h) * 0.05f, 14.0f, 44.0f);
        ImGui::SetWindowFontScale(font != nullptr ? size / font->FontSize : 1.0f);
        bool rewarded = ad->kind == engine::FullscreenAdKind::Rewarded;
        std::string title = std::string(rewarded ? "Video" : "Advertisement") + " by " + ad->network;
        ImGui::SetCursorPos({size, size});
        ImGui::TextColored({0.96f, 0.8f, 0.45f, 1}, "%s", title.c_str());
        double left = screen.TimeLeft();
        ImGui::SetCursorPos({size, size * 2.6f});
        // Rounding up shows 4.2 seconds as 5, and the line is gone before it could read 0.
        if (left > 0)
            ImGui::Text(rewarded ? "Reward in %d s" : "Close in %d s", static_cast<int>(std::ceil(left)));
        // The ad itself: a click on it is a click on the ad.
        ImGui::SetCursorPos({w * 0.2f, h * 0.3f});
        if (ImGui::Button("Tap to learn more", {w * 0.6f, h * 0.4f})) screen.Click();
        if (screen.CanClose()) {
            ImGui::SetCursorPos({w - size * 5.0f, size * 0.6f});
            if (ImGui::Button("Close", {size * 4.2f, size * 1.6f})) screen.Close();
        }
        if (font != nullptr) ImGui::PopFont();
    }
    // ImGui wants End for every Begin, even one that returned false, so this and the colour pop
    // stand outside the block.
    ImGui::End();
    ImGui::PopStyleColor();
    return bannerHeight;
}

}  // namespace desktop
