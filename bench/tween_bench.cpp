// Frames of N running tweens: move tweens on N objects, endless yoyo, so the
// count stays N. The frame is the whole engine frame of a scene that holds
// nothing but the tweened objects.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"

namespace {

void BM_TweenFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::LogCapture quiet;
  engine::Engine e;
  e.SetBuildList({{"Bench", [n](engine::Scene& s) {
                     for (int i = 0; i < n; ++i) s.CreateGameObject("box");
                   }}});
  e.LoadSceneNow(0);
  int i = 0;
  for (engine::GameObject* go : e.activeScene().GetRootGameObjects()) {
    const float f = static_cast<float>(i++);
    engine::Tweens::Move(go->transform(), {f, 1, 2}, 1 + 0.001f * f)
        .SetEase(engine::Ease::OutQuad)
        .SetLoops(-1, engine::LoopType::Yoyo);
  }
  e.Frame(1.0f / 60);
  for (auto _ : state) e.Frame(1.0f / 60);
  if (engine::Tweens::ActiveCount() != n) state.SkipWithError("tweens ended");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The bare engine frame of the same scene without tweens, to tell the tweens'
// own cost from the frame's.
void BM_EmptyFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::LogCapture quiet;
  engine::Engine e;
  e.SetBuildList({{"Bench", [n](engine::Scene& s) {
                     for (int i = 0; i < n; ++i) s.CreateGameObject("box");
                   }}});
  e.LoadSceneNow(0);
  for (auto _ : state) e.Frame(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
