/*
 * Installs the layer names, then rebuilds the collision matrix from the content.
 */
#include "engine/physics/layer_settings.h"

#include "engine/core/layers.h"
#include "engine/physics/physics.h"

namespace engine {

void ApplyLayerSettings(const assets::LayerSettings& layers) {
  LayerMask::SetNames(layers.names);
  // The list below only adds ignores, so pairs ignored earlier must be cleared first.
  for (int a = 0; a < LayerMask::kLayers; ++a)
    for (int b = 0; b < LayerMask::kLayers; ++b) Physics::IgnoreLayerCollision(a, b, false);
  for (auto [a, b] : layers.ignoredCollisions) Physics::IgnoreLayerCollision(a, b);
}

}  // namespace engine
