#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context, portrait
// by default, resizable and high-DPI aware. It turns the close button, Ctrl+C
// and SIGTERM into one close request, reports focus changes (the game pauses
// while it has no focus) and forwards pointer and touch input to a listener.
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {

struct WindowOptions {
  std::string title = "Breachline";
  int width = 540, height = 960;  // window points
  bool resizable = true;
  bool highDpi = true;
  bool vsync = true;
  bool visible = true;
  // On a software rasteriser that can, present by copying what changed (see
  // presentsByCopying) rather than by swapping.
  bool partialPresent = false;
};

enum class PointerPhase { Began, Moved, Ended, Canceled };

// Mouse pointers have id -1; touches count from 0 in the order they begin.
// Positions are drawable pixels from the bottom-left corner.
struct PointerEvent {
  int pointerId = -1;
  PointerPhase phase = PointerPhase::Began;
  glm::vec2 position{0};
  bool pressed = false;  // a button or finger is down
  int button = 0;        // 0 left, 1 right, 2 middle; 0 for touches
};

class WindowListener {
 public:
  virtual ~WindowListener() = default;
  virtual void OnPointer(const PointerEvent&) {}
  virtual void OnFocusChanged(bool /*focused*/) {}
  virtual void OnResized(int /*drawableWidth*/, int /*drawableHeight*/) {}
  virtual void OnCloseRequested() {}
};

// Ctrl+C and SIGTERM set a flag (nothing else happens in the handler); the
// window and the headless loop read it once per frame. Installing again is
// harmless; Uninstall puts the previous handlers back.
void InstallCloseSignalHandlers();
void UninstallCloseSignalHandlers();
bool CloseSignalReceived();
void ClearCloseSignal();

// Sleeps so that frames start at most `fps` times a second (fps <= 0: no cap).
class FramePacer {
 public:
  // Seconds to wait at `now` (seconds, any origin) before the next frame may
  // start; advances the schedule. A frame that ran late resets the schedule
  // rather than rushing to catch up.
  double Next(double now, int fps);
  void Wait(int fps);

 private:
  double due_ = -1;
};

class Window {
 public:
  // Null (with `error` set) when no window or no 3.3 context can be made.
  static std::unique_ptr<Window> Create(const WindowOptions& options = {}, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void SetListener(WindowListener* listener) { listener_ = listener; }
  // Handles pending window events and the close signals.
  void PollEvents();
  // Shows the drawn frame; never waits for the next one (see RunFrameLoop).
  void Present();
  // True once after the window was shown, uncovered or resized: what it
  // showed may be lost, so the last frame must be shown again even when the
  // picture did not change.
  bool TakeRepaintRequest();
  // Whether Present copies the drawn frame onto the window instead of
  // swapping buffers: the framebuffer then keeps its pixels from frame to
  // frame, and PresentArea shows a part of it (drawable pixels from the
  // bottom left). Without it, PresentArea presents the whole frame.
  bool presentsByCopying() const;
  void PresentArea(int x, int y, int width, int height);

  bool closeRequested() const { return closeRequested_; }
  void RequestClose();
  bool focused() const { return focused_; }
  int width() const;   // window points
  int height() const;
  int drawableWidth() const;  // pixels
  int drawableHeight() const;
  float pixelScale() const;
  bool vsync() const { return vsync_; }

 private:
  Window() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  WindowListener* listener_ = nullptr;
  bool closeRequested_ = false;
  bool repaint_ = true;
  bool focused_ = true;
  bool vsync_ = false;
};

// The desktop's host loop: calls `frame` once per frame until it returns
// false, starting frames at most `targetFrameRate()` times a second. The wait
// lies between frames, never inside one, so a browser build can call the same
// callback from its animation frame instead.
void RunFrameLoop(Window& window, const std::function<bool()>& frame, const std::function<int()>& targetFrameRate);

}  // namespace engine
