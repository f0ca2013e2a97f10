/*
 * Turns the engine's objects into one picture per Render call. Collect sorts what it finds into
 * opaque, figure and translucent items, sprites, particle systems, floor blobs and lamps; the
 * items then become a single instance list, which the shadow pass and the lit pass draw in runs of
 * one mesh. FitShadow sets the focus point and light matrix that both passes read, so it precedes
 * them. Solids come first and write depth, then blobs, translucent items, sprites and particles
 * blend over them. Init has to succeed before Render does anything, and the passes rely on each
 * other to put depth writes back on.
 */
#include "SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace desktop {
namespace {

using engine::Color;
using engine::Matrix4;
using engine::Quat;
using engine::Vec3;

// The locations have to agree with the pointers PrimitiveMeshes sets: a mat4 takes four in a row
// and a mat3 three. Colour and shading are flat because they are the same over a whole instance.
// Positions go on in world space as well, for the fog, lamps and floor boards.
constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;     // per instance, locations 2-5
layout(location = 6) in mat3 iNormal;    // 6-8
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iShading;  // contact darkening base and height, boards, glow
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vLight;
flat out vec4 vColor;
flat out vec4 vShading;
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = iNormal * aNormal;
    vLight = uLightViewProj * w;
    vColor = iColor;
    vShading = iShading;
    gl_Position = uViewProj * w;
}
)";

// Colours are squared on entry, lit, and brought back by the square root at the end. Hemisphere
// light, lamp light through the shadow, and the warm lamps are added up, then scaled by a pool
// that runs from 1.12 at the focus to 0.78 at its radius. Contact darkening rises from 0.5 at the
// base height to 1 at base plus height, and a height of 0 turns it off. Points outside the shadow
// map count as lit. Glow adds the base colour regardless of light, and fog replaces at most 70
// percent.
constexpr const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vLight;
flat in vec4 vColor;
flat in vec4 vShading;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;          // start, end [units]
uniform vec4 uFocus;        // xyz: the spot the lamp lights, w: its radius
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform vec3 uVignette;     // x: strength, yz: 1 / viewport size [pixels]
// The lamps and candles near the view: warm pools of light of their own.
const int kLamps = 6;
uniform int uLampCount;
uniform vec4 uLamps[kLamps];       // xyz: position, w: reach [units]
uniform vec3 uLampColors[kLamps];  // linear
out vec4 fragColor;

// Gamma 2 instead of 2.2: a multiply and a square root, cheap for a software rasteriser.
vec3 toLinear(vec3 c) { return c * c; }
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

// Boards 0.6 units wide running along z, each 2.4 long with staggered ends and its own shade.
float boards(vec2 p) {
    float column = floor(p.x / 0.6);
    float along = p.y / 2.4 + hash(vec2(column, 7.0));
    float row = floor(along);
    float shade = 0.88 + 0.2 * hash(vec2(column, row));
    float grain = 0.97 + 0.03 * sin(p.y * 9.0 + hash(vec2(column, row)) * 40.0 + sin(p.x * 31.0));
    vec2 f = vec2(fract(p.x / 0.6), fract(along));
    float seam = smoothstep(0.0, 0.025, f.x) * smoothstep(0.0, 0.025, 1.0 - f.x) *
                 smoothstep(0.0, 0.006, f.y) * smoothstep(0.0, 0.006, 1.0 - f.y);
    return shade * grain * mix(0.55, 1.0, seam);
}

// Eight bilinear comparisons (each already a 2 x 2 filter) on a Poisson disc about three
// texels wide, turned per pixel so the edge is a soft gradient rather than bands.
const vec2 kDisc[8] = vec2[](vec2(-0.61, 0.33), vec2(0.17, 0.91), vec2(0.81, 0.45), vec2(0.64, -0.52),
                             vec2(-0.05, -0.97), vec2(-0.78, -0.46), vec2(0.08, 0.12), vec2(-0.33, 0.71));
float shadowAt(vec3 n) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = 1.0 - clamp(dot(n, uToLight), 0.0, 1.0);
    float bias = 0.0008 + 0.003 * slope;
    float a = hash(gl_FragCoord.xy) * 6.2831;
    mat2 turn = mat2(cos(a), sin(a), -sin(a), cos(a));
    float s = 0.0;
    for (int i = 0; i < 8; ++i) s += texture(uShadowMap, vec3(p.xy + turn * kDisc[i] * (1.6 * uShadowTexel), p.z - bias));
    return s * 0.125;
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPos - vWorld);
    if (dot(n, v) < -0.2) n = -n;  // the back of a plane or quad seen from behind
    vec3 base = toLinear(vColor.rgb);
    if (vShading.z > 0.5 && n.y > 0.9) base *= boards(vWorld.xz);
    float ndl = max(dot(n, uToLight), 0.0);
    float sh = shadowAt(n);
    vec3 hemi = mix(toLinear(uGroundColor), toLinear(uSkyColor), n.y * 0.5 + 0.5);
    float ao = 1.0;
    if (vShading.y > 0.0) ao = mix(0.5, 1.0, smoothstep(0.0, vShading.y, vWorld.y - vShading.x));
    vec2 toFocus = vWorld.xz - uFocus.xz;
    float pool = mix(0.78, 1.12, 1.0 - smoothstep(0.0, uFocus.w, length(toFocus)));
    vec3 h = normalize(uToLight + v);
    float spec = pow(max(dot(n, h), 0.0), 40.0) * 0.35 * sh;
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.22;
    vec3 light = toLinear(uLightColor);
    vec3 lamps = vec3(0.0);
    for (int i = 0; i < uLampCount; ++i) {
        vec3 d = uLamps[i].xyz - vWorld;
        float dist = length(d);
        float reach = uLamps[i].w;
        float fall = 1.0 / (1.0 + dist * dist / (0.18 * reach * reach)) * (1.0 - smoothstep(0.6 * reach, reach, dist));
        lamps += uLampColors[i] * fall * (0.35 + 0.65 * max(dot(n, d / max(dist, 1e-3)), 0.0));
    }
    vec3 c = base * (hemi * ao * 0.55 + light * ndl * sh + lamps * ao) * pool + light * spec * 0.5 +
             rim * toLinear(uSkyColor) * ao + base * vShading.w;
    float d = length(uCameraPos - vWorld);
    c = mix(c, toLinear(uFogColor), smoothstep(uFog.x, uFog.y, d) * 0.7);
    // The corners darken here rather than in a pass of their own over the whole screen.
    vec2 q = (gl_FragCoord.xy * uVignette.yz - 0.5) * vec2(sqrt(uVignette.z / uVignette.y), sqrt(uVignette.y / uVignette.z));
    float keep = 1.0 - smoothstep(0.35, 0.95, length(q)) * uVignette.x;
    c *= keep * keep;  // in linear light, so it darkens as much as on screen
    fragColor = vec4(sqrt(max(c, vec3(0.0))), vColor.a);
}
)";

// Shares the lit pass's vertex arrays and instance buffer, so its locations have to stay the same
// as there. The alpha goes along so that the fragment stage can drop what is mostly transparent.
constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in mat4 iModel;
layout(location = 9) in vec4 iColor;
uniform mat4 uLightViewProj;
flat out float vAlpha;
void main() {
    vAlpha = iColor.a;
    gl_Position = uLightViewProj * iModel * vec4(aPos, 1.0);
}
)";

// Mostly see-through things cast no shadow.
constexpr const char* kDepthFragment = R"(#version 330 core
flat in float vAlpha;
void main() { if (vAlpha < 0.5) discard; }
)";

// Vertices arrive already in world space, nine floats each, built on the CPU by DrawBlobs and
// DrawBillboards; the view projection is all that is left to apply.
constexpr const char* kBillboardVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Texture and vertex colour are multiplied, so one white dot can serve as a dark blob or a
// particle of any colour. Nearly invisible pixels are dropped before blending.
constexpr const char* kBillboardFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    if (c.a < 0.01) discard;
    fragColor = c;
}
)";

// The backdrop: a full-screen gradient from three generated vertices.
constexpr const char* kScreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// vUv.y is 0 at the bottom of the screen and 1 at the top. A soft glow centred a little above the
// middle scales the gradient from 0.8 up to 1.15, and the corners then lose up to uDarken of what
// is left.
constexpr const char* kScreenFragment = R"(#version 330 core
in vec2 vUv;
uniform vec4 uTop;
uniform vec4 uBottom;
uniform float uDarken;     // the vignette: darkening at the corners
uniform vec2 uAspect;
out vec4 fragColor;
void main() {
    vec2 d = (vUv - vec2(0.5, 0.62)) * uAspect;
    float glow = 1.0 - smoothstep(0.0, 0.9, length(d));
    vec4 c = mix(uBottom, uTop, vUv.y);
    vec2 q = (vUv - 0.5) * vec2(sqrt(uAspect.x), 1.0 / sqrt(uAspect.x));
    float shade = 1.0 - smoothstep(0.35, 0.95, length(q)) * uDarken;
    fragColor = vec4(c.rgb * (0.8 + 0.35 * glow) * shade, 1.0);
}
)";

// The pieces every character is made of (see CharacterFigure.h).
constexpr const char* kFigureModel = "models/figure.glb";

// Climbs to the root and multiplies on the way back, parent on the left, so a point is moved by
// its own transform first and the root's last. Nothing is cached: the cost grows with the depth of
// the hierarchy on each call.
Matrix4 WorldMatrix(const engine::Transform& t) {
    Matrix4 local = Matrix4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    return t.parent() != nullptr ? WorldMatrix(*t.parent()) * local : local;
}

// The inverse transpose of the upper 3 x 3, which keeps normals square to scaled surfaces.
std::array<float, 9> NormalMatrix(const Matrix4& m) {
    float a = m.At(0, 0), b = m.At(0, 1), c = m.At(0, 2);
    float d = m.At(1, 0), e = m.At(1, 1), f = m.At(1, 2);
    float g = m.At(2, 0), h = m.At(2, 1), i = m.At(2, 2);
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    float det = a * A + b * B + c * C;
    // An object flattened to nothing on one axis has a determinant of 0; the factor then becomes 0
    // instead of a division by zero.
    float s = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
    // Column-major: the inverse's transpose is the cofactor matrix over det.
    return {A * s, B * s, C * s, D * s, E * s, F * s, G * s, H * s, I * s};
}

Color Brighter(Color c, float f) {
    return {std::min(c.r * f, 1.0f), std::min(c.g * f, 1.0f), std::min(c.b * f, 1.0f), c.a};
}

// The camera's colour, unless the scene left the engine's default sky blue: a lounge at night
// has a warm dark backdrop.
Color Backdrop(const engine::Camera* camera) {
    constexpr Color kEngineDefault{0.19f, 0.30f, 0.47f, 1.0f};
    constexpr Color kLounge{0.23f, 0.11f, 0.13f, 1.0f};
    if (camera == nullptr) return kLounge;
    // Compared with a tolerance of 0.002 per channel rather than for equality, and alpha is
    // ignored.
    Color c = camera->backgroundColor;
    bool isDefault = std::fabs(c.r - kEngineDefault.r) < 0.002f &&
                     std::fabs(c.g - kEngineDefault.g) < 0.002f && std::fabs(c.b - kEngineDefault.b) < 0.002f;
    return isDefault ? kLounge : c;
}

// Distance along the view direction, not in a straight line, and negative behind the camera. The
// draw orders are sorted by it.
float Depth(const engine::Camera& camera, Vec3 p) {
    return Dot(p - camera.transform().position(), camera.transform().forward());
}

}  // namespace

SceneRenderer::SceneRenderer() = default;

// Zero means the object was never made, which happens when Init stopped early. The context that
// made them has to be current.
SceneRenderer::~SceneRenderer() {
    if (shadowFbo_ != 0) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowMap_ != 0) glDeleteTextures(1, &shadowMap_);
    if (quadVao_ != 0) glDeleteVertexArrays(1, &quadVao_);
    if (quadVbo_ != 0) glDeleteBuffers(1, &quadVbo_);
    if (emptyVao_ != 0) glDeleteVertexArrays(1, &emptyVao_);
}

bool SceneRenderer::Init(std::string& error) {
    if (!lit_.Build("lit", kLitVertex, kLitFragment, error)) return false;
    if (!depth_.Build("shadow", kDepthVertex, kDepthFragment, error)) return false;
    if (!billboard_.Build("billboard", kBillboardVertex, kBillboardFragment, error)) return false;
    if (!backdrop_.Build("backdrop", kScreenVertex, kScreenFragment, error)) return false;
    // Fills the fixed mesh slots. Models add theirs behind these, so none may be loaded before
    // this point.
    meshes_.Upload();
    textures_.Init();

    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The sampler2DShadow in the lit shader needs compare mode: a lookup returns 1 where the given
    // depth is at or before the stored one, which means lit. Together with linear filtering, each
    // lookup blends four such comparisons.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    // There is no colour attachment, so drawing and reading colour are switched off; OpenGL 3.3
    // otherwise calls the framebuffer incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    // Asked while the shadow framebuffer is still bound, since the check is about the bound one.
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        error = "the driver cannot render the shadow map (depth framebuffer incomplete)";
        return false;
    }

    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    // Position 3, texture coordinates 2, colour 4: 36 bytes. Whatever goes into batch_ has to keep
    // to this layout, and the draw calls divide by the same 9.
    constexpr GLsizei kStride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride, BufferOffset(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kStride, BufferOffset(5 * sizeof(float)));
    // A core profile refuses to draw without a vertex array bound, even when the shader makes its
    // vertices itself, as the backdrop's does.
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(0);
    // Set last, so after a failure above Render returns at once instead of drawing with half the
    // objects.
    ready_ = true;
    return true;
}

// A skinned mesh is a character whatever its tags. A mesh renderer is one only if its shape is a
// capsule and it also has a character's tag, or an Animator on itself or a parent; a plain capsule
// in the scenery stays a capsule.
bool SceneRenderer::IsCharacter(const engine::GameObject& o, const engine::Renderer& r) {
    if (r.Type().IsA(engine::SkinnedMeshRenderer::StaticType())) return true;
    if (!r.Type().IsA(engine::MeshRenderer::StaticType())) return false;
    if (static_cast<const engine::MeshRenderer&>(r).shape != engine::PrimitiveShape::Capsule) return false;
    if (o.CompareTag("Player") || o.CompareTag("Customer") || o.CompareTag("Character")) return true;
    return o.GetComponent<engine::Animator>() != nullptr ||
           o.GetComponentInParent<engine::Animator>() != nullptr;
}

// The lists are emptied but keep their memory, so a steady scene hardly allocates. Without a
// camera the frame ends after the backdrop, with the counts at zero.
void SceneRenderer::Render(const engine::Camera* camera, int width, int height, float dt) {
    if (!ready_) return;
    ++frame_;
    width_ = width;
    height_ = height;
    counts_ = {};
    opaque_.clear();
    figures_.clear();
    translucent_.clear();
    blobs_.clear();
    lamps_.clear();
    billboards_.clear();
    placeholders_.clear();

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // Planes and quads are seen from both sides and the cube's faces do not all wind alike, so
    // nothing may be culled.
    glDisable(GL_CULL_FACE);
    // glClear respects the scissor box; one left over from other drawing would clear only a part
    // of the window.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawBackdrop(camera);
    if (camera == nullptr) return;
    Collect(*camera, dt);
    // One instance list, in runs of one mesh each (a draw per run): the opaque items that cast
    // shadows, then those that do not (floors, rugs), then the figures' parts, then the
    // translucent items far to near (blending needs the order). Within a mesh near to far, and
    // floors last, so hidden pixels fail the depth test before they are shaded.
    auto rank = [](int mesh) { return mesh == static_cast<int>(engine::PrimitiveShape::Plane) ? 100 : mesh; };
    // Casters have to come first, because DrawShadowPass takes the front of the list up to the
    // first item that casts none. Among equal ranks the nearer item goes first.
    std::sort(opaque_.begin(), opaque_.end(), [&](const Item& a, const Item& b) {
        if (a.castsShadow != b.castsShadow) return a.castsShadow;
        return rank(a.mesh) != rank(b.mesh) ? rank(a.mesh) < rank(b.mesh) : a.depth < b.depth;
    });
    std::sort(translucent_.begin(), translucent_.end(),
              [](const Item& a, const Item& b) { return a.depth > b.depth; });
    // Sorted by mesh alone, so the same limb of a whole crowd goes out in one draw.
    std::sort(figures_.begin(), figures_.end(), [](const Item& a, const Item& b) { return a.mesh < b.mesh; });
    instances_.clear();
    instanceMeshes_.clear();
    // The order of the three lists fixes the index ranges used below and in the shadow pass:
    // opaque, then figures, then translucent up to the end.
    for (const std::vector<Item>* list : {&opaque_, &figures_, &translucent_})
        for (const Item& item : *list) {
            // Runs parallel to instances_: entry i names the mesh that instance i is drawn with,
            // and DrawRuns finds its runs by comparing neighbours.
            instanceMeshes_.push_back(item.mesh);
            MeshInstance in;
            in.model = item.model.m;
            in.normal = NormalMatrix(item.model);
            in.color = {item.color.r, item.color.g, item.color.b, item.color.a};
            in.shading = {item.aoBase, item.aoHeight, item.boards ? 1.0f : 0.0f, item.glow};
            instances_.push_back(in);
        }
    meshes_.SetInstances(instances_);
    // After Collect and before both passes: the shadow pass and UseLit have to see the same light
    // matrix, or the shadows would not line up with what casts them.
    FitShadow(*camera);
    DrawShadowPass();
    // The shadow pass left the viewport at the size of its map.
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    UseLit(*camera);
    const std::size_t solid = opaque_.size() + figures_.size();
    DrawRuns(0, solid);
    DrawBlobs(*camera);
    if (!translucent_.empty()) {
        // DrawBlobs switched to the billboard program and put its dot on texture unit 0, so the
        // lit program and the shadow map have to be bound again.
        UseLit(*camera);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Translucent surfaces are tested against the solids but write no depth, so one of them
        // cannot cut away another that is drawn after it.
        glDepthMask(GL_FALSE);
        DrawRuns(solid, instances_.size());
        glDepthMask(GL_TRUE);
    }
    DrawBillboards(*camera);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Sorts the components of each active object into the lists Render has emptied. Templates are
// skipped, as they are not part of the visible scene. Every 120 frames it also drops walk cycles
// whose character has gone unseen for more than 120 frames, so the map does not grow with each one
// that comes and goes.
void SceneRenderer::Collect(const engine::Camera& camera, float dt) {
    systems_.clear();
    for (const auto& object : engine::Engine::Get().Objects()) {
        const engine::GameObject& o = *object;
        if (!o.activeInHierarchy() || o.scene() == engine::SceneSlot::Template) continue;
        bool hasRenderer = false;
        for (const auto& c : o.components()) {
            const engine::ComponentType& type = c->Type();
            if (type.IsA(engine::Renderer::StaticType())) {
                hasRenderer = true;
                const auto& r = static_cast<const engine::Renderer&>(*c);
                if (!r.isActiveAndEnabled()) continue;
                if (type.IsA(engine::SpriteRenderer::StaticType()))
                    AddSprite(o, r, camera);
                else if (IsCharacter(o, r))
                    AddCharacter(o, &r, r.bounds(), camera, dt);
                else if (type.IsA(engine::MeshRenderer::StaticType()))
                    AddMesh(r, camera);
            } else if (type.IsA(engine::ParticleSystem::StaticType()) && c->isActiveAndEnabled()) {
                // A plain pointer, good for this frame only; the list is emptied at the start of
                // the next Collect.
                systems_.push_back(static_cast<const engine::ParticleSystem*>(c.get()));
            }
        }
        // An animated capsule body with nothing drawn on it is a character too.
        if (!hasRenderer) {
            const auto* capsule = o.GetComponent<engine::CapsuleCollider>();
            // All three conditions are needed: a capsule to size the figure by, an Animator or a
            // character's tag, and no renderer among the children, since a body drawn by a child
            // would otherwise appear twice.
            if (capsule != nullptr &&
                (o.GetComponent<engine::Animator>() != nullptr || o.CompareTag("Player") ||
                 o.CompareTag("Customer") || o.CompareTag("Character")) &&
                o.GetComponentInChildren<engine::Renderer>() == nullptr) {
                const engine::Transform& t = o.transform();
                Vec3 s = t.lossyScale();
                // The wider horizontal scale sets the radius, and the height is never less than
                // the two round ends: a radius of 0.5 with a height of 0.6 counts as 1 high.
                float radius = capsule->radius * std::max(std::fabs(s.x), std::fabs(s.z));
                float height = std::max(capsule->height * std::fabs(s.y), 2 * radius);
                engine::Bounds b{t.TransformPoint(capsule->center), {radius, height * 0.5f, radius}};
                AddCharacter(o, nullptr, b, camera, dt);
            }
        }
    }
    // Forget the walk cycles of characters that are gone.
    if (frame_ % 120 == 0)
        std::erase_if(walkers_, [this](const auto& w) { return w.second.seenFrame + 120 < frame_; });
}

void SceneRenderer::AddModel(const engine::Renderer& r, const LoadedModel& model,
                             const engine::Camera& camera) {
    const Matrix4 world = WorldMatrix(r.transform());
    const Color tint = r.MaterialColor();
    // Contact darkening from the model's own foot to a third of its height.
    Vec3 lo = world.MultiplyPoint3x4(model.bounds.min()), hi = world.MultiplyPoint3x4(model.bounds.max());
    // A rotation or a negative scale can turn the model's upper corner into the lower one, so both
    // are compared.
    float base = std::min(lo.y, hi.y), height = std::fabs(hi.y - lo.y);
    // One depth serves all pieces, taken at the model's middle, so the model is sorted as a unit
    // against other things.
    float depth = Depth(camera, world.MultiplyPoint3x4(model.bounds.center));
    for (const ModelPiece& piece : model.pieces) {
        Item item;
        item.mesh = piece.mesh;
        // Piece to model first, then model to world.
        item.model = world * piece.local;
        // A renderer's material tints the model (a ghost's see-through white leaves it be).
        item.color = {piece.color.r * tint.r, piece.color.g * tint.g, piece.color.b * tint.b,
                      piece.color.a * tint.a};
        item.glow = piece.glow;
        item.depth = depth;
        // Low models such as rugs get no contact darkening. Otherwise the band is 30 percent of
        // the height within limits: 1.2 high gives 0.36, 0.4 gives 0.15 and 3 gives 0.8.
        if (height > 0.3f) {
            item.aoBase = base;
            item.aoHeight = std::clamp(height * 0.3f, 0.15f, 0.8f);
        }
        item.castsShadow = piece.glow < 0.5f;  // a flame or a bulb does not block light
        // The same threshold as for casting shadows: what glows at 0.5 or more lights the room and
        // is left out of the opaque casters, so that a flame does not shade its own light.
        if (piece.glow >= 0.5f) {
            Vec3 at = item.model.MultiplyPoint3x4(piece.glowCenter);
            float strength = std::min(piece.glow, 2.5f);
            lamps_.push_back({at, piece.color, strength, (at - focus_).SqrLength()});
        }
        (item.color.a < 0.99f ? translucent_ : opaque_).push_back(item);
    }
    // Counts the model once, however many pieces it has.
    ++counts_.meshes;
}

// Draws the renderer's model if it names one that can be read, and otherwise its primitive shape,
// so a missing file still leaves something in the right place.
void SceneRenderer::AddMesh(const engine::Renderer& r, const engine::Camera& camera) {
    const auto& mr = static_cast<const engine::MeshRenderer&>(r);
    if (!mr.model.empty())
        if (const LoadedModel* model = models_.Get(mr.model)) {
            AddModel(r, *model, camera);
            return;
        }
    engine::Bounds b = r.bounds();
    Item item;
    item.mesh = PrimitiveMeshes::MeshIndex(mr.shape, false);
    item.model = WorldMatrix(r.transform());
    item.color = r.MaterialColor();
    item.depth = Depth(camera, b.center);
    // Contact darkening for things that stand on something; not for floors, walls' tops, rugs.
    Vec3 size = b.size();
    // Flat means a plane, a quad, or anything lower than 15 percent of its longer side. A rug of 3
    // x 0.1 x 2 qualifies, as 0.1 is below 0.45; with its top under 0.25 and an area of 6, above
    // the limit of 4, it casts no shadow either. A small mat of 1 x 1 still does.
    bool flat = mr.shape == engine::PrimitiveShape::Plane || mr.shape == engine::PrimitiveShape::Quad ||
                size.y < 0.15f * std::max(size.x, size.z);
    // A plane is the floor of a room; it gets boards.
    item.boards = mr.shape == engine::PrimitiveShape::Plane;
    // Floors and rugs have nothing under them to shade, and filling the whole shadow map with
    // them would cost more than everything standing on them.
    item.castsShadow = !(flat && b.max().y < 0.25f && size.x * size.z > 4.0f);
    if (!flat) {
        item.aoBase = b.min().y;
        // Things 1 high darken over their lowest 0.35; the limits keep the band visible on small
        // objects and low on tall walls.
        item.aoHeight = std::clamp(size.y * 0.35f, 0.15f, 0.8f);
    }
    ++counts_.meshes;
    (item.color.a < 0.99f ? translucent_ : opaque_).push_back(item);
}

// Replaces the renderer's own mesh by a jointed figure fitted to the bounds. The walk comes from
// the Animator's "Speed" if there is one, and otherwise from how far the feet moved since the last
// frame. BuildFigure fills parts_ from look and pose; each part is then drawn with the matching
// pieces of the figure model, or as a primitive if there are none.
void SceneRenderer::AddCharacter(const engine::GameObject& o, const engine::Renderer* r,
                                 const engine::Bounds& b, const engine::Camera& camera, float dt) {
    // The floor of 0.1 keeps empty bounds from a division by zero where the width is set against
    // the height below.
    float height = std::max(b.size().y, 0.1f);
    float width = std::max(b.size().x, b.size().z);
    Vec3 feet{b.center.x, b.min().y, b.center.z};

    Walker& w = walkers_[o.handle().index];
    // A new or returning character starts from where it stands now, so the jump from its old place
    // does not count as speed. Seen last in frame 97, at frame 100 it is reset; seen in frame 99
    // it is not.
    if (w.seenFrame == 0 || w.seenFrame + 1 < frame_) w.lastPosition = feet;
    w.seenFrame = frame_;
    float speed = 0;
    bool interacting = false;
    const engine::Animator* animator = o.GetComponent<engine::Animator>();
    if (animator == nullptr) animator = o.GetComponentInParent<engine::Animator>();
    Vec3 moved = feet - w.lastPosition;
    moved.y = 0;
    // Smoothed, because the distance per frame jitters: at 60 frames a second each frame closes
    // about a sixth of the gap. A paused frame with dt 0 is left out, as it would divide by zero.
    if (dt > 0) w.speed = engine::Lerp(w.speed, moved.Length() / dt, std::min(1.0f, dt * 10));
    w.lastPosition = feet;
    // The Animator's value wins over the measured one, multiplied by its playback speed. Without a
    // "Speed" parameter the movement decides.
    if (animator != nullptr && animator->isActiveAndEnabled() && animator->HasParameter("Speed")) {
        speed = animator->GetFloat("Speed") * animator->speed();
        if (animator->HasParameter("Interact")) interacting = animator->GetBool("Interact");
    } else {
        speed = w.speed;
    }
    speed = std::max(speed, 0.0f);
    FigurePose pose;
    // The second argument is the size relative to a character 2 high, for which it is 1. StepRate
    // below gets the same value, so stride and cadence belong together.
    pose.stride = StrideFor(speed, height / 2.0f);
    if (pose.stride < 0.05f) {
        // Settle the legs when standing instead of freezing mid-step.
        float nearest = std::round(w.phase / engine::kPi) * engine::kPi;
        // Glides to the closest multiple of pi instead of jumping: a phase of 4.0 is 1.27 pi, so
        // it settles back to 3.14.
        w.phase = engine::Lerp(w.phase, nearest, std::min(1.0f, dt * 8));
    } else {
        w.phase += StepRate(speed, height / 2.0f) * dt;
    }
    pose.phase = w.phase;
    // Shifts each character's clock by 0 to 16 seconds according to its handle, so that a crowd
    // does not move in unison while standing.
    pose.time = static_cast<float>(engine::Time::time()) + static_cast<float>(o.handle().index % 17);
    pose.interacting = interacting;

    // Face where the object faces, upright whatever the object's tilt.
    Vec3 f = o.transform().forward();
    f.y = 0;
    // An object pointing straight up or down has no level direction left, and a zero vector gives
    // no rotation, so it falls back to the default facing.
    Quat facing = f.SqrLength() > 1e-6f ? Quat::LookRotation(f.Normalized()) : Quat::Identity();
    // Scaled evenly by the height, so the figure is laid out in units of one body height with its
    // origin between the feet.
    Matrix4 root = Matrix4::TRS(feet, facing, {height, height, height});
    // A width of 0.45 of the height is the figure's normal build: 0.9 wide and 2 high gives 1. The
    // limits hold back very thin or very wide bounds.
    float widthScale = std::clamp((width / height) / 0.45f, 0.8f, 1.6f);
    // The renderer's first material dresses the figure, a second one is its skin; a character
    // mesh's name picks the outfit.
    FigureLook look = FigureLook::ForCharacter(r != nullptr ? r->MaterialColor() : Color{}, o.handle().index);
    if (r != nullptr) {
        std::vector<engine::AssetRef<engine::Material>> materials = r->materials();
        // The second slot may exist and still be empty, so both are tested before it replaces the
        // look's skin.
        if (materials.size() > 1 && materials[1]) look.skin = materials[1]->color;
        if (r->Type().IsA(engine::SkinnedMeshRenderer::StaticType()))
            look.style = FigureLook::StyleForMesh(static_cast<const engine::SkinnedMeshRenderer*>(r)->mesh());
    }
    parts_.clear();
    BuildFigure(root, widthScale, look, pose, parts_);
    float depth = Depth(camera, b.center);
    const LoadedModel* figure = models_.Get(kFigureModel);
    for (const FigurePart& p : parts_) {
        bool modelled = false;
        if (figure != nullptr)
            for (const ModelPiece& piece : figure->pieces) {
                // No break follows a match: several pieces of the model can share a node, one for
                // each of its materials, and all of them belong to the part.
                if (piece.node != p.piece) continue;
                modelled = true;
                // The character's own colours go on the pieces' "main", "skin" and "hair".
                Color c = piece.material == "main"   ? p.color
                          : piece.material == "skin" ? look.skin
                          : piece.material == "hair" ? look.hair
                                                     : piece.color;
                Item item;
                item.mesh = piece.mesh;
                item.model = p.model * piece.local;
                item.color = c;
                item.depth = depth;
                item.aoBase = feet.y;
                item.aoHeight = height * 0.25f;
                figures_.push_back(item);
            }
        // A part that the model lacks, or every part if the model cannot be read, is drawn as a
        // primitive. The low-detail shapes will do here, as the limbs are small.
        if (modelled) continue;
        Item item;
        item.mesh = p.skirt ? PrimitiveMeshes::kSkirt : PrimitiveMeshes::MeshIndex(p.shape, true);
        item.model = p.model;
        item.color = p.color;
        item.depth = depth;
        item.aoBase = feet.y;
        item.aoHeight = height * 0.25f;
        figures_.push_back(item);
    }
    // Characters stand on a soft round shadow of their own rather than in the shadow map: a
    // crowd of small limbs would cost the map more than all the furniture.
    blobs_.push_back({feet, std::max(width, height * 0.35f) * 0.95f});
    ++counts_.characters;
}

// Queues a camera-facing quad for the sprite. Its size comes from the transform, while its colour
// is the sprite's tint multiplied by the material's.
void SceneRenderer::AddSprite(const engine::GameObject& o, const engine::Renderer& r,
                              const engine::Camera& camera) {
    const auto& sr = static_cast<const engine::SpriteRenderer&>(r);
    Matrix4 m = WorldMatrix(o.transform());
    Vec3 center = m.MultiplyPoint3x4({0, 0, 0});
    // The length of a transformed unit axis is the world scale along it, parents included and
    // whatever the rotation.
    float sx = (m.MultiplyPoint3x4({1, 0, 0}) - center).Length();
    float sy = (m.MultiplyPoint3x4({0, 1, 0}) - center).Length();
    // Also keeps the division by sy further down from meeting a zero.
    if (sx < 1e-5f || sy < 1e-5f) return;
    Color tint = sr.color();
    Color mat = r.MaterialColor();
    tint = {tint.r * mat.r, tint.g * mat.g, tint.b * mat.b, tint.a * mat.a};
    if (tint.a <= 0.005f) return;
    const Texture& picture = textures_.Sprite(sr.sprite());
    Billboard bb;
    bb.center = center;
    bb.halfSize = {sx * 0.5f, sy * 0.5f};
    bb.color = tint;
    bb.depth = Depth(camera, center);
    if (picture) {
        bb.texture = picture.id;
        // Keep the picture's proportions inside the sprite's box.
        float aspect = static_cast<float>(picture.width) / static_cast<float>(std::max(picture.height, 1));
        bb.halfSize.x = bb.halfSize.y * aspect * (sx / sy);
    } else {
        // With no picture to show, the plain card is drawn in its place, and the position, height,
        // sprite and tint are noted in placeholders_.
        bb.texture = textures_.card().id;
        placeholders_.push_back({center, sy, sr.sprite(), tint});
    }
    // A sprite whose middle is not beyond the near plane is not drawn, though it still counts in
    // the statistics.
    if (bb.depth > camera.nearClipPlane) billboards_.push_back(bb);
    ++counts_.sprites;
}

// Finds the floor point the camera looks at and builds an orthographic light view around it. It
// sets focus_, focusRadius_ and lightViewProj_, which UseLit and the shadow pass read afterwards.
void SceneRenderer::FitShadow(const engine::Camera& camera) {
    const engine::Transform& ct = camera.transform();
    Vec3 origin = ct.position(), forward = ct.forward();
    // The lamp and the shadow box follow what the camera looks at: the floor under its gaze.
    float ground = 0;
    // Solves for where the gaze meets height 0: from 10 up with forward.y = -0.5 it travels 20. A
    // level gaze would divide by almost nothing and gets -1 instead.
    float t = std::fabs(forward.y) > 1e-3f ? (ground - origin.y) / forward.y : -1;
    // Looking up, level or at a point very far off gives no useful spot, so one 20 units ahead is
    // taken.
    if (t <= 0 || t > 200) t = 20;
    focus_ = origin + forward * t;
    float distance = std::max(t, 1.0f);
    // A distance of 20 gives a box reaching 23 units to each side; nearer than about 7 the minimum
    // of 8 applies. A bigger box spreads the same texels more thinly, which makes shadows coarser.
    float radius = std::clamp(distance * 1.15f, 8.0f, 90.0f);
    focusRadius_ = radius * 0.75f;

    Vec3 toLight = look_.toLight.Normalized();
    // With the light almost overhead, the usual up direction would be parallel to the view and
    // leave the rotation undefined, so forward takes its place.
    Quat q = Quat::LookRotation(-toLight, std::fabs(toLight.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
    // Snap the box to whole shadow-map texels so the edges do not crawl as the camera moves.
    float texel = 2 * radius / static_cast<float>(shadowSize_);
    // The snapping is done in the light's own axes, where texels lie along x and y. With texels of
    // 0.02, an x of 1.234 is 61.7 texels and becomes 62, or 1.24. The depth along the light needs
    // no snapping.
    Vec3 local = q.Inverse() * focus_;
    local.x = std::round(local.x / texel) * texel;
    local.y = std::round(local.y / texel) * texel;
    Vec3 center = q * local;
    // The light's eye sits 120 units back and the planes are at 40 and 200, so things up to 80
    // units before or behind the centre are caught.
    constexpr float kBack = 120.0f;
    Vec3 eye = center + toLight * kBack;
    // The engine looks along +z and OpenGL's projection along -z, hence the flip as the last step
    // of the view.
    Matrix4 view = Matrix4::Scale({1, 1, -1}) * Matrix4::Rotate(q.Inverse()) * Matrix4::Translate(-eye);
    Matrix4 projection =
        Matrix4::Orthographic(-radius, radius, -radius, radius, kBack - 80.0f, kBack + 80.0f);
    lightViewProj_ = projection * view;
}

// Fills the shadow map from the opaque casters and the translucent items, whose shader drops what
// is under half opaque. The figures between them in the list are skipped, as they have blobs
// instead. Clearing works only with depth writes on, which is how the other passes leave them.
void SceneRenderer::DrawShadowPass() {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Pushes the stored depths a little away from the light, so that a lit surface does not shadow
    // itself in stripes. The lit shader adds a bias of its own.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    depth_.Use();
    depth_.Set("uLightViewProj", lightViewProj_);
    // Works as a split because Render sorted the casters to the front; if all cast, it is the end
    // of the list.
    auto casters = std::find_if(opaque_.begin(), opaque_.end(), [](const Item& i) { return !i.castsShadow; });
    DrawRuns(0, static_cast<std::size_t>(casters - opaque_.begin()));
    DrawRuns(opaque_.size() + figures_.size(), instances_.size());
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Sets the whole state of the lit program, uniforms and shadow map alike, so it can be called
// again after another program has been in use.
void SceneRenderer::UseLit(const engine::Camera& camera) {
    lit_.Use();
    Matrix4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();
    lit_.Set("uViewProj", viewProj);
    lit_.Set("uLightViewProj", lightViewProj_);
    lit_.Set("uToLight", look_.toLight.Normalized());
    Color light = Brighter(look_.lightColor, look_.lightIntensity);
    lit_.Set("uLightColor", Vec3{light.r, light.g, light.b});
    lit_.Set("uSkyColor", Vec3{look_.skyColor.r, look_.skyColor.g, look_.skyColor.b});
    lit_.Set("uGroundColor", Vec3{look_.groundColor.r, look_.groundColor.g, look_.groundColor.b});
    lit_.Set("uCameraPos", camera.transform().position());
    // Fog takes the backdrop's colour, so that distant things fade into it.
    Color bg = Backdrop(&camera);
    lit_.Set("uFogColor", Vec3{bg.r, bg.g, bg.b});
    // With a focus radius of 17.25, fog is complete at 103.5 units and begins at about 57, or
    // sooner if the camera's far plane is closer.
    float far = std::min(camera.farClipPlane, focusRadius_ * 6.0f);
    lit_.Set("uFog", engine::Vec2{far * 0.55f, far});
    glUniform4f(lit_.Location("uFocus"), focus_.x, focus_.y, focus_.z, focusRadius_);
    lit_.Set("uShadowTexel", 1.0f / static_cast<float>(shadowSize_));
    SetLamps();
    lit_.Set("uVignette",
             Vec3{look_.vignette, 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_)});
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    lit_.Set("uShadowMap", 0);
}

// Gathers lamps greedily: each joins the first group whose middle is less than a unit away, or
// starts a new one. The middle moves as lamps join, so the result can depend on their order. A
// group keeps the colour of its first lamp.
void SceneRenderer::SetLamps() {
    // The candles of one chandelier light the room as one lamp: glowing pieces a metre apart
    // or less are gathered, then the nearest few to the view are kept.
    struct Group {
        Vec3 sum;
        Color color;
        float strength = 0;
        int count = 0;
        Vec3 center() const { return sum * (1.0f / static_cast<float>(count)); }
    };
    std::vector<Group> groups;
    for (const Lamp& l : lamps_) {
        auto near = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
            return (g.center() - l.position).SqrLength() < 1.0f;
        });
        // The new group has count 0 for a moment, and center() divides by it; the lines below
        // raise it before anyone asks.
        if (near == groups.end()) near = groups.insert(groups.end(), Group{{}, l.color, 0, 0});
        near->sum = near->sum + l.position;
        near->strength += l.strength;
        ++near->count;
    }
    std::sort(groups.begin(), groups.end(), [this](const Group& a, const Group& b) {
        return (a.center() - focus_).SqrLength() < (b.center() - focus_).SqrLength();
    });
    constexpr std::size_t kLamps = 6;  // as the lit shader's kLamps
    std::array<float, kLamps * 4> places{};
    std::array<float, kLamps * 3> colors{};
    const std::size_t n = std::min(groups.size(), kLamps);
    for (std::size_t i = 0; i < n; ++i) {
        const Group& g = groups[i];
        // Three candles of 1.5 add up to 4.5 and are held to 4, which gives a reach of 3 + 1.2 * 4
        // = 7.8 units. Without the cap a large chandelier would flood the room.
        float strength = std::min(g.strength, 4.0f);
        Vec3 c = g.center();
        places[i * 4 + 0] = c.x;
        places[i * 4 + 1] = c.y;
        places[i * 4 + 2] = c.z;
        places[i * 4 + 3] = 3.0f + 1.2f * strength;
        // Linear light, as the shader works: the colour squared.
        colors[i * 3 + 0] = g.color.r * g.color.r * 0.35f * strength;
        colors[i * 3 + 1] = g.color.g * g.color.g * 0.35f * strength;
        colors[i * 3 + 2] = g.color.b * g.color.b * 0.35f * strength;
    }
    // The shader loops only up to this count, so the zeroed slots behind it are not read.
    glUniform1i(lit_.Location("uLampCount"), static_cast<GLint>(n));
    glUniform4fv(lit_.Location("uLamps"), static_cast<GLsizei>(kLamps), places.data());
    glUniform3fv(lit_.Location("uLampColors"), static_cast<GLsizei>(kLamps), colors.data());
}

// Draws the instances from begin up to but not including end, one call per stretch of equal
// meshes: 2, 2, 5 becomes two of mesh 2 and one of mesh 5. Reaching the end closes the last run,
// and is tested first so that no entry beyond the range is read. An empty range draws nothing.
void SceneRenderer::DrawRuns(std::size_t begin, std::size_t end) {
    std::size_t runStart = begin;
    for (std::size_t i = begin + 1; i <= end; ++i)
        if (i == end || instanceMeshes_[i] != instanceMeshes_[runStart]) {
            meshes_.DrawInstanced(instanceMeshes_[runStart], runStart, i - runStart);
            ++counts_.drawCalls;
            runStart = i;
        }
}

// Lays a dark dot on the floor under each character, all in one draw. It runs after the solids
// with the depth test still on, so furniture in front hides the blobs.
void SceneRenderer::DrawBlobs(const engine::Camera& camera) {
    if (blobs_.empty()) return;
    batch_.clear();
    for (const Blob& b : blobs_) {
        // Flat on the floor, a hair above it so it never fights the floor for depth.
        Vec3 c = b.feet + Vec3{0, 0.015f, 0};
        // Two triangles per blob; each row holds the signs for x and z, then the texture
        // coordinates.
        const std::array<std::array<float, 4>, 6> corners{
            {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}, {-1, -1, 0, 1}, {1, 1, 1, 0}, {-1, 1, 0, 0}}};
        for (const auto& k : corners) {
            Vec3 p = c + Vec3{k[0] * b.radius, 0, k[1] * b.radius};
            batch_.insert(batch_.end(), {p.x, p.y, p.z, k[2], k[3], 0.08f, 0.02f, 0.03f, 0.75f});
        }
    }
    billboard_.Use();
    billboard_.Set("uViewProj", camera.projectionMatrix() * camera.worldToCameraMatrix());
    billboard_.Set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures_.dot().id);
    glBindVertexArray(quadVao_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Overlapping blobs darken each other instead of competing for depth, and what is drawn later
    // is not cut off by them.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative offsets pull the blob towards the viewer, which helps where the small lift is too
    // little for the depth buffer to resolve at a distance.
    glPolygonOffset(-1.0f, -2.0f);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(float)), batch_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size() / 9));
    ++counts_.drawCalls;
    batch_.clear();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::DrawBillboards(const engine::Camera& camera) {
    const engine::Transform& ct = camera.transform();
    // Quads built from the camera's own axes face it squarely, whatever the object's rotation.
    Vec3 right = ct.right(), up = ct.up();
    // r and u are half the quad's width and height as vectors. It only appends to batch_; nothing
    // is drawn before flush.
    auto quad = [this](Vec3 c, Vec3 r, Vec3 u, Color col) {
        const std::array<std::array<float, 4>, 6> corners{
            {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}, {-1, -1, 0, 1}, {1, 1, 1, 0}, {-1, 1, 0, 0}}};
        for (const auto& k : corners) {
            Vec3 p = c + r * k[0] + u * k[1];
            batch_.insert(batch_.end(), {p.x, p.y, p.z, k[2], k[3], col.r, col.g, col.b, col.a});
        }
    };
    // Draws what has gathered with one texture and empties the batch, so the next texture starts
    // clean. An empty batch costs no call.
    auto flush = [this](GLuint texture) {
        if (batch_.empty()) return;
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(float)), batch_.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size() / 9));
        batch_.clear();
        ++counts_.drawCalls;
    };

    billboard_.Use();
    billboard_.Set("uViewProj", camera.projectionMatrix() * camera.worldToCameraMatrix());
    billboard_.Set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(quadVao_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);

    // Far to near, as blending needs, which is also why each sprite gets a draw of its own instead
    // of being grouped by texture.
    std::sort(billboards_.begin(), billboards_.end(),
              [](const Billboard& a, const Billboard& b) { return a.depth > b.depth; });
    for (const Billboard& b : billboards_) {
        quad(b.center, right * b.halfSize.x, up * b.halfSize.y, b.color);
        flush(b.texture);
    }

    // Particles: soft dots that fade and shrink over their last third of life.
    for (const engine::ParticleSystem* ps : systems_) {
        for (const engine::Particle& p : ps->particles()) {
            // A particle without a lifetime counts as finished, fades to 0 and is skipped below.
            float life = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            // Full strength until 0.65 of its life, half at 0.825 and gone at 1.
            float fade = 1.0f - std::clamp((life - 0.65f) / 0.35f, 0.0f, 1.0f);
            // Appears at 40 percent of its size and is full grown after a tenth of its life.
            float grow = std::min(1.0f, 0.4f + life * 6.0f);
            float half = p.size * 0.5f * grow * (0.6f + 0.4f * fade);
            Color c = p.color;
            c.a *= fade;
            if (c.a <= 0.005f || half <= 0) continue;
            quad(p.position, right * half, up * half, c);
            ++counts_.particles;
        }
    }
    // The blend mode matters only when flush draws, so it can be set after the quads are gathered.
    // Adding light gives the same sum in any order, so the particles need no sorting and go out in
    // one draw.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);  // particles glow a little where they overlap
    flush(textures_.dot().id);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::DrawBackdrop(const engine::Camera* camera) {
    Color bg = Backdrop(camera);
    // With the depth test off nothing is written to the depth buffer either, so the scene is drawn
    // over the backdrop at any distance.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    backdrop_.Use();
    backdrop_.Set("uTop", Brighter(bg, 1.25f));
    backdrop_.Set("uBottom", Color{bg.r * 0.55f, bg.g * 0.5f, bg.b * 0.5f, 1});
    backdrop_.Set("uDarken", look_.vignette);
    // A window with no height counts as 1 high, to avoid dividing by zero.
    float aspect = static_cast<float>(width_) / static_cast<float>(std::max(height_, 1));
    backdrop_.Set("uAspect", engine::Vec2{aspect, 1});
    glBindVertexArray(emptyVao_);
    // One triangle with corners at (-1, -1), (3, -1) and (-1, 3) covers the screen, with no
    // diagonal seam as two would have.
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace desktop
