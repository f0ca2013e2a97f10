#pragma once
// Draws the active scene from a camera with OpenGL 3.3: mesh renderers as lit primitives in
// their material colours with a shadow map and contact darkening, characters as animated
// figures, sprites as camera-facing billboards, particles as soft dots, a warm backdrop and a
// vignette. Reads the scene; never changes it.
#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "CharacterFigure.h"
#include "GlProgram.h"
#include "ModelCache.h"
#include "PrimitiveMesh.h"
#include "TextureCache.h"
#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/Matrix4.h"

namespace engine {
class Camera;
class GameObject;
class ParticleSystem;
class Renderer;
}  // namespace engine

namespace desktop {

// The evening-lounge look: light, ambient and backdrop colours.
struct LookSettings {
    engine::Vec3 toLight = engine::Vec3{-0.45f, 1.0f, -0.3f}.Normalized();
    engine::Color lightColor{1.0f, 0.86f, 0.68f};
    float lightIntensity = 1.05f;
    engine::Color skyColor{0.62f, 0.50f, 0.55f};
    engine::Color groundColor{0.30f, 0.20f, 0.17f};
    float vignette = 0.42f;  // darkening at the corners, 0 .. 1
};

// A sprite without a picture: where the host writes its name on the placeholder card.
struct PlaceholderLabel {
    engine::Vec3 position;  // world
    float worldHeight;      // of the card [units]
    std::string name;
    engine::Color color;
};

struct RenderCounts {
    int meshes = 0;
    int characters = 0;
    int sprites = 0;
    int particles = 0;
    int drawCalls = 0;
};

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Shaders, meshes, shadow map. False with a one-line reason.
    bool Init(std::string& error);
    // The whole frame into the bound framebuffer of `width` x `height` pixels. Without a
    // camera only the backdrop is drawn. `dt` advances the walk cycles [seconds].
    void Render(const engine::Camera* camera, int width, int height, float dt);

    TextureCache& textures() { return textures_; }
    LookSettings& look() { return look_; }
    const std::vector<PlaceholderLabel>& placeholderLabels() const { return placeholders_; }
    const RenderCounts& counts() const { return counts_; }
    // Frames drawn since Init.
    std::uint64_t framesDrawn() const { return frame_; }

    // Whether an object is drawn as a character figure instead of its own shape.
    static bool IsCharacter(const engine::GameObject& object, const engine::Renderer& renderer);

private:
    struct Item {
        int mesh = 0;  // PrimitiveMeshes::MeshIndex
        engine::Matrix4 model;
        engine::Color color;
        float aoBase = 0;     // world y of the object's base
        float aoHeight = 0;   // contact darkening fades out over this height; 0: none
        float depth = 0;      // from the camera, for sorting the translucent ones
        bool boards = false;  // a floor: drawn as wooden boards
        bool castsShadow = true;
        float glow = 0;  // emissive strength
    };
    // A glowing piece of a model that lights its surroundings.
    struct Lamp {
        engine::Vec3 position;
        engine::Color color;
        float strength;
        float distance2;  // from the view's focus, to keep the nearest
    };
    struct Billboard {
        engine::Vec3 center;
        engine::Vec2 halfSize;
        engine::Color color;
        GLuint texture;
        float depth;
    };
    struct Walker {
        float phase = 0;
        engine::Vec3 lastPosition;
        float speed = 0;  // smoothed estimate when the animator has no "Speed"
        std::uint64_t seenFrame = 0;
    };

    void Collect(const engine::Camera& camera, float dt);
    void AddMesh(const engine::Renderer& r, const engine::Camera& camera);
    void AddModel(const engine::Renderer& r, const LoadedModel& model, const engine::Camera& camera);
    // `renderer` is nullptr for a capsule body with nothing drawn on it.
    void AddCharacter(const engine::GameObject& o, const engine::Renderer* renderer,
                      const engine::Bounds& worldBounds, const engine::Camera& camera, float dt);
    void AddSprite(const engine::GameObject& o, const engine::Renderer& r, const engine::Camera& camera);
    void FitShadow(const engine::Camera& camera);
    void DrawBackdrop(const engine::Camera* camera);
    void DrawShadowPass();
    void UseLit(const engine::Camera& camera);
    void SetLamps();
    // Instances [begin, end) of this frame's list, one draw per run of the same mesh.
    void DrawRuns(std::size_t begin, std::size_t end);
    void DrawBlobs(const engine::Camera& camera);
    void DrawBillboards(const engine::Camera& camera);

    bool ready_ = false;
    GlProgram lit_, depth_, billboard_, backdrop_;
    PrimitiveMeshes meshes_;
    ModelCache models_{meshes_};
    std::vector<Lamp> lamps_;
    TextureCache textures_;
    LookSettings look_;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;
    int shadowSize_ = 2048;
    GLuint quadVao_ = 0, quadVbo_ = 0;  // billboard batch: pos3 uv2 rgba4
    GLuint emptyVao_ = 0;               // full-screen passes
    std::vector<float> batch_;

    struct Blob {
        engine::Vec3 feet;
        float radius;
    };
    std::vector<Item> opaque_, figures_, translucent_;
    std::vector<Blob> blobs_;
    std::vector<int> instanceMeshes_;  // the mesh of each instance, for finding runs
    std::vector<Billboard> billboards_;
    std::vector<const engine::ParticleSystem*> systems_;  // live this frame
    std::vector<PlaceholderLabel> placeholders_;
    std::vector<FigurePart> parts_;
    std::unordered_map<std::uint32_t, Walker> walkers_;  // by object handle index
    std::uint64_t frame_ = 0;
    engine::Matrix4 lightViewProj_;
    engine::Vec3 focus_;
    float focusRadius_ = 10;
    int width_ = 1, height_ = 1;
    RenderCounts counts_;
    std::vector<MeshInstance> instances_;
};

}  // namespace desktop
