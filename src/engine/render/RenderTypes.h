#pragma once
namespace engine {

// Registers the renderers, particle systems and cameras under the names scenes use.
void RegisterRenderTypes();

}  // namespace engine
