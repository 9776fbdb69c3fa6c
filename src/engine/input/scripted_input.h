#pragma once
// A source that plays a script of input, one step per frame: tests and the
// autoplay bot write gestures as frames of raw events.
//
//   auto script = std::make_shared<ScriptedInput>();
//   Input::AddSource(script);
//   script->Tap({100, 200});      // down this frame, up the next
//   script->Drag({100, 200}, {300, 200}, 10);
#include <deque>

#include "engine/input/input.h"

namespace engine {

class ScriptedInput : public InputSource {
 public:
  // One frame holding these events.
  ScriptedInput& Frame(std::vector<InputEvent> events);
  // Frames without events.
  ScriptedInput& Wait(int frames);

  // Mouse gestures with button 0.
  ScriptedInput& Click(Vector2 p);
  ScriptedInput& Press(Vector2 p);
  ScriptedInput& Release(Vector2 p);
  // Press at `from`, `steps` frames of moves ending at `to`, then release.
  ScriptedInput& Drag(Vector2 from, Vector2 to, int steps);

  // Touch gestures.
  ScriptedInput& Tap(Vector2 p, int fingerId = 0);
  ScriptedInput& TouchDrag(Vector2 from, Vector2 to, int steps, int fingerId = 0);

  bool done() const { return frames_.empty(); }
  int framesLeft() const { return static_cast<int>(frames_.size()); }

  void Poll(std::vector<InputEvent>& out) override;

 private:
  std::deque<std::vector<InputEvent>> frames_;
};

}  // namespace engine
