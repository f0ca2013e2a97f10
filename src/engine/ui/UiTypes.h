#pragma once
namespace engine {

// Registers the canvas, layout and interface element classes under the names scenes use.
void RegisterUiTypes();

}  // namespace engine
