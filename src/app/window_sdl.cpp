#include <chrono>
#include <iostream>

#include "app/window.h"
#include "engine/audio/audio.h"
#include "engine/audio_sdl/sdl_audio_device.h"
#include "engine/audio_sdl/sdl_haptics.h"
#include "engine/camera/camera.h"
#include "engine/core/screen.h"
#include "engine/effects/effects_system.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/line_renderer.h"
#include "engine/effects/trail_renderer.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/gl/effects_pass.h"
#include "engine/gl/gl_renderer.h"
#include "engine/render/render_system.h"
#include "engine/gl/ui_pass.h"
#include "engine/gl/window.h"
#include "util/components.h"

namespace app {
namespace {

// Time and sound stop while the window has no focus and go on as they were
// on return.
class FocusPause : public engine::WindowListener {
 public:
  explicit FocusPause(engine::Engine& e, bool ignorePointer) : engine_(e), ignorePointer_(ignorePointer) {}
  void OnFocusChanged(bool focused) override {
    if (!focused && !paused_) {
      saved_ = engine_.timeScale;
      engine_.timeScale = 0;
      engine::Audio::pause(true);
      paused_ = true;
    } else if (focused && paused_) {
      engine_.timeScale = saved_;
      engine::Audio::pause(false);
      paused_ = false;
    }
  }
  void OnResized(int width, int height) override { SetScreenSize(width, height); }
  // Mouse and fingers reach the game through the input layer, as on a phone.
  void OnPointer(const engine::PointerEvent& e) override {
    using engine::InputEvent;
    if (ignorePointer_) return;
    if (e.pointerId < 0) {
      switch (e.phase) {
        case engine::PointerPhase::Began: engine::Input::Push(InputEvent::MouseDown(e.position, e.button)); break;
        case engine::PointerPhase::Moved: engine::Input::Push(InputEvent::MouseMove(e.position)); break;
        case engine::PointerPhase::Ended:
        case engine::PointerPhase::Canceled: engine::Input::Push(InputEvent::MouseUp(e.position, e.button)); break;
      }
      return;
    }
    switch (e.phase) {
      case engine::PointerPhase::Began: engine::Input::Push(InputEvent::TouchDown(e.pointerId, e.position)); break;
      case engine::PointerPhase::Moved: engine::Input::Push(InputEvent::TouchMove(e.pointerId, e.position)); break;
      case engine::PointerPhase::Ended: engine::Input::Push(InputEvent::TouchUp(e.pointerId, e.position)); break;
      case engine::PointerPhase::Canceled: engine::Input::Push(InputEvent::TouchCancel(e.pointerId)); break;
    }
  }

  static void SetScreenSize(int width, int height) {
    engine::Screen::SetSize(width, height);  // cameras read it
    engine::Canvas::SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
  }

 private:
  engine::Engine& engine_;
  bool ignorePointer_ = false;
  float saved_ = 1;
  bool paused_ = false;
};

constexpr int kUnshownFrameRate = 60;

}  // namespace

int RunWindowed(const Options& options, engine::Engine& engine, const FrameHooks& hooks) {
  const bool capture = !options.screenshot.empty();
  engine::WindowOptions windowOptions;
  windowOptions.visible = !capture;
  windowOptions.width = options.width;
  windowOptions.height = options.height;
  windowOptions.partialPresent = true;
  std::string error;
  auto window = engine::Window::Create(windowOptions, &error);
  if (!window) {
    std::cerr << "breachline: cannot open the window: " << error << "\n";
    return 1;
  }
  auto renderer = engine::GLRenderer::Create(window->drawableWidth(), window->drawableHeight(), &error);
  if (!renderer) {
    std::cerr << "breachline: cannot draw in the window: " << error << "\n";
    return 1;
  }
  renderer->Resize(window->drawableWidth(), window->drawableHeight(), window->pixelScale());
  renderer->windowKeepsPicture(window->presentsByCopying());
  FocusPause::SetScreenSize(window->drawableWidth(), window->drawableHeight());
  // A window plays sound; without a sound device the silent back end takes over.
  if (!capture) {
    engine::UseSdlAudioDevice();
    engine::Audio::PreferBackend(engine::AudioBackend::Device);
    engine::UseSystemHaptics();  // a rumble device where there is one
  }
  // Both systems exist before the first frame: the passes never make them
  // from inside the engine's render stage.
  std::weak_ptr<engine::EffectsSystem> effects = engine::EffectsSystem::For(engine);
  const bool drawsEffects =
      engine::InstallEffectsPass(*renderer, [effects](const engine::FrameContext&, std::vector<engine::EffectBatch>& out) {
        auto fx = effects.lock();
        if (!fx) return;
        for (const engine::ParticleSystem* p : fx->particles) engine::AppendParticles(*p, out);
        for (const engine::TrailRenderer* t : fx->trails) engine::AppendTrail(*t, engine::Time::time(), out);
        for (const engine::LineRenderer* l : fx->lines) engine::AppendLine(*l, out);
      }, &error) != 0;
  if (!drawsEffects || !engine::InstallUiPass(*renderer, &error)) {
    std::cerr << "breachline: cannot draw in the window: " << error << "\n";
    return 1;
  }
  engine::RenderSystem system(engine, *renderer);
  // The screenshot tool of the utility library captures through this system.
  Project::Utils::CaptureScreenShot::SetRenderSystem(engine, &system);
  struct Unregister {
    engine::Engine& e;
    ~Unregister() { Project::Utils::CaptureScreenShot::SetRenderSystem(e, nullptr); }
  } unregister{engine};
  FocusPause pause(engine, hooks.ignorePointer);
  window->SetListener(&pause);
  // By default, the first frame after start-up: the first scene hands over to
  // the level reached after its three frames of set-up.
  if (capture) system.CaptureFrame(options.screenshot, options.atFrame < 0 ? 6 : options.atFrame);

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  long long frames = 0;
  int exitCode = 0;
  bool presented = true;
  // One frame per call: the host loop decides when the next one starts.
  auto frame = [&]() -> bool {
    if (window->closeRequested()) return false;
    window->PollEvents();
    if (renderer->width() != window->drawableWidth() || renderer->height() != window->drawableHeight())
      renderer->Resize(window->drawableWidth(), window->drawableHeight(), window->pixelScale());
    // A capture runs on the fixed frame time, so the same frame looks the same.
    const auto now = Clock::now();
    const float real = std::chrono::duration<float>(now - last).count();
    last = now;
    float dt = capture ? static_cast<float>(options.fixedDt) : real;
    if (hooks.frameTime) dt = hooks.frameTime(dt);
    engine.Frame(dt);
    ++frames;
    if (capture && system.captureResult()) {
      if (!*system.captureResult()) std::cerr << "breachline: cannot write " << options.screenshot << "\n";
      exitCode = *system.captureResult() ? 0 : 1;
      return false;
    }
    if (hooks.afterFrame && !hooks.afterFrame()) return false;
    if (options.frames && frames >= *options.frames) return false;
    // An unchanged picture is not shown again (on a software rasteriser the
    // copy into the window costs more than the frame), unless the window
    // lost what it showed.
    presented = renderer->pictureChanged();
    if (window->TakeRepaintRequest() && !presented) presented = renderer->ShowAgain();
    if (presented && window->presentsByCopying()) {
      for (const glm::ivec4& a : renderer->changedAreas()) window->PresentArea(a.x, a.y, a.z, a.w);
    } else if (presented) {
      window->Present();
    }
    return true;
  };
  // A capture steps on the fixed frame time, so waiting for the clock would
  // only make a late frame slow to reach. Without a cap, frames that show
  // nothing still keep to the display's pace rather than spinning.
  engine::RunFrameLoop(*window, frame, [capture, &presented] {
    if (capture) return 0;
    const int fps = engine::Application::targetFrameRate();
    return fps > 0 || presented ? fps : kUnshownFrameRate;
  });
  return exitCode;
}

}  // namespace app
