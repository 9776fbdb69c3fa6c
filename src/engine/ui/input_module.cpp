/*
 * Translates each frame's sampled input into pointer events. Any touch claims the whole frame;
 * without one, the mouse's primary button is followed, using state kept between frames to pair
 * each release with a forwarded press.
 */
#include "engine/ui/input_module.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"

namespace engine {
namespace {

// Must differ from every touch's fingerId, as the event system tells pointers apart by this
// number.
constexpr int kMousePointer = -1;

struct Module {
  bool mouseDown = false;
  Vector2 lastMouse{0, 0};

  void Step() {
    EventSystem& events = EventSystem::current();
    if (Input::touchCount() > 0) {
      for (const Touch& t : Input::touches()) {
        switch (t.phase) {
          case TouchPhase::Began: events.PointerDown(t.fingerId, t.position); break;
          case TouchPhase::Moved: events.PointerMove(t.fingerId, t.position); break;
          case TouchPhase::Stationary: break;
          case TouchPhase::Ended: events.PointerUp(t.fingerId, t.position); break;
          case TouchPhase::Canceled: events.PointerCancel(t.fingerId); break;
        }
      }
      return;
    }
    const glm::vec3 m = Input::mousePosition();
    const Vector2 p{m.x, m.y};
    if (Input::GetMouseButtonDown(0)) {
      events.PointerDown(kMousePointer, p);
      mouseDown = true;
    } else if (mouseDown && Input::GetMouseButton(0) && p != lastMouse) {
      events.PointerMove(kMousePointer, p);
    }
    // Not an else branch, so a press and release sampled in the same frame are both sent, in that
    // order.
    if (Input::GetMouseButtonUp(0) && mouseDown) {
      events.PointerUp(kMousePointer, p);
      mouseDown = false;
    }
    lastMouse = p;
  }
};

}  // namespace

void InputModule::Attach(Engine& engine) {
  if (engine.findCtx<Module>()) return;
  // The stage captures a raw pointer, so the engine's context must keep the module alive while the
  // stage can run.
  Module* module = engine.ctx<Module>([] { return std::make_shared<Module>(); }).get();
  // After the input layer samples (order -100), before anything else reads it.
  engine.AddStage(Stage::Input, [module] { module->Step(); }, StageOrder::kInputModule);
}

}  // namespace engine
