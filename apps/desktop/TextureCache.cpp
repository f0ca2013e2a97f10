/*
 * Supplies GL textures for sprites by name and computes two built-in shapes. Sprite looks in its
 * map first; on a miss it resolves the name, reads and decodes the PNG and uploads it. Whatever
 * comes out, even an empty Texture, goes into the map, so a name is tried once in the cache's
 * lifetime. Uploads share one routine that builds the mip chain itself. The destructor deletes GL
 * names, so the cache must go while its context is still current.
 */
#include "TextureCache.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/scene/Content.h"

namespace desktop {
namespace {

float Clamp(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
unsigned char Byte(float v) {
    return static_cast<unsigned char>(std::lround(Clamp(v) * 255.0f));
}

}  // namespace

TextureCache::~TextureCache() {
    for (auto& [name, t] : sprites_)
        if (t.id != 0) glDeleteTextures(1, &t.id);
    if (card_.id != 0) glDeleteTextures(1, &card_.id);
    if (dot_.id != 0) glDeleteTextures(1, &dot_.id);
}

// Expects tightly packed RGBA rows and leaves the new texture bound to GL_TEXTURE_2D.
Texture TextureCache::Upload(const unsigned char* rgba, int width, int height, bool mipmaps) {
    Texture t;
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        // Halved on the CPU rather than by glGenerateMipmap, whose blit path in Mesa's software
        // drivers keeps allocations past the context's end (a leak checker's false alarm).
        std::vector<unsigned char> level(rgba, rgba + static_cast<std::size_t>(width) * height * 4), next;
        int w = width, h = height;
        // Each level halves the last, rounding down but never below 1: a 5x2 image gives 2x1, then
        // 1x1. The chain must reach 1x1, because a texture with a mipmap filter and missing levels
        // is incomplete and does not sample properly.
        for (int l = 1; w > 1 || h > 1; ++l) {
            int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
            next.assign(static_cast<std::size_t>(nw) * nh * 4, 0);
            for (int y = 0; y < nh; ++y)
                for (int x = 0; x < nw; ++x)
                    for (int c = 0; c < 4; ++c) {
                        auto at = [&](int sx, int sy) {
                            // Matters once a side is down to one texel: the second sample would
                            // lie outside, so the edge texel is used twice.
                            sx = std::min(sx, w - 1);
                            sy = std::min(sy, h - 1);
                            return static_cast<int>(level[(static_cast<std::size_t>(sy) * w + sx) * 4 + c]);
                        };
                        int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                  at(2 * x + 1, 2 * y + 1);
                        // Adding 2 rounds to nearest: a sum of 6 gives 2 instead of 1.
                        next[(static_cast<std::size_t>(y) * nw + x) * 4 + c] =
                            static_cast<unsigned char>((sum + 2) / 4);
                    }
            glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
            level.swap(next);
            w = nw;
            h = nh;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t;
}

void TextureCache::Init() {
    constexpr int kSize = 128;
    constexpr std::size_t kBytes = std::size_t{kSize} * kSize * 4;
    std::vector<unsigned char> card(kBytes), dot(kBytes);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Distance outside a rounded square of corner radius 0.28 (in units of the half size).
            float u = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1,
                  v = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
            constexpr float r = 0.28f, inner = 1 - r;
            float qx = std::max(std::fabs(u) - inner, 0.0f), qy = std::max(std::fabs(v) - inner, 0.0f);
            float d = std::sqrt(qx * qx + qy * qy) - r;  // < 0 inside
            // Half the size converts d into texels, so the edge fades over about one texel: alpha
            // is 0.5 on the outline and 0 from half a texel outside it.
            float alpha = Clamp(0.5f - d * kSize * 0.5f);
            // A lighter top and a slightly darker rim make a flat tint read as a card.
            float shade = 0.82f + 0.18f * (1 - (v + 1) * 0.5f);
            float rim = d > -0.08f ? 0.78f : 1.0f;
            std::size_t i = (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
            unsigned char s = Byte(shade * rim);
            card[i] = card[i + 1] = card[i + 2] = s;
            card[i + 3] = Byte(alpha);
            float rr = std::sqrt(u * u + v * v);
            float a = Clamp(1 - rr);
            dot[i] = dot[i + 1] = dot[i + 2] = 255;
            // A smoothstep of the falloff: flat at the centre and at the rim, 0.5 halfway out, so
            // the dot shows no hard ring.
            dot[i + 3] = Byte(a * a * (3 - 2 * a));
        }
    card_ = Upload(card.data(), kSize, kSize, true);
    dot_ = Upload(dot.data(), kSize, kSize, true);
}

const Texture& TextureCache::Sprite(const std::string& name) {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second;
    Texture t;
    std::string error;
    if (!name.empty()) {
        if (auto path = engine::Content::Resolve("sprites/" + name + ".png", error)) {
            std::error_code ec;
            std::string bytes;
            // A picture that does not exist is passed over silently, as bytes stays empty; one
            // that exists but cannot be read or decoded is logged.
            if (std::filesystem::exists(*path, ec) &&
                !engine::ReadRegularFile(*path, engine::kMaxContentFileBytes, bytes, error)) {
                engine::Log::Warning("Sprite '" + name + "': " + error);
            } else if (!bytes.empty()) {
                int w = 0, h = 0, channels = 0;
                // The final 4 asks for RGBA whatever the file holds, which is the layout Upload
                // expects.
                unsigned char* pixels =
                    stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
                if (pixels != nullptr) {
                    t = Upload(pixels, w, h, true);
                    stbi_image_free(pixels);
                } else {
                    engine::Log::Warning("Sprite '" + name + "': cannot read " + path->string() + ": " +
                                         stbi_failure_reason());
                }
            }
        }
    }
    // References to the elements of an unordered_map survive rehashing, so one returned earlier
    // stays valid as more sprites are added.
    return sprites_.emplace(name, t).first->second;
}

}  // namespace desktop
