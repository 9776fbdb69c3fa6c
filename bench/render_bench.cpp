// A frame of a static level-sized scene (N flat-coloured boxes, a sun, a
// camera): headless, and drawn by Mesa's software renderer offscreen.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/gl/gl_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/gl/window.h"

namespace {

using namespace engine;

// The scene is fixed by n alone, with no randomness, so both benchmarks that load it draw the same
// objects on each run.
void BuildBlocks(Scene& s, int n) {
  GameObject* ground = s.CreateGameObject("Ground");
  ground->transform().localScale({40, 0.2f, 40});
  ground->AddComponent<MeshRenderer>()->material.color = {0.5f, 0.65f, 0.4f, 1};
  for (int i = 0; i < n; ++i) {
    GameObject* go = s.CreateGameObject("Block");
    // Blocks fill layers of 10 by 10: i % 10 picks the column, the tens digit the row and i / 100
    // the layer. Block 137 is column 7, row 3, layer 1, at x 3.6, y 1.9, z 5.4.
    go->transform().position({static_cast<float>(i % 10) * 1.8f - 9, 0.6f + static_cast<float>(i / 100) * 1.3f,
                              static_cast<float>((i / 10) % 10) * 1.8f});
    auto* mr = go->AddComponent<MeshRenderer>();
    // Mixes two meshes in one scene; with n = 200, indices 0, 7 up to 196 give 29 spheres and 171
    // cubes.
    mr->primitive = i % 7 == 0 ? PrimitiveType::Sphere : PrimitiveType::Cube;
    mr->material.color = {0.3f + 0.07f * static_cast<float>(i % 10), 0.4f, 0.8f - 0.05f * static_cast<float>(i % 10), 1};
  }
  GameObject* sun = s.CreateGameObject("Sun");
  sun->transform().eulerAngles({50, -35, 0});
  sun->AddComponent<Light>()->shadows = LightShadows::Soft;
  GameObject* cam = s.CreateGameObject("Camera");
  cam->tag("MainCamera");
  cam->transform().position({0, 14, -14});
  cam->transform().eulerAngles({35, 0, 0});
  cam->AddComponent<Camera>();
}

void BM_HeadlessRenderFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine e;
  e.SetBuildList({{"Blocks", [n](Scene& s) { BuildBlocks(s, n); }}});
  e.LoadSceneNow(0);
  HeadlessRenderer renderer;
  // Declared after the engine and the renderer it is given, so it is destroyed before both.
  RenderSystem system(e, renderer);
  for (auto _ : state) e.Frame(1.0f / 60.0f);
  // Items are blocks, not frames: the rate is blocks per second, with the ground left out.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HeadlessRenderFrame)->Arg(200);

void BM_SoftwareGLRenderFrame(benchmark::State& state) {
  // The last argument 0 keeps a driver already chosen in the environment. This has to come before
  // the window is created, since SDL picks its video driver when video starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WindowOptions options;
  options.visible = false;
  options.vsync = false;
  std::string error;
  auto window = Window::Create(options, &error);
  std::unique_ptr<GLRenderer> renderer;
  // Without a window the renderer stays null, so both failures end in the one check below, with
  // the reason in error.
  if (window) renderer = GLRenderer::Create(540, 960, &error);
  if (!renderer) {
    state.SkipWithError(("no OpenGL: " + error).c_str());
    return;
  }
  const int n = static_cast<int>(state.range(0));
  Engine e;
  e.SetBuildList({{"Blocks", [n](Scene& s) { BuildBlocks(s, n); }}});
  e.LoadSceneNow(0);
  RenderSystem system(e, *renderer);
  FrameImage image;
  for (auto _ : state) {
    e.Frame(1.0f / 60.0f);
    renderer->ReadPixels(image);  // waits for the frame to finish
  }
  state.counters["draws"] = renderer->lastDrawCalls();
}
BENCHMARK(BM_SoftwareGLRenderFrame)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
