#pragma once
// The frame on screen as a PNG file.
#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom
};

// Reads the bound framebuffer's colour (before the swap).
Pixels ReadFramebuffer(int width, int height);
// False with a one-line error.
bool WritePng(const std::string& path, const Pixels& pixels, std::string& error);

}  // namespace desktop
