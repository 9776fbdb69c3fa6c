#include "util/input_extensions.h"

#include "engine/core/screen.h"
#include "engine/input/input.h"

namespace Template::Extensions {

glm::vec2 InputExtensionMethods::GetDragDirection(const glm::vec2& clickPoint) {
  const glm::vec3 p = engine::Input::mousePosition();
  auto sign = [](float pointer, float click) { return pointer < click ? -1.0f : (pointer > click ? 1.0f : 0.0f); };
  return {sign(p.x, clickPoint.x), sign(p.y, clickPoint.y)};
}

}  // namespace Template::Extensions

namespace Template::Scripts::InputHelper {

glm::vec2 InputNormalized::GetMousePos() {
  const glm::vec3 p = engine::Input::mousePosition();
  const int w = engine::Screen::width(), h = engine::Screen::height();
  // A screen of no size (before a window reports one) gives the origin.
  if (w <= 0 || h <= 0) return {0, 0};
  return {p.x / static_cast<float>(w), p.y / static_cast<float>(h)};
}

}  // namespace Template::Scripts::InputHelper
