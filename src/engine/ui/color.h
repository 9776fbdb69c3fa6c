#pragma once
// Colours are straight RGBA in 0..1 (the same alias as the effects layer's).
#include <glm/glm.hpp>

namespace engine {

using Color = glm::vec4;
using Vector2 = glm::vec2;

}  // namespace engine
