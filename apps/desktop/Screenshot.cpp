/*
 * Copies the back buffer of the current GL context into memory as opaque RGBA with the top row
 * first, and encodes such an image as a PNG. The read has to happen before the buffers are
 * swapped, while the finished frame is still there; the encoding needs no GL at all.
 */
#include "Screenshot.h"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <cstring>

namespace desktop {

Pixels ReadFramebuffer(int width, int height) {
    Pixels p;
    p.width = width;
    p.height = height;
    p.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    // OpenGL reads bottom row first; images are stored top row first.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> swap(row);
    // Exchanges rows from the outside in. With a height of 5 it swaps 0 with 4 and 1 with 3, and
    // row 2 stays put.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = p.rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = p.rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;  // the window is opaque
    return p;
}

bool WritePng(const std::string& path, const Pixels& p, std::string& error) {
    if (p.width <= 0 || p.height <= 0) {
        error = "nothing to write to " + path + " (no frame was drawn)";
        return false;
    }
    if (stbi_write_png(path.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4) == 0) {
        error = "cannot write the screenshot " + path;
        return false;
    }
    return true;
}

}  // namespace desktop
