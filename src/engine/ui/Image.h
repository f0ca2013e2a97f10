#pragma once
// A picture on the interface, by sprite name (see SpriteRenderer.h for how the host finds it),
// tinted by its colour. A filled image shows only `fillAmount` of itself: a bar along x or y,
// or a clock hand's sweep for the radial fill.
#include <array>
#include <span>
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType : std::uint8_t { Simple, Filled };
enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial360 };

inline std::span<const char* const> EnumNames(ImageType*) {
    static constexpr std::array<const char*, 2> kNames{"Simple", "Filled"};
    return kNames;
}
inline std::span<const char* const> EnumNames(FillMethod*) {
    static constexpr std::array<const char*, 3> kNames{"Horizontal", "Vertical", "Radial360"};
    return kNames;
}

class Image final : public Graphic {
    MANSION_COMPONENT(Image, Graphic)

public:
    void Fields(FieldVisitor& v) override;

    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string name) { sprite_ = std::move(name); }
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);  // clamped to 0 .. 1

    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;

private:
    std::string sprite_;
    float fillAmount_ = 1.0f;
};

}  // namespace engine
