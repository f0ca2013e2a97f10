#pragma once
// Characters (the avatar, customers, performers) drawn as figures: legs, body, arms, head with
// hair and eyes, each a piece of the figure model (content/models/figure.glb) or, without it,
// a primitive. The walk swings the limbs and bobs the body at a
// pace that follows the animator's "Speed"; "Interact" raises the arms to cheer.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MeshRenderer.h"

namespace desktop {

struct FigurePart {
    engine::PrimitiveShape shape;
    engine::Matrix4 model;
    engine::Color color;
    bool skirt = false;  // the skirt mesh instead of `shape`
    // The node of the figure model that replaces the primitive: "leg", "torso", "arm", "head",
    // "hair", "eye" or "skirt", each made in the primitive's own unit space.
    const char* piece = "";
};

enum class FigureStyle : std::uint8_t {
    Trousers,
    Gown,        // a long skirt to the floor
    ShortSkirt,  // a dancer's
};

struct FigureLook {
    engine::Color body;
    engine::Color skin;
    engine::Color hair;
    engine::Color legs;
    FigureStyle style = FigureStyle::Trousers;
    // Picks skin and hair from a small palette by `seed`, so a crowd is varied but every
    // character keeps its looks from frame to frame.
    static FigureLook ForCharacter(engine::Color body, std::uint32_t seed);
    // The outfit a character mesh's name asks for ("guest_gown", "dancer", ...).
    static FigureStyle StyleForMesh(const std::string& mesh);
};

struct FigurePose {
    float phase = 0;   // walk cycle [radians]
    float stride = 0;  // 0 standing .. 1 full walk
    float time = 0;    // [seconds] for idle breathing and cheering
    bool interacting = false;
};

// `root` places the figure: origin at the feet, +y up, +z forward, uniformly scaled to the
// character's height. `widthScale` widens (> 1) or narrows the figure about its height.
void BuildFigure(const engine::Matrix4& root, float widthScale, const FigureLook& look,
                 const FigurePose& pose, std::vector<FigurePart>& out);

// How fast the legs cycle for a walking speed [units / second], per unit of character height.
float StepRate(float speed, float height);
float StrideFor(float speed, float height);

}  // namespace desktop
