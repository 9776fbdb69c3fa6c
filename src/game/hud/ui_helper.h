#pragma once
// Is the pointer over an interface element? One shared result list, reused
// by every call: read it before the next call, on the main thread only.
#include <vector>

#include "engine/ui/event_system.h"

class UiHelper {
 public:
  static std::vector<engine::RaycastResult>& RaycastMouse();
  static bool IsOnUi();

 private:
  static std::vector<engine::RaycastResult>& results();
};
