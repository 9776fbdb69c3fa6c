// A phone-sized frame under Mesa's software renderer with an interface of
// panels and labels and a few hundred particles on top of a small scene; the
// argument switches the interface and effects passes off (0) or on (1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/gl/effects_pass.h"
#include "engine/gl/gl_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/gl/ui_pass.h"
#include "engine/gl/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace {

using namespace engine;

// Canvas and cards are built whatever the benchmark's argument is, so its two runs load the same
// scene and differ only in the passes installed.
void BuildScreen(Scene& s) {
  GameObject* ground = s.CreateGameObject("Ground");
  ground->transform().localScale({40, 0.2f, 40});
  ground->AddComponent<MeshRenderer>()->material.color = {0.5f, 0.65f, 0.4f, 1};
  GameObject* cam = s.CreateGameObject("Camera");
  cam->tag("MainCamera");
  cam->transform().position({0, 6, -10});
  cam->transform().eulerAngles({25, 0, 0});
  cam->AddComponent<Camera>();
  GameObject* canvas = s.CreateGameObject("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  // Forty cards of a shape and a label each: a busy shop screen.
  for (int i = 0; i < 40; ++i) {
    GameObject* card = s.CreateGameObject("Card");
    card->transform().SetParent(&canvas->transform(), false);
    auto* rt = card->AddComponent<RectTransform>();
    rt->sizeDelta = {240, 160};
    // Four columns 260 apart and ten rows 180 apart, centred on zero: x runs from -390 to 390 and
    // y from -810 to 810. Card 6 is column 2, row 1, at (130, -630). Cards of 240 by 160 leave
    // gaps of 20.
    rt->anchoredPosition({static_cast<float>(i % 4) * 260 - 390, static_cast<float>(i / 4) * 180 - 810});
    auto* img = card->AddComponent<Image>();
    img->sprite = i % 2 ? "rounded" : "pill";
    img->color = {0.9f, 0.9f, 0.95f, 0.9f};
    GameObject* label = s.CreateGameObject("Label");
    label->transform().SetParent(&card->transform(), false);
    label->AddComponent<RectTransform>()->sizeDelta = {220, 140};
    auto* t = label->AddComponent<Text>();
    // The colour tag changes colour inside the line, and the number makes each of the forty
    // strings different.
    t->text = "Fighter <color=#E0533A>" + std::to_string(i + 1) + "</color>";
    t->fontSize = 40;
    t->alignment = TextAnchor::MiddleCenter;
  }
}

void BM_SoftwareGLInterfaceFrame(benchmark::State& state) {
  // A driver already set in the environment wins. Must run before the window is created.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WindowOptions options;
  options.visible = false;
  options.vsync = false;
  std::string error;
  auto window = Window::Create(options, &error);
  std::unique_ptr<GLRenderer> renderer;
  if (window) renderer = GLRenderer::Create(540, 960, &error);
  // Reached with a null renderer when either the window or the renderer could not be made; error
  // then holds the message.
  if (!renderer) {
    state.SkipWithError(("no OpenGL: " + error).c_str());
    return;
  }
  Engine e;
  e.SetBuildList({{"Screen", BuildScreen}});
  e.LoadSceneNow(0);
  // The same 540 by 960 as the renderer, so the interface is laid out for the surface it is drawn
  // on.
  Canvas::SetScreenSize({540, 960});
  EffectBatch sparks;
  for (int i = 0; i < 300; ++i) {
    // Each spark turns 2.39996 radians further and sits 0.02 further out, which spreads them in a
    // widening, rising spiral: spark 100 has radius 2 and height 2. The positions are computed
    // once and stay the same in every frame.
    const float a = static_cast<float>(i) * 2.39996f, r = 0.02f * static_cast<float>(i);
    sparks.billboards.push_back({{std::cos(a) * r, 1 + 0.01f * static_cast<float>(i), std::sin(a) * r}, 0.3f,
                                 {1, 0.6f, 0.2f, 0.8f}});
  }
  if (state.range(0)) {
    // The callback holds sparks by reference and appends a copy to out on each call, so sparks
    // must stay alive for as long as frames are drawn. That copy of 300 billboards is part of the
    // measured time.
    InstallEffectsPass(*renderer, [&](const FrameContext&, std::vector<EffectBatch>& out) { out.push_back(sparks); });
    InstallUiPass(*renderer);
  }
  RenderSystem system(e, *renderer);
  FrameImage image;
  for (auto _ : state) {
    e.Frame(1.0f / 60.0f);
    renderer->ReadPixels(image);  // waits for the frame to finish
  }
}
// Subtracting the time for 0 from the time for 1 gives the cost of the two passes together, not of
// either alone.
BENCHMARK(BM_SoftwareGLInterfaceFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
