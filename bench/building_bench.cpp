// A building of 4 sections of 3 floors from content (doors, windows with
// their panes, a citizen per section, bags and coins, two enemies a floor),
// one 1/60 s frame at a time: idle during the fight, and while the first
// section's three entrances open with a fighter at each.
#include <benchmark/benchmark.h>

#include "app/app.h"
#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/building/citizen.h"
#include "game/building/door_controller.h"
#include "game/building/money_bag.h"
#include "game/building/window_controller.h"
#include "game/levels/game_state_controller.h"
#include "game/units/attack_controller.h"

namespace {

constexpr const char* kScene = "scenes/test/building_bench.json";
constexpr float kFrame = 1.0f / 60.0f;

struct Building {
  engine::LogCapture quiet;
  engine::assets::Content content{app::FindContent(BREACHLINE_CONTENT_DIR)};
  engine::Engine e;
  std::string problems;

  Building() {
    app::RegisterGameTypes();
    e.SetBuildList({{"Bench", [this](engine::Scene& s) {
                       for (const auto& p : content.BuildScene(kScene, s)) problems += p.Line() + "\n";
                     }}});
  }
  // A fresh level, its start-up waits over and the fight on at section 0.
  void Start() {
    e.LoadSceneNow(0);
    for (int i = 0; i < 20; ++i) e.Frame(kFrame);
    e.activeScene().FindObjectOfType<GameStateController>()->isAttack = true;
  }
  // Fighters at the three entrances of section 0, every floor ready.
  void Storm() {
    auto* a = e.activeScene().FindObjectOfType<AttackController>();
    a->interactableBottomHasUnit = a->interactableMiddleHasUnit = a->interactableTopHasUnit = true;
    const char* names[] = {"Fighter A", "Fighter C", "Fighter D"};
    for (int f = 0; f < 3; ++f)
      if (engine::GameObject* go = e.activeScene().FindByName(names[f]))
        go->transform().position(engine::Vector3(-0.7f, 3.0f * f + 0.25f, 0));
  }
  void Report(benchmark::State& state) {
    engine::Scene& s = e.activeScene();
    state.counters["doors"] = static_cast<double>(s.FindObjectsOfType<DoorController>().size());
    state.counters["windows"] = static_cast<double>(s.FindObjectsOfType<WindowController>().size());
    state.counters["citizens"] = static_cast<double>(s.FindObjectsOfType<Citizen>().size());
    state.counters["bags"] = static_cast<double>(s.FindObjectsOfType<MoneyBag>().size());
    state.counters["objects"] = static_cast<double>(s.objectCount());
  }
  bool Check(benchmark::State& state) {
    if (!problems.empty()) {
      state.SkipWithError(("the bench building has problems:\n" + problems).c_str());
      return false;
    }
    if (e.activeScene().FindObjectsOfType<DoorController>().size() + 
            e.activeScene().FindObjectsOfType<WindowController>().size() != 12) {
      state.SkipWithError("the bench building does not hold 12 entrances");
      return false;
    }
    return true;
  }
};

void BM_BuildingIdleFrame(benchmark::State& state) {
  Building b;
  b.Start();
  if (!b.Check(state)) return;
  for (auto _ : state) b.e.Frame(kFrame);
  b.Report(state);
}
BENCHMARK(BM_BuildingIdleFrame)->Unit(benchmark::kMicrosecond);

// Each level runs 4 s of openings (doors count down and kick, the window
// opens and its pane turns a target), then a fresh level is loaded untimed.
void BM_BuildingOpeningFrame(benchmark::State& state) {
  Building b;
  b.Start();
  if (!b.Check(state)) return;
  b.Storm();
  int frames = 0;
  long long opened = 0;
  for (auto _ : state) {
    b.e.Frame(kFrame);
    if (++frames == 240) {
      state.PauseTiming();
      for (DoorController* d : b.e.activeScene().FindObjectsOfType<DoorController>()) opened += d->isOpen();
      for (WindowController* w : b.e.activeScene().FindObjectsOfType<WindowController>()) opened += w->isOpen();
      b.Start();
      b.Storm();
      frames = 0;
      state.ResumeTiming();
    }
  }
  b.Report(state);
  state.counters["entrances opened"] = static_cast<double>(opened);
}
BENCHMARK(BM_BuildingOpeningFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
