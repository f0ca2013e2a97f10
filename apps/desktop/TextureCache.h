#pragma once
// Pictures for sprites and interface images: content/sprites/<name>.png when present, loaded
// once; a name without a picture is remembered as missing (the painters draw a placeholder).
// Also the few textures the renderer generates itself.
#include <GL/glew.h>

#include <string>
#include <unordered_map>

namespace desktop {

struct Texture {
    GLuint id = 0;  // 0: no picture
    int width = 0, height = 0;
    explicit operator bool() const { return id != 0; }
};

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Generates the built-in textures (needs a current GL context).
    void Init();
    const Texture& Sprite(const std::string& name);
    // A white rounded card with a soft rim: the placeholder of a sprite without a picture.
    const Texture& card() const { return card_; }
    // A soft round dot: particles.
    const Texture& dot() const { return dot_; }

private:
    static Texture Upload(const unsigned char* rgba, int width, int height, bool mipmaps);
    std::unordered_map<std::string, Texture> sprites_;
    Texture card_, dot_;
};

}  // namespace desktop
