/*
 * Keeps the surface size in two file-level integers that SetSize writes and the getters read,
 * shared by the whole program.
 */
#include "engine/render/Screen.h"

#include <algorithm>

namespace engine {

namespace {
int gWidth = Screen::kDefaultWidth;
int gHeight = Screen::kDefaultHeight;
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }

void Screen::SetSize(int width, int height) {
    gWidth = std::max(1, width);
    gHeight = std::max(1, height);
}

}  // namespace engine
