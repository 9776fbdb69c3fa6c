// Frames with N routines each resumed once per frame.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace {

// The counter gives each resume a visible effect.
struct Ticker : engine::MonoBehaviour {
  long long ticks = 0;
  engine::Routine Loop() {
    while (true) {
      ++ticks;
      // The loop has no exit, so a routine suspends here each round and the number of live
      // routines stays at n.
      co_await engine::NextFrame{};
    }
  }
};

void BM_ResumeRoutines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::Engine e;
  e.SetBuildList({{"Bench", [n](engine::Scene& s) {
                     for (int i = 0; i < n; ++i) s.CreateGameObject("t")->AddComponent<Ticker>();
                   }}});
  e.LoadSceneNow(0);
  // Starting the routines happens before the timed loop, so only resuming them is measured.
  for (Ticker* t : e.activeScene().FindObjectsOfType<Ticker>()) t->StartCoroutine(t->Loop());
  for (auto _ : state) e.Frame(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_ResumeRoutines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
