#pragma once
// Pointer input, sampled once per frame at its start. Between frames, sources
// (the window's events, a script for tests and the autoplay bot) queue raw
// events; sampling turns them into this frame's state: buttons pressed,
// held and released, the pointer position, and the touches with their phases.
//
// A press and its release in the same frame are split over two frames so the
// press is never lost. With simulateMouseWithTouches (on by default) the first
// touch also drives mouse button 0 and the pointer position.
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace engine {

using Vector2 = glm::vec2;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};       // pixels from the bottom-left corner
  Vector2 deltaPosition{0, 0};  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };

// A raw event. Positions are pixels from the bottom-left corner: a window's
// coordinates, which count from the top, are turned over by its feeder.
struct InputEvent {
  enum class Kind { MouseMove, MouseDown, MouseUp, TouchDown, TouchMove, TouchUp, TouchCancel };
  Kind kind = Kind::MouseMove;
  Vector2 position{0, 0};
  int button = 0;   // mouse events
  int fingerId = 0; // touch events

  static InputEvent MouseMove(Vector2 p) { return {Kind::MouseMove, p, 0, 0}; }
  static InputEvent MouseDown(Vector2 p, int button = 0) { return {Kind::MouseDown, p, button, 0}; }
  static InputEvent MouseUp(Vector2 p, int button = 0) { return {Kind::MouseUp, p, button, 0}; }
  static InputEvent TouchDown(int id, Vector2 p) { return {Kind::TouchDown, p, 0, id}; }
  static InputEvent TouchMove(int id, Vector2 p) { return {Kind::TouchMove, p, 0, id}; }
  static InputEvent TouchUp(int id, Vector2 p) { return {Kind::TouchUp, p, 0, id}; }
  static InputEvent TouchCancel(int id) { return {Kind::TouchCancel, {0, 0}, 0, id}; }
};

// Where raw events come from. Poll is called once per frame, at sampling,
// and hands over the events that arrived since the last call.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Poll(std::vector<InputEvent>& out) = 0;
};

class Input {
 public:
  static constexpr int kMouseButtons = 3;

  // Events for the next sampling (the window's event loop calls this).
  static void Push(const InputEvent& e);
  // Sources polled at every sampling, in the order added.
  static void AddSource(std::shared_ptr<InputSource> source);
  static void RemoveSource(const std::shared_ptr<InputSource>& source);
  // Hears, once per sampling, the events that arrived for it (pushed and
  // polled, in the order they are applied; an event put off to the next frame
  // is heard once, when it arrived). Recording and replays use it; empty
  // removes it.
  static void SetRecorder(std::function<void(const std::vector<InputEvent>&)> recorder);

  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  // Pixels from the bottom-left corner; z is 0.
  static glm::vec3 mousePosition();

  static int touchCount();
  static Touch GetTouch(int index);  // index 0..touchCount-1, in the order fingers came down
  static const std::vector<Touch>& touches();
  static bool touchSupported();
  static void touchSupported(bool value);
  static bool simulateMouseWithTouches();
  static void simulateMouseWithTouches(bool value);

  // The device the game runs on; settable so tests and the bot can play a phone.
  static RuntimePlatform platform();
  static void platform(RuntimePlatform p);

  // Forgets all state and queued events (the sources stay).
  static void Reset();
};

}  // namespace engine
