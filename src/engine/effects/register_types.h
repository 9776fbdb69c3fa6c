#pragma once
namespace engine {
// Particle systems, trails and lines as content names them, with curves and
// gradients as [time, value] keys. Idempotent.
void RegisterEffectsTypes();
}  // namespace engine
