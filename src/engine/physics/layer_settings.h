#pragma once
// The content's layer table put to work: the layer names and which layers'
// colliders ignore each other (every other pair collides).
#include "engine/assets/content.h"

namespace engine {

void ApplyLayerSettings(const assets::LayerSettings& layers);

}  // namespace engine
