#pragma once
// Pointer helpers: the drag direction against a click point and the pointer
// position as a fraction of the screen.
#include <glm/glm.hpp>

namespace Template::Extensions {

struct InputExtensionMethods {
  // Per axis: -1 when the pointer lies left of/below clickPoint, +1 when
  // right of/above it, 0 when level.
  static glm::vec2 GetDragDirection(const glm::vec2& clickPoint);
};

}  // namespace Template::Extensions

namespace Template::Scripts::InputHelper {

struct InputNormalized {
  // The pointer position divided by the screen's width and height.
  static glm::vec2 GetMousePos();
};

}  // namespace Template::Scripts::InputHelper
