/*
 * Turns a walk pose and a set of colours into a list of coloured, placed primitives that make up
 * one figure. The proportions are for a figure one unit high; the root matrix brings it to its
 * real size and place. StepRate and StrideFor turn a walking speed into the cycle rate and swing
 * amount that the pose's phase and stride express, and BuildFigure derives each limb's angle from
 * those two and the time.
 */
#include "CharacterFigure.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace desktop {
namespace {

using engine::Color;
using engine::Matrix4;
using engine::PrimitiveShape;
using engine::Quat;

Color Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1};
}

Matrix4 Rx(float degrees) {
    return Matrix4::Rotate(Quat::AngleAxis(degrees, {1, 0, 0}));
}
Matrix4 Rz(float degrees) {
    return Matrix4::Rotate(Quat::AngleAxis(degrees, {0, 0, 1}));
}
Matrix4 T(float x, float y, float z) {
    return Matrix4::Translate({x, y, z});
}
Matrix4 S(float x, float y, float z) {
    return Matrix4::Scale({x, y, z});
}

}  // namespace

FigureLook FigureLook::ForCharacter(Color body, std::uint32_t seed) {
    static constexpr std::array<unsigned, 5> kSkins{0xF1C9A5, 0xE0AC69, 0xC68642, 0x8D5524, 0xFFDBB8};
    static constexpr std::array<unsigned, 6> kHair{0x2C1B10, 0x5A3825, 0xA5522F,
                                                   0x1A1A1A, 0xD9B26A, 0x7A4B2A};
    static constexpr std::array<unsigned, 6> kOutfits{0x8E2C48, 0x2F5D62, 0xC08A3E,
                                                      0x5B3F8C, 0x3D6B45, 0xB5533C};
    // The multiplication wraps at 32 bits and scatters neighbouring seeds, and different shifts
    // keep the three picks from moving together. Seed 1 gives 2654435761, which picks outfit 1,
    // skin 2 and hair 4, counted from 0.
    std::uint32_t h = seed * 2654435761u;
    FigureLook look;
    // A nearly pure white body counts as having no colour of its own and gets an outfit from the
    // palette; another colour is kept as given.
    bool plainWhite = body.r > 0.98f && body.g > 0.98f && body.b > 0.98f;
    look.body = plainWhite ? Hex(kOutfits[(h >> 8) % kOutfits.size()]) : body;
    look.skin = Hex(kSkins[(h >> 13) % kSkins.size()]);
    look.hair = Hex(kHair[(h >> 19) % kHair.size()]);
    Color navy = Hex(0x2A2638);
    look.legs = Color{engine::Lerp(look.body.r * 0.45f, navy.r, 0.5f),
                      engine::Lerp(look.body.g * 0.45f, navy.g, 0.5f),
                      engine::Lerp(look.body.b * 0.45f, navy.b, 0.5f), 1};
    return look;
}

FigureStyle FigureLook::StyleForMesh(const std::string& mesh) {
    auto has = [&mesh](const char* word) { return mesh.find(word) != std::string::npos; };
    // The gown words are tested first, so a name holding both "dancer" and "dress" becomes a Gown.
    // The search is case-sensitive.
    if (has("gown") || has("dress")) return FigureStyle::Gown;
    if (has("skirt") || has("dancer")) return FigureStyle::ShortSkirt;
    return FigureStyle::Trousers;
}

float StepRate(float speed, float height) {
    // A stride is about 0.7 heights; two steps per cycle.
    float h = std::max(height, 0.1f);
    // At height 1.8 a speed of 1.26 gives 1 * pi radians per second, half a cycle or one step each
    // second. The cap of 6 keeps fast movers from blurring their legs.
    return std::clamp(speed / (0.7f * h), 0.0f, 6.0f) * engine::kPi;
}

float StrideFor(float speed, float height) {
    // The full swing is reached at 1.2 heights per second, so height 1.8 at speed 1.08 gives 0.5.
    return std::clamp(speed / (1.2f * std::max(height, 0.1f)), 0.0f, 1.0f);
}

void BuildFigure(const Matrix4& root, float w, const FigureLook& look, const FigurePose& pose,
                 std::vector<FigurePart>& out) {
    const float a = pose.stride;
    const float swing = std::sin(pose.phase) * 34.0f * a;
    // The doubled phase bobs the body twice per cycle: highest when the legs pass each other,
    // lowest when they are furthest apart. The second term is breathing and stays when the stride
    // is 0.
    const float bob = 0.022f * a * std::cos(2 * pose.phase) + 0.006f * std::sin(pose.time * 2.2f);
    const float hip = 0.42f;
    const Matrix4 body = root * T(0, bob, 0) * Rx(5.0f * a);
    auto add = [&](PrimitiveShape s, const Matrix4& m, Color c, const char* piece) {
        out.push_back({s, m, c, false, piece});
    };

    // Legs hang from the hips (the root, not the bobbing body, so the feet stay on the floor).
    if (look.style != FigureStyle::Gown)
        for (float side : {-1.0f, 1.0f}) {
            // The matrices apply from right to left: the leg is scaled, lowered by 0.21 so its top
            // sits at the pivot, swung, then moved to the hip. Without lowering it first it would
            // turn about its middle.
            Matrix4 leg = root * T(side * 0.085f * w, hip + bob * 0.5f, 0) * Rx(side * swing) *
                          T(0, -0.21f, 0) * S(0.13f * w, 0.21f, 0.13f * w);
            add(PrimitiveShape::Capsule, leg, look.style == FigureStyle::ShortSkirt ? look.skin : look.legs,
                "leg");
        }
    if (look.style == FigureStyle::Gown) {
        // To the floor, swaying a little with the stride.
        Matrix4 skirt =
            root * T(0, 0.255f + bob * 0.5f, 0) * Rx(swing * 0.12f) * S(0.5f * w, 0.255f, 0.44f * w);
        out.push_back({PrimitiveShape::Cylinder, skirt, look.body, true, "skirt"});
    } else if (look.style == FigureStyle::ShortSkirt) {
        Matrix4 skirt = body * T(0, 0.42f, 0) * S(0.46f * w, 0.1f, 0.4f * w);
        out.push_back({PrimitiveShape::Cylinder, skirt, look.body, true, "skirt"});
    }
    add(PrimitiveShape::Capsule,
        body * T(0, 0.59f, 0) * S(0.34f * w, 0.17f * (1 + 0.01f * std::sin(pose.time * 2.2f)), 0.24f * w),
        look.body, "torso");
    for (float side : {-1.0f, 1.0f}) {
        float raise = pose.interacting ? 150.0f + 18.0f * std::sin(pose.time * 9.0f + side) : 9.0f;
        // The minus sign swings each arm against the leg on its own side. While cheering that
        // swing is dropped and the raised arms wave about 150 degrees.
        Matrix4 arm = body * T(side * 0.19f * w, 0.72f, 0) * Rz(side * raise) *
                      Rx(pose.interacting ? 0 : -side * swing * 0.9f) * T(0, -0.15f, 0) *
                      S(0.1f * w, 0.15f, 0.1f * w);
        add(PrimitiveShape::Capsule, arm, look.body, "arm");
    }
    // The head follows the body's bob and lean but ignores the width factor, so a wide figure
    // keeps a round head.
    Matrix4 head = body * T(0, 0.875f, 0);
    add(PrimitiveShape::Sphere, head * S(0.22f, 0.22f, 0.22f), look.skin, "head");
    add(PrimitiveShape::Sphere, head * T(0, 0.04f, -0.018f) * S(0.235f, 0.17f, 0.235f), look.hair, "hair");
    Color eye{0.12f, 0.09f, 0.1f, 1};
    for (float side : {-1.0f, 1.0f})
        add(PrimitiveShape::Sphere, head * T(side * 0.045f, 0.0f, 0.1f) * S(0.032f, 0.04f, 0.02f), eye,
            "eye");
}

}  // namespace desktop
