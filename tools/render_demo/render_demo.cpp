// render_demo [--screenshot FILE] [--at-frame N] [--shadows off|hard|soft] [--size WxH]
// Opens the demo level in a window (close it, or Ctrl+C), or writes one
// frame to FILE and exits. Without a display: SDL_VIDEODRIVER=offscreen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo_scene.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gl/gl_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/gl/window.h"

using namespace engine;

namespace {

// Freezes game time while the window is out of focus by setting the engine's time scale to 0.
// Frames go on being run and drawn. It holds the engine by reference, so the engine must outlive
// it.
class PauseOnFocus : public WindowListener {
 public:
  explicit PauseOnFocus(Engine& e) : engine_(e) {}
  void OnFocusChanged(bool focused) override {
    // The scale is saved before the next line overwrites it, so a scale other than 1 comes back
    // when focus returns.
    if (!focused) saved_ = engine_.timeScale;
    engine_.timeScale = focused ? saved_ : 0;
  }

 private:
  Engine& engine_;
  // Starts at 1 so that a focus event arriving before any loss of focus leaves time running at
  // normal speed.
  float saved_ = 1;
};

int Usage() {
  std::fprintf(stderr, "usage: render_demo [--screenshot FILE] [--at-frame N] [--shadows off|hard|soft] [--size WxH]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string screenshot;
  long long atFrame = 3;
  WindowOptions options;
  options.title = "Breachline render demo";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given last, without its value, matches none of the branches below and ends in the
    // usage message.
    const bool more = i + 1 < argc;
    if (a == "--screenshot" && more) {
      screenshot = argv[++i];
    } else if (a == "--at-frame" && more) {
      atFrame = std::atoll(argv[++i]);
    } else if (a == "--shadows" && more) {
      const std::string q = argv[++i];
      if (q == "off") QualitySettings::shadows(ShadowQuality::Disable);
      else if (q == "hard") QualitySettings::shadows(ShadowQuality::HardOnly);
      else if (q == "soft") QualitySettings::shadows(ShadowQuality::All);
      else return Usage();
    } else if (a == "--size" && more) {
      // Both numbers must be read: "800x600" yields 2, while "800x" yields 1 and is refused.
      if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) return Usage();
    } else {
      return Usage();
    }
  }
  if (!screenshot.empty()) options.visible = false;

  std::string error;
  auto window = Window::Create(options, &error);
  if (!window) {
    std::fprintf(stderr, "render_demo: %s\n", error.c_str());
    return 1;
  }
  auto renderer = GLRenderer::Create(window->drawableWidth(), window->drawableHeight(), &error);
  if (!renderer) {
    std::fprintf(stderr, "render_demo: %s\n", error.c_str());
    return 1;
  }
  renderer->Resize(window->drawableWidth(), window->drawableHeight(), window->pixelScale());

  Engine engine;
  engine.targetFrameRate = 60;
  engine.SetBuildList({{"Demo", BuildDemoLevel}});
  engine.LoadSceneNow(0);
  RenderSystem system(engine, *renderer);
  PauseOnFocus pause(engine);
  window->SetListener(&pause);
  // Requested before the loop starts, so that even an early frame number is still ahead.
  if (!screenshot.empty()) system.CaptureFrame(screenshot, atFrame);

  int exitCode = 0;
  // Runs until the step returns false. The close request is read before polling, so a close that
  // arrives in this round's poll ends the loop in the next one.
  RunFrameLoop(*window, [&] {
    if (window->closeRequested()) return false;
    window->PollEvents();
    // Compared every round, so the renderer follows the window when its drawable size changes.
    if (renderer->width() != window->drawableWidth() || renderer->height() != window->drawableHeight())
      renderer->Resize(window->drawableWidth(), window->drawableHeight(), window->pixelScale());
    engine.Frame(1.0f / 60);
    // The result stays empty until the capture has been tried. It then holds whether the file was
    // written, which becomes the exit status.
    if (!screenshot.empty() && system.captureResult()) {
      exitCode = *system.captureResult() ? 0 : 1;
      return false;
    }
    window->Present();
    return true;
  }, [] { return Application::targetFrameRate(); });
  return exitCode;
}
