// The shipped level drawn by Mesa's software renderer at 540x960, set up as
// the window does (scene, effects and interface passes). The argument picks
// what changes between frames: 0 nothing (an idle board), 1 the camera (the
// shadows, the scene and every canvas are drawn again, as in a fight), 2 one
// text of the heads-up display (the money counting up on a still scene).
// Wall time per frame, and the process's CPU across all threads, the
// rasteriser's included; "whole" is the share of frames whose scene was drawn
// whole.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/app.h"
#include "engine/assets/content.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/effects/effects_system.h"
#include "engine/effects/particle_system.h"
#include "engine/gl/effects_pass.h"
#include "engine/gl/gl_renderer.h"
#include "engine/gl/ui_pass.h"
#include "engine/gl/window.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_module.h"
#include "engine/ui/text.h"

namespace {
namespace fs = std::filesystem;
using namespace engine;

constexpr int kLevel = 1;
constexpr int kWidth = 540, kHeight = 960;

// The first active text under an overlay canvas: what the money counter is.
Text* OverlayText(Scene& scene) {
  for (Text* t : scene.FindObjectsOfType<Text>()) {
    for (Transform* p = &t->transform(); p; p = p->parent())
      if (auto* c = p->gameObject().GetComponent<Canvas>(); c && c->drawnAsOverlay()) return t;
  }
  return nullptr;
}

void BM_SoftwareGLLevelFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  LogCapture quiet;
  app::RegisterGameTypes();
  const fs::path saves = fs::temp_directory_path() / ("breachline-level-bench-" + std::to_string(getpid()));
  fs::create_directories(saves);
  PlayerPrefs::SetDataFolder(saves);
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{saves};

  const assets::Content content(BREACHLINE_CONTENT_DIR);
  assets::Problems problems = content.ValidateFile("scenes/level_01.json");
  std::vector<SceneEntry> build = content.MakeBuildList(problems);
  const assets::LayerSettings layers = content.Layers(problems);
  if (!problems.empty())
    return state.SkipWithError((std::to_string(problems.size()) + " problems, first: " + problems.front().Line()).c_str());
  app::ApplyLayers(layers);

  WindowOptions options;
  options.visible = false;
  options.vsync = false;
  options.width = kWidth;
  options.height = kHeight;
  std::string error;
  auto window = Window::Create(options, &error);
  std::unique_ptr<GLRenderer> renderer;
  if (window) renderer = GLRenderer::Create(kWidth, kHeight, &error);
  if (!renderer) return state.SkipWithError(("no OpenGL: " + error).c_str());

  Engine e;
  Screen::SetSize(kWidth, kHeight);
  Canvas::SetScreenSize({kWidth, kHeight});
  e.SetBuildList(std::move(build));
  InputModule::Attach(e);
  e.LoadSceneNow(kLevel);
  std::weak_ptr<EffectsSystem> effects = EffectsSystem::For(e);
  InstallEffectsPass(*renderer, [effects](const FrameContext&, std::vector<EffectBatch>& out) {
    if (auto fx = effects.lock())
      for (const ParticleSystem* p : fx->particles) AppendParticles(*p, out);
  });
  if (!InstallUiPass(*renderer, &error)) return state.SkipWithError(("no interface pass: " + error).c_str());
  RenderSystem system(e, *renderer);
  for (int i = 0; i < 30; ++i) e.Frame(1.0f / 60);  // start-up tweens settle

  Scene& scene = e.activeScene();
  const std::size_t objects = scene.objectCount();
  if (objects < 100) return state.SkipWithError(("the level built only " + std::to_string(objects) + " objects").c_str());
  Camera* camera = FindMainCamera(e);
  if (!camera) return state.SkipWithError("the level has no main camera");
  Text* counter = OverlayText(scene);
  const int mode = static_cast<int>(state.range(0));
  if (mode == 2 && !counter) return state.SkipWithError("the level shows no text on an overlay");

  // After the camera rig, before the frame is drawn.
  long long n = 0;
  const int stage = e.AddStage(
      Stage::Camera,
      [&] {
        ++n;
        if (mode == 1) {
          Transform& t = camera->transform();
          t.position(t.position() + Vector3(n % 2 ? 0.002f : -0.002f, 0, 0));
        } else if (mode == 2) {
          counter->text = std::to_string(1000 + n % 500);
        }
      },
      1000);
  FrameImage image;
  const long long whole = renderer->wholeFrames();
  for (auto _ : state) {
    e.Frame(1.0f / 60);
    renderer->ReadPixels(image);  // waits for the frame to finish
  }
  e.RemoveStage(stage);
  state.counters["whole"] = static_cast<double>(renderer->wholeFrames() - whole) / static_cast<double>(state.iterations());
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["draws"] = renderer->lastDrawCalls();
}
BENCHMARK(BM_SoftwareGLLevelFrame)
    ->ArgName("changes")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
