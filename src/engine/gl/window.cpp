/*
 * Opens the SDL window with its OpenGL context, turns SDL's events into listener calls and puts
 * finished frames on the screen. Create builds everything in order, and Impl's destructor takes it
 * down in reverse. Each frame, PollEvents first reads the flag set by the signal handler, then
 * drains SDL's queue, noting in repaint_ whether the window lost its picture. Present or
 * PresentArea then shows the frame, by swapping or, on some software rasterisers, by copying, and
 * clears that note. RunFrameLoop calls the frame callback and lets FramePacer sleep between frames
 * against a running schedule.
 */
#include "engine/gl/window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <thread>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

// A handler can interrupt ordinary code between any two instructions; volatile sig_atomic_t is the
// type the language lets both sides use for a plain flag.
volatile std::sig_atomic_t gCloseSignal = 0;
bool gInstalled = false;
// What was in place before ours; meaningful only while gInstalled is true.
struct sigaction gPreviousInt {}, gPreviousTerm{};

// A second signal while the first is still unanswered ends the process the
// default way, so a stuck game can still be stopped.
extern "C" void OnCloseSignal(int sig) {
  // Reading the flag does not answer a signal; only ClearCloseSignal does. SIGINT and SIGTERM
  // share it, so a SIGTERM after an uncleared SIGINT ends the process too. The raised signal is
  // blocked while its own handler runs and strikes when the handler returns.
  if (gCloseSignal) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  gCloseSignal = 1;
}

}  // namespace

void InstallCloseSignalHandlers() {
  // A second installation would save our own handler as the previous one, and uninstalling would
  // then put ours back.
  if (gInstalled) return;
  struct sigaction sa {};
  sa.sa_handler = OnCloseSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, &gPreviousInt);
  sigaction(SIGTERM, &sa, &gPreviousTerm);
  gInstalled = true;
}

void UninstallCloseSignalHandlers() {
  if (!gInstalled) return;
  sigaction(SIGINT, &gPreviousInt, nullptr);
  sigaction(SIGTERM, &gPreviousTerm, nullptr);
  gInstalled = false;
}

bool CloseSignalReceived() { return gCloseSignal != 0; }
void ClearCloseSignal() { gCloseSignal = 0; }

// The schedule is a grid of due times. At 50 fps the period is 0.02: a first call at 10.000 waits
// 0 and sets due_ to 10.020; a call at 10.005 waits 0.015 and sets 10.040. A call at 10.100 is
// more than a period late, so the grid restarts there with no wait.
double FramePacer::Next(double now, int fps) {
  if (fps <= 0) {
    // Forgetting the schedule makes a cap that is switched on later start from its own first
    // frame.
    due_ = -1;
    return 0;
  }
  const double period = 1.0 / fps;
  if (due_ < 0 || now > due_ + period) due_ = now;  // first frame, or late: start afresh
  // A frame late by up to one period waits nothing but stays on the old grid, so small delays are
  // made up and the average rate holds.
  const double wait = std::max(0.0, due_ - now);
  due_ += period;
  return wait;
}

void FramePacer::Wait(int fps) {
  using Clock = std::chrono::steady_clock;
  // The steady clock never jumps when the system time is set, which would stretch or skip a wait.
  const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
  const double wait = Next(now, fps);
  // A sleep may last longer than asked; the next wait is counted from due_, not from the wake-up,
  // so the excess does not add up.
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // SDL's finger ids to the small ids the listener sees; holds only fingers that are down.
  std::map<SDL_FingerID, int> fingers;
  // GLX_MESA_copy_sub_buffer, on an X display (SDL's window is the drawable).
  using CopySubBuffer = void (*)(Display* display, XID drawable, int x, int y, int w, int h);
  // Null means frames are swapped; the present methods choose their way by this pointer alone.
  CopySubBuffer copySubBuffer = nullptr;
  Display* display = nullptr;
  XID drawable = 0;

  // A software rasteriser on X draws into memory and puts what it shows on
  // the window by copying: a rectangle costs its area, while a swap copies it
  // all and leaves the back buffer undefined.
  void FindCopySubBuffer() {
    // glGetString needs a current context, so Create calls this only after making it current.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer || !(std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"))) return;
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the struct the caller was built with, so it
    // must be filled in before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    using QueryExtensions = const char* (*)(Display* display, int screen);
    auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    if (!query) return;
    const char* extensions = query(info.info.x11.display, DefaultScreen(info.info.x11.display));
    // The extension list decides, since GLX may hand out an address for a function the display
    // does not support.
    if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) return;
    copySubBuffer = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    display = info.info.x11.display;
    drawable = info.info.x11.window;
  }
  // The context goes before its window and both before the video subsystem. Either may still be
  // null when Create failed halfway.
  ~Impl() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
  auto fail = [&](std::string message) -> std::unique_ptr<Window> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  // Our handlers, not SDL's: the same flag serves the headless loop.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Fails before Impl exists, so its destructor never quits a subsystem that was not started.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no video: ") + SDL_GetError());
  std::unique_ptr<Window> w(new Window());
  w->impl_ = std::make_unique<Impl>();
  // SDL uses these attributes when it makes the window and the context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  w->impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      std::max(options.width, 1), std::max(options.height, 1), flags);
  if (!w->impl_->window) return fail(std::string("no window: ") + SDL_GetError());
  w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
  if (!w->impl_->context) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
  SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
  // The swap interval belongs to the current context. vsync_ records what the driver accepted, not
  // what was asked for.
  w->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  if (options.partialPresent) w->impl_->FindCopySubBuffer();
  // Comes last, so a failed Create leaves the process's signal handling alone.
  InstallCloseSignalHandlers();
  return w;
}

// Defined here because unique_ptr can delete Impl only where its type is complete.
Window::~Window() = default;

void Window::RequestClose() {
  // One closing can arrive as a signal flag that stays set, a window close and SDL_QUIT; the
  // listener hears of it once.
  if (closeRequested_) return;
  closeRequested_ = true;
  if (listener_) listener_->OnCloseRequested();
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return w;
}
int Window::height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return h;
}
int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}
int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}
// Drawable pixels per window point: 540 points over 1080 pixels give 2.
float Window::pixelScale() const {
  const int w = width();
  return w > 0 ? static_cast<float>(drawableWidth()) / static_cast<float>(w) : 1.0f;
}

void Window::PollEvents() {
  if (CloseSignalReceived()) RequestClose();
  const float scale = pixelScale();
  const float dh = static_cast<float>(drawableHeight());
  const float dw = static_cast<float>(drawableWidth());
  auto pointer = [&](int id, PointerPhase phase, float x, float y, bool pressed, int button) {
    if (!listener_) return;
    PointerEvent e;
    e.pointerId = id;
    e.phase = phase;
    e.position = {x, y};
    e.pressed = pressed;
    e.button = button;
    listener_->OnPointer(e);
  };
  auto mouseButton = [](Uint8 b) { return b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : 0; };
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        RequestClose();
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            RequestClose();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Only changes are passed on. focused_ starts true, so gaining focus at startup is not
            // reported.
            if (focused_) {
              focused_ = false;
              if (listener_) listener_->OnFocusChanged(false);
            }
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!focused_) {
              focused_ = true;
              if (listener_) listener_->OnFocusChanged(true);
            }
            break;
          // SDL sends this for every size change and RESIZED in addition for some, so the listener
          // is told here alone.
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            repaint_ = true;
            if (listener_) listener_->OnResized(drawableWidth(), drawableHeight());
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_RESIZED:
            repaint_ = true;
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // the touch itself is reported
        // Mouse positions are points from the top. With a scale of 2 and a drawable 1920 high, y =
        // 100 becomes 1920 - 200 = 1720.
        pointer(-1, ev.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Began : PointerPhase::Ended,
                static_cast<float>(ev.button.x) * scale, dh - static_cast<float>(ev.button.y) * scale,
                ev.type == SDL_MOUSEBUTTONDOWN, mouseButton(ev.button.button));
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        pointer(-1, PointerPhase::Moved, static_cast<float>(ev.motion.x) * scale,
                dh - static_cast<float>(ev.motion.y) * scale, (ev.motion.state & SDL_BUTTON_LMASK) != 0, 0);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        auto& fingers = impl_->fingers;
        int id = 0;
        // A new finger takes the lowest free id: with 0 and 1 down and 0 lifted, the next one is 0
        // again.
        if (ev.type == SDL_FINGERDOWN) {
          while (std::any_of(fingers.begin(), fingers.end(), [&](const auto& f) { return f.second == id; })) ++id;
          fingers[ev.tfinger.fingerId] = id;
        } else {
          auto it = fingers.find(ev.tfinger.fingerId);
          if (it == fingers.end()) break;  // began before we were watching
          id = it->second;
          if (ev.type == SDL_FINGERUP) fingers.erase(it);
        }
        const PointerPhase phase = ev.type == SDL_FINGERDOWN   ? PointerPhase::Began
                                   : ev.type == SDL_FINGERUP ? PointerPhase::Ended
                                                             : PointerPhase::Moved;
        // SDL gives touches as fractions of the window, so they are multiplied by the drawable
        // size and not by the scale.
        pointer(id, phase, ev.tfinger.x * dw, dh - ev.tfinger.y * dh, ev.type != SDL_FINGERUP, 0);
        break;
      }
      default:
        break;
    }
  }
}

void Window::Present() {
  // Present and PresentArea hand over to each other on opposite conditions, so they cannot
  // recurse.
  if (impl_->copySubBuffer) return PresentArea(0, 0, drawableWidth(), drawableHeight());
  repaint_ = false;
  SDL_GL_SwapWindow(impl_->window);
}

bool Window::presentsByCopying() const { return impl_->copySubBuffer != nullptr; }

void Window::PresentArea(int x, int y, int w, int h) {
  if (!impl_->copySubBuffer) return Present();
  // Cleared even for an empty area, so the caller has to take the repaint request before it
  // presents.
  repaint_ = false;
  if (w > 0 && h > 0) impl_->copySubBuffer(impl_->display, impl_->drawable, x, y, w, h);
}

bool Window::TakeRepaintRequest() { return std::exchange(repaint_, false); }

// The rate is asked for after every frame, so a changed cap counts from the next wait. The pacer's
// first wait is zero and starts the schedule; a frame that returns false ends the loop without
// waiting.
void RunFrameLoop(Window&, const std::function<bool()>& frame, const std::function<int()>& targetFrameRate) {
  FramePacer pacer;
  while (frame()) pacer.Wait(targetFrameRate());
}

}  // namespace engine
