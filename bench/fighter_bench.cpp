// A frame of fighters from the shipped prefabs, half of each side, with their
// animators, joints, bars and skins, physics included: how the cost grows from
// 10 to 80 fighters. Nothing else stands in the scene but a ground.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/app.h"
#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"
#include "engine/platform/player_prefs.h"
#include "framework/injection/mono_di.h"
#include "framework/time/wait_system.h"
#include "game/hud/money_system.h"
#include "game/units/health_system.h"
#include "game/units/unit.h"

namespace {

void BM_FighterFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::LogCapture quiet;
  app::RegisterGameTypes();
  const auto dataDir = std::filesystem::temp_directory_path() / "breachline-fighter-bench";
  engine::PlayerPrefs::SetDataFolder(dataDir);
  engine::assets::Content content(app::FindContent(""));
  engine::assets::Problems problems;
  app::ApplyLayers(content.Layers(problems));
  engine::Engine e;
  const char* prefabs[4] = {"prefabs/melee_fighter.json", "prefabs/shooting_fighter.json", "prefabs/enemy_melee.json",
                            "prefabs/enemy_shooting.json"};
  engine::GameObject* templates[4] = {};
  for (int i = 0; i < 4; ++i) templates[i] = content.LoadTemplate(prefabs[i], problems);
  if (!problems.empty()) {
    state.SkipWithError(problems.front().Line().c_str());
    return;
  }
  // The game destroys a fighter that leaves the world (one that walks off the
  // ground's end in a long run): hold them by reference.
  std::vector<engine::Ref<HealthSystem>> fighters;
  e.SetBuildList({{"fighters", [&](engine::Scene& s) {
                     engine::GameObject* sys = s.CreateGameObject("System");
                     sys->AddComponent<Template::Scripts::DI::MonoDI>();
                     sys->AddComponent<Template::Scripts::WaitSystem>();
                     sys->AddComponent<MoneySystem>();
                     engine::GameObject* ground = s.CreateGameObject("Ground");
                     // The player's side walks along +x once the fight starts: a
                     // ground long enough for a long run (minutes of game time).
                     ground->transform().position({0, -0.5f, 0});
                     ground->AddComponent<engine::BoxCollider>()->size({4000, 1, 40});
                     for (int i = 0; i < count; ++i) {
                       const bool enemy = i % 2 == 1;
                       const int kind = (i / 2) % 2;
                       // Each fighter in its own lane: the cost is their own, not a pile-up's.
                       const engine::Vector3 at(1.5f * static_cast<float>(i / 2), 0, enemy ? 6.0f : -6.0f);
                       engine::GameObject* f = engine::Instantiate(templates[(enemy ? 2 : 0) + kind]);
                       f->transform().position(at + engine::Vector3(0, 0, 0.02f * static_cast<float>(i % 7)));
                       auto* unit = f->GetComponent<Unit>();
                       unit->unitLevel = 1 + i % 8;
                       fighters.push_back(f->GetComponent<HealthSystem>());
                     }
                   }}});
  e.LoadSceneNow(0);
  auto& bus = Template::Scripts::DI::MonoDI::Instance()->signal();
  e.Frame(1.0f / 60);
  bus.Fire(OnStartGame{.IsGameStarted = true});
  bus.Fire(OnOpenDoor{.DoorSector = 0, .DoorFloor = 0});  // every enemy's room: all bodies loose
  for (int i = 0; i < 60; ++i) e.Frame(1.0f / 60);
  std::size_t next = 0;
  for (auto _ : state) {
    // A hit a frame somewhere in the crowd: bars come and go as in a fight.
    if (HealthSystem* h = fighters[next++ % fighters.size()].get()) h->DecreaseHP(0, false);
    e.Frame(1.0f / 60);
  }
  std::size_t bodies = 0, hinges = 0, left = 0;
  for (const auto& ref : fighters)
    if (HealthSystem* h = ref.get()) {
      ++left;
      bodies += h->GetComponentsInChildren<engine::Rigidbody>().size();
      hinges += h->GetComponentsInChildren<engine::HingeJoint>().size();
    }
  state.counters["fighters"] = static_cast<double>(fighters.size());
  state.counters["left"] = static_cast<double>(left);
  state.counters["bodies"] = static_cast<double>(bodies);
  state.counters["hinges"] = static_cast<double>(hinges);
  // Seconds of a frame per fighter.
  state.counters["per_fighter"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FighterFrame)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond);

}  // namespace
