/*
 * Sends the mouse position through the current event system into the one list that results() owns;
 * IsOnUi refills that list too, so calling it replaces hits still held from RaycastMouse.
 */
#include "game/hud/ui_helper.h"

#include "engine/input/input.h"

std::vector<engine::RaycastResult>& UiHelper::results() {
  static std::vector<engine::RaycastResult> list;
  return list;
}

std::vector<engine::RaycastResult>& UiHelper::RaycastMouse() {
  std::vector<engine::RaycastResult>& list = results();
  // Emptied first so that no hit from the previous call can pass for a new one.
  list.clear();
  const glm::vec3 p = engine::Input::mousePosition();
  engine::EventSystem::current().RaycastAll(engine::Vector2(p.x, p.y), list);
  return list;
}

bool UiHelper::IsOnUi() {
  for (const engine::RaycastResult& r : RaycastMouse())
    if (r.gameObject) return true;
  return false;
}
