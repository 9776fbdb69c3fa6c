/*
 * Builds gestures as a queue of frames and plays one of them per Poll. The gesture methods append
 * to the end and return the object, so calls chain and play one after another; an empty frame
 * still uses up a Poll, which is how Wait makes pauses. Once the queue is empty, Poll adds
 * nothing.
 */
#include "engine/input/scripted_input.h"

#include <algorithm>

namespace engine {

ScriptedInput& ScriptedInput::Frame(std::vector<InputEvent> events) {
  frames_.push_back(std::move(events));
  return *this;
}

ScriptedInput& ScriptedInput::Wait(int frames) {
  for (int i = 0; i < frames; ++i) frames_.emplace_back();
  return *this;
}

ScriptedInput& ScriptedInput::Click(Vector2 p) { return Press(p).Release(p); }
ScriptedInput& ScriptedInput::Press(Vector2 p) { return Frame({InputEvent::MouseMove(p), InputEvent::MouseDown(p)}); }
ScriptedInput& ScriptedInput::Release(Vector2 p) { return Frame({InputEvent::MouseUp(p)}); }

ScriptedInput& ScriptedInput::Drag(Vector2 from, Vector2 to, int steps) {
  Press(from);
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    // t ends at exactly 1, so the last move lands on the target: 0 to 100 in 4 steps gives 25, 50,
    // 75 and 100. At least one step keeps the division valid.
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    Frame({InputEvent::MouseMove(from + (to - from) * t)});
  }
  return Release(to);
}

ScriptedInput& ScriptedInput::Tap(Vector2 p, int id) {
  Frame({InputEvent::TouchDown(id, p)});
  return Frame({InputEvent::TouchUp(id, p)});
}

ScriptedInput& ScriptedInput::TouchDrag(Vector2 from, Vector2 to, int steps, int id) {
  Frame({InputEvent::TouchDown(id, from)});
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    Frame({InputEvent::TouchMove(id, from + (to - from) * t)});
  }
  return Frame({InputEvent::TouchUp(id, to)});
}

void ScriptedInput::Poll(std::vector<InputEvent>& out) {
  if (frames_.empty()) return;
  out.insert(out.end(), frames_.front().begin(), frames_.front().end());
  frames_.pop_front();
}

}  // namespace engine
