// A fight frame of N fighters (half a side) from the content's test fighters:
// each pair faces off in its own lane, every fighter fights (its attack zone
// queried as the combat and movement do, several times a frame), one fighter
// in four shoots (bullets in flight), animators swing and strike, bodies are
// dynamic. Frames are 0.02 s so each holds one physics step: the costly
// frames of a 60 fps run. The split benchmarks time the queries, the physics
// step and the animators of the same fight alone; the rest of a frame is the
// scripts' own work.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/app.h"
#include "engine/animation/animator.h"
#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/world.h"
#include "framework/injection/mono_di.h"
#include "framework/time/wait_system.h"
#include "game/building/floor_manager_player.h"
#include "game/building/section_floor_controller.h"
#include "game/building/section_manager_enemy.h"
#include "game/levels/game_state_controller.h"
#include "game/units/animator_controller.h"
#include "game/units/attack_controller.h"
#include "game/units/bullet.h"
#include "game/units/combat_system.h"
#include "game/units/interact_zone_controller.h"
#include "game/units/move_controller_enemy_unit.h"
#include "game/units/move_controller_player_unit.h"
#include "game/units/unit.h"
#include "game/units/unit_animation_controller.h"
#include "game/units/unit_container.h"

namespace {

using namespace engine;

constexpr float kFrame = 0.02f;

constexpr const char* kFighterAnimator = R"({
  "parameters": [{"name": "isAttacking", "type": "bool"}, {"name": "attackIndex", "type": "int"},
                 {"name": "animationSpeed", "type": "float", "default": 1}],
  "clips": {"Idle": {"length": 1, "loop": true},
            "Attack": {"length": 0.8, "loop": true, "events": [{"time": 0.4, "function": "DamageUnit"}],
                       "curves": [{"path": "", "property": "localRotation",
                                   "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.4, "value": [0, 0, -20]},
                                            {"time": 0.8, "value": [0, 0, 0]}]}]}},
  "defaultState": "Idle",
  "states": [{"name": "Idle", "clip": "Idle"},
             {"name": "Attack", "clip": "Attack", "speedParameter": "animationSpeed"}],
  "transitions": [{"from": "Idle", "to": "Attack", "conditions": [{"parameter": "isAttacking", "mode": "if"}]},
                  {"from": "Attack", "to": "Idle", "conditions": [{"parameter": "isAttacking", "mode": "ifNot"}]}]
})";

const assets::Content& TheContent() {
  static const assets::Content content = [] {
    app::RegisterGameTypes();
    return assets::Content(app::FindContent(BREACHLINE_CONTENT_DIR));
  }();
  return content;
}

struct Fight {
  Engine engine;
  std::vector<Unit*> units;
  std::vector<Animator*> animators;
  int bullets = 0;

  // Empty when the fight was built; otherwise what went wrong.
  std::string Build(int fighters) {
    LogCapture quiet;
    const auto& content = TheContent();
    assets::Problems problems;
    GameObject* templates[4] = {content.LoadTemplate("prefabs/test/player_melee.json", problems),
                                content.LoadTemplate("prefabs/test/player_shooter.json", problems),
                                content.LoadTemplate("prefabs/test/enemy_melee.json", problems),
                                content.LoadTemplate("prefabs/test/enemy_shooter.json", problems)};
    if (!problems.empty()) return problems.front().Line();
    UnitContainer *playerFloor = nullptr, *enemyFloor = nullptr;
    engine.SetBuildList({{"Fight", [&](Scene& s) {
                            GameObject* sys = s.CreateGameObject("System");
                            sys->AddComponent<Template::Scripts::DI::MonoDI>();
                            sys->AddComponent<Template::Scripts::WaitSystem>();
                            s.CreateGameObject("GameState")->AddComponent<GameStateController>();
                            GameObject* ground = s.CreateGameObject("Ground");
                            ground->transform().position({0, -0.5f, 0});
                            ground->AddComponent<BoxCollider>()->size({40, 1, 200});
                            GameObject* side = s.CreateGameObject("PlayerSide");
                            GameObject* pf = s.CreateGameObject("Floor 0");
                            pf->transform().SetParent(&side->transform(), false);
                            playerFloor = pf->AddComponent<UnitContainer>();
                            side->AddComponent<FloorManagerPlayer>()->floors = {playerFloor};
                            auto* attack = side->AddComponent<AttackController>();
                            attack->floor1 = true;
                            GameObject* building = s.CreateGameObject("Building");
                            GameObject* section = s.CreateGameObject("Section 0");
                            section->transform().SetParent(&building->transform(), false);
                            GameObject* ef = s.CreateGameObject("Floor 0");
                            ef->transform().SetParent(&section->transform(), false);
                            enemyFloor = ef->AddComponent<UnitContainer>();
                            enemyFloor->isEnemyContainer = true;
                            auto* sfc = section->AddComponent<SectionFloorController>();
                            sfc->floors = {enemyFloor};
                            building->AddComponent<SectionManagerEnemy>()->sections = {sfc};
                          }}});
    engine.LoadSceneNow(0);
    auto controller = engine::AnimatorController::FromString(kFighterAnimator);
    for (int i = 0; i < fighters; ++i) {
      const bool player = i % 2 == 0;
      const int lane = i / 2;
      const bool shooter = lane % 4 == 3;
      GameObject* t = templates[(player ? 0 : 2) + (shooter ? 1 : 0)];
      GameObject* f = Instantiate(t, &(player ? playerFloor : enemyFloor)->transform());
      // Face to face in a lane of its own: melee pairs close enough to
      // strike, shooters far enough apart for their bullets to fly a while.
      const float gap = shooter ? 1.6f : 0.36f;
      f->transform().position({player ? -gap : gap, 0.6f, lane * 1.6f});
      Unit* u = f->GetComponent<Unit>();
      u->hp = 1000000;  // nobody dies while the frames are timed
      units.push_back(u);
      GameObject* model = &f->transform().Find("Model")->gameObject();
      auto* animator = model->AddComponent<Animator>();
      animator->runtimeAnimatorController(controller);
      animators.push_back(animator);
      auto* gate = f->AddComponent<UnitAnimationController>();
      auto* receiver = model->AddComponent<::AnimatorController>();
      receiver->unit = u;
      receiver->unitAnimationController = gate;
    }
    auto* bus = &engine.activeScene().FindByName("System")->GetComponent<Template::Scripts::DI::MonoDI>()->signal();
    for (int i = 0; i < 15; ++i) engine.Frame(kFrame);
    bus->Fire(OnStartGame{.IsGameStarted = true});
    engine.activeScene().FindObjectOfType<GameStateController>()->isAttack = true;
    bus->Fire(OnOpenDoor{.DoorSector = 0, .DoorFloor = 0});
    for (int i = 0; i < 100; ++i) engine.Frame(kFrame);  // 2 s: rooms open, swings under way
    int fighting = 0;
    for (Unit* u : units)
      if (u->GetComponent<CombatSystem>()->isFighting) ++fighting;
    if (fighting < fighters * 9 / 10)
      return std::to_string(fighting) + " of " + std::to_string(fighters) + " fighters are fighting";
    return {};
  }

  int CountBullets() {
    int n = 0;
    for (GameObject* r : engine.activeScene().GetRootGameObjects())
      if (r->GetComponent<Bullet>()) ++n;
    return n;
  }
};

// The zone reads of one frame: the combat's attack zone and ground probe,
// the movement's stop zone and ground probe, an enemy's move-to-enemy zone.
std::size_t QueryAsAFrameDoes(const std::vector<Unit*>& units) {
  std::size_t found = 0;
  for (Unit* u : units) {
    auto* zone = u->GetComponent<InteractZoneController>();
    found += zone->AttackColliders().size();
    found += zone->StopColliders().size();
    if (auto* m = u->GetComponent<MoveControllerPlayerUnit>()) {
      found += m->JumpCollider().size() * 2;
    } else if (auto* e = u->GetComponent<MoveControllerEnemyUnit>()) {
      found += e->JumpCollider().size() * 2;
      found += zone->MoveToEnemyColliders().size();
    }
  }
  return found;
}

void Report(benchmark::State& state, Fight& fight) {
  state.counters["fighters"] = static_cast<double>(fight.units.size());
  state.counters["us_per_fighter"] =
      benchmark::Counter(static_cast<double>(fight.units.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                         benchmark::Counter::OneK::kIs1000);
}

void BM_FightFrame(benchmark::State& state) {
  Fight fight;
  if (auto why = fight.Build(static_cast<int>(state.range(0))); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  LogCapture quiet;
  long long frames = 0, inFlight = 0;
  for (auto _ : state) {
    fight.engine.Frame(kFrame);
    if (++frames % 25 == 0) {
      state.PauseTiming();
      inFlight += fight.CountBullets();
      state.ResumeTiming();
    }
  }
  Report(state, fight);
  // Bullets alive in a frame, on average (sampled every 25th frame).
  state.counters["bullets"] = frames >= 25 ? static_cast<double>(inFlight) / static_cast<double>(frames / 25) : 0;
}
BENCHMARK(BM_FightFrame)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond);

void BM_FightZoneQueries(benchmark::State& state) {
  Fight fight;
  if (auto why = fight.Build(static_cast<int>(state.range(0))); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(QueryAsAFrameDoes(fight.units));
  Report(state, fight);
}
BENCHMARK(BM_FightZoneQueries)->Arg(10)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond);

void BM_FightPhysicsStep(benchmark::State& state) {
  Fight fight;
  if (auto why = fight.Build(static_cast<int>(state.range(0))); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  PhysicsWorld* world = PhysicsWorld::Current();
  for (auto _ : state) world->Step(kFrame);
  Report(state, fight);
}
BENCHMARK(BM_FightPhysicsStep)->Arg(10)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond);

void BM_FightAnimators(benchmark::State& state) {
  Fight fight;
  if (auto why = fight.Build(static_cast<int>(state.range(0))); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  // Strikes reach the combat as in a frame (shots are fired but never fly:
  // no frame runs); the damage goes to health that never runs out.
  for (auto _ : state)
    for (Animator* a : fight.animators) a->Advance(kFrame);
  Report(state, fight);
}
BENCHMARK(BM_FightAnimators)->Arg(10)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond);

}  // namespace
