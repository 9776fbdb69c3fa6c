#pragma once
// Per-engine state of the interface: the canvases taking part, the screen the
// screen-space canvases lay out against, and the event system. Made on first
// use; its engine owns it, so it goes with it.
#include <memory>
#include <vector>

#include "engine/ui/color.h"

namespace engine {

class Canvas;
class Engine;
class EventSystem;

struct UiSystem {
  std::vector<Canvas*> canvases;  // in order of activation
  // The root canvases that take part, bottom first: the one order in which
  // the interface is drawn and (from the top) hit. Canvases drawn as
  // overlays (a camera canvas without its camera too) lie above the others,
  // world canvases drawn on top above the depth-tested ones; then a higher
  // sortingOrder, then (drawn on top) nearer to the camera, then later in
  // the hierarchy.
  std::vector<Canvas*> DrawOrder() const;
  Vector2 screenSize{540, 960};
  std::unique_ptr<EventSystem> events;
  Engine* engine = nullptr;

  ~UiSystem();
  static std::shared_ptr<UiSystem> Shared(Engine& engine);
  // The system of the current engine, made on first use.
  static UiSystem& Current();
  static UiSystem& For(Engine& engine);
};

}  // namespace engine
