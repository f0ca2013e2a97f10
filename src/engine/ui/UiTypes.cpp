/*
 * Hands the canvas, rect transform, text, image, button and panel classes to the type registry in
 * one call.
 */
#include "engine/ui/UiTypes.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiTypes() { TypeRegistry::RegisterAll<Canvas, RectTransform, Text, Image, Button, Panel>(); }

}  // namespace engine
