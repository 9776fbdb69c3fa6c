#pragma once
// The small fight scene of the content folder (two sections of two floors, a
// few fighters a side), loaded headless and stepped at 60 frames a second.
// An event log of the fight goes into the output of a failing test.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/layer_settings.h"
#include "framework/injection/mono_di.h"
#include "game/building/door_controller.h"
#include "game/building/window_controller.h"
#include "game/levels/game_state_controller.h"
#include "game/register_types.h"
#include "game/units/attack_controller.h"
#include "game/scenarios/scene_paths.h"
#include "support/shipped_content.h"
#include "game/units/enemy.h"
#include "game/units/health_system.h"
#include "game/units/unit.h"
#include "game/units/unit_container.h"

namespace assault_test {

inline constexpr const char* kScene = "scenes/test/assault_small.json";

// Every signal of the fight, with the frame and the time it came in.
class EventLog {
 public:
  void Attach(Template::Scripts::Signal::SignalBus& bus, engine::Engine& e) {
    engine_ = &e;
    bus.Sub<OnStartGame>(engine::Action<const OnStartGame&>(this, [this](const OnStartGame&) { Add("OnStartGame"); }));
    bus.Sub<OnUnitDie>(engine::Action<const OnUnitDie&>(this, [this](const OnUnitDie& s) {
      Add(std::string(s.IsPlayerUnit ? "player" : "enemy") + " died (section " + std::to_string(s.SectorID) +
          ", floor " + std::to_string(s.FloorID) + ")");
    }));
    bus.Sub<OnFinishClearSection>(engine::Action<const OnFinishClearSection&>(
        this, [this](const OnFinishClearSection&) { ++clears; Add("OnFinishClearSection"); }));
    bus.Sub<OnOpenDoor>(engine::Action<const OnOpenDoor&>(this, [this](const OnOpenDoor& s) {
      Add("door opened (section " + std::to_string(s.DoorSector) + ", floor " + std::to_string(s.DoorFloor) + ")");
    }));
    bus.Sub<IsWindow>(engine::Action<const IsWindow&>(this, [this](const IsWindow& s) {
      Add("window opened (section " + std::to_string(s.SectorID) + ", floor " + std::to_string(s.WindowID) + ")");
    }));
    bus.Sub<OnMoveCameraOnStart>(engine::Action<const OnMoveCameraOnStart&>(this, [this](const OnMoveCameraOnStart& s) {
      ++restarts;
      restartTime = engine_->time;
      Add(std::string("OnMoveCameraOnStart(") + (s.IsRescueHostage ? "true" : "false") + ")");
    }));
  }
  void Add(const std::string& what) {
    std::ostringstream line;
    line << "  frame " << engine_->frameCount << " t=" << engine_->time << "s: " << what;
    lines.push_back(line.str());
  }
  std::string Text() const {
    std::string out = "events of the fight:\n";
    for (const auto& l : lines) out += l + "\n";
    return out;
  }

  std::vector<std::string> lines;
  int clears = 0;
  int restarts = 0;
  double restartTime = -1;

 private:
  engine::Engine* engine_ = nullptr;
};

class AssaultScene : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  AssaultScene() : content(testing_support::ShippedContentDir()) {}

  void SetUp() override {
    RegisterAllTypes();
    // The game's layers come from the content's build settings, as in the game.
    engine::assets::Problems layerProblems;
    engine::ApplyLayerSettings(content.Layers(layerProblems));
    engine::Random::InitState(1);
    engine.SetBuildList({{"Assault", [this](engine::Scene& s) {
                            for (const auto& p : content.BuildScene(kScene, s)) ADD_FAILURE() << p.Line();
                          }}});
    engine.LoadSceneNow(0);
    bus = &engine.activeScene().FindByName("System")->GetComponent<Template::Scripts::DI::MonoDI>()->signal();
    events.Attach(*bus, engine);
    attack = engine.activeScene().FindObjectOfType<AttackController>();
    state = engine.activeScene().FindObjectOfType<GameStateController>();
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(state, nullptr);
  }

  engine::GameObject* At(const std::string& path) { return testing_support::ObjectAt(engine.activeScene(), path); }
  template <class T>
  T* Get(const std::string& path) {
    return testing_support::ComponentAt<T>(engine.activeScene(), path);
  }
  Unit* Fighter(const std::string& path) { return Get<Unit>(path); }
  UnitContainer* EnemyFloor(int section, int floor) {
    return Get<UnitContainer>("Building/Section " + std::to_string(section) + "/Floor " + std::to_string(floor));
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  void RunFor(float seconds) {
    const double until = engine.time + seconds;
    while (engine.time + 1e-9 < until) engine.Frame(kFrame);
  }

  // What the fight button does, after the level's start-up waits.
  void StartFight() {
    RunFor(0.3f);
    bus->Fire(OnStartGame{.IsGameStarted = true});
    // The outcome's tracker turns the fight on; set here so the assault
    // does not wait on it.
    state->isAttack = true;
    events.Add("fight on");
  }

  // A blow no armour holds: the fighter dies as any fighter does.
  void Kill(Unit* u) {
    ASSERT_NE(u, nullptr);
    auto* health = u->GetComponent<HealthSystem>();
    ASSERT_NE(health, nullptr);
    health->DecreaseHP(u->hp + u->armor + 1, false);
    ASSERT_LE(u->hp, 0);
    ASSERT_TRUE(u->CompareTag("Dead"));
  }

  engine::LogCapture log;
  engine::assets::Content content;
  engine::Engine engine;
  Template::Scripts::Signal::SignalBus* bus = nullptr;
  AttackController* attack = nullptr;
  GameStateController* state = nullptr;
  EventLog events;
};

}  // namespace assault_test
