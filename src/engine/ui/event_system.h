#pragma once
// The pointer ray cast against interface elements and the dispatch of presses
// and clicks. Positions are screen pixels with the origin at the bottom-left
// corner, y up. Input feeds plain pointer events through PointerDown, Move
// and Up; game code asks IsPointerOverUI before acting on the world, so a tap
// on a button does not also pick what lies behind it.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"

namespace engine {

struct UiSystem;

struct RaycastResult {
  // Valid for the call only: a result must not be kept across frames.
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  int sortingOrder = 0;
  int depth = 0;  // drawing order inside the canvas; higher lies on top
  Vector2 screenPosition{0, 0};
};

class EventSystem {
 public:
  explicit EventSystem(UiSystem& ui) : ui_(ui) {}
  // The event system of the current engine.
  static EventSystem& current();

  // Every raycast target under the point, topmost first: by canvas (overlay
  // canvases above camera ones, then higher sortingOrder, then later in the
  // hierarchy), then by drawing order inside the canvas.
  void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results);
  // The topmost element under the point, or none.
  GameObject* RaycastTop(Vector2 screenPoint);
  bool IsPointerOverUI(Vector2 screenPoint);
  // At the pointer's last known position.
  bool IsPointerOverUI(int pointerId);
  // The pointer's current press began over an interface element.
  bool PressStartedOverUI(int pointerId) const;

  void PointerDown(int pointerId, Vector2 position);
  void PointerMove(int pointerId, Vector2 position);
  void PointerUp(int pointerId, Vector2 position);
  // A press taken away (a cancelled touch): no click.
  void PointerCancel(int pointerId);

  // World-space canvases are projected to the screen through their canvas's
  // camera (the main camera when it names none); this replaces that mapping.
  std::function<bool(Camera* camera, Vector3 world, Vector2& screen)> worldToScreen;

 private:
  struct Pointer {
    Vector2 position{0, 0};
    Vector2 pressPosition{0, 0};
    Ref<Selectable> press;
    bool down = false;
    bool overUiAtPress = false;
  };
  Selectable* HandlerAt(Vector2 screenPoint);
  Selectable* HandlerOf(GameObject* top);
  std::vector<RaycastResult> scratch_;
  std::vector<RaycastResult> hits_;  // one canvas's hits, scratch of RaycastAll
  UiSystem& ui_;
  std::unordered_map<int, Pointer> pointers_;
};

}  // namespace engine
