/*
 * Hands the concrete renderers, the particle system and the camera to the type registry in one
 * call; Renderer itself is abstract.
 */
#include "engine/render/RenderTypes.h"

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

void RegisterRenderTypes() {
    TypeRegistry::RegisterAll<MeshRenderer, SpriteRenderer, SkinnedMeshRenderer, ParticleSystem, Camera>();
}

}  // namespace engine
