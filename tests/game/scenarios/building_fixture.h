#pragma once
// The small building of the content folder (two sections of three floors,
// doors, windows, two citizens, two money bags and a coin), loaded headless
// and stepped at 60 frames a second. The fight's flags that the assault owns
// are set by hand; fighters are placed where their hops would take them.
// The building's signals are logged for the output of a failing test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/register_types.h"
#include "game/scenarios/scene_paths.h"
#include "support/shipped_content.h"
#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/platform/player_prefs.h"
#include "framework/injection/mono_di.h"
#include "game/building/citizen.h"
#include "game/building/door_controller.h"
#include "game/building/window_controller.h"
#include "game/hud/money_system.h"
#include "game/levels/game_state_controller.h"
#include "game/units/attack_controller.h"
#include "game/units/move_controller_player_unit.h"

namespace building_test {

inline constexpr const char* kScene = "scenes/test/building_small.json";

class BuildingScene : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  BuildingScene() : content(testing_support::ShippedContentDir()) {}

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("breachline-building-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    engine::PlayerPrefs::SetDataFolder(dir);
    RegisterAllTypes();
    engine.SetBuildList({{"Building", [this](engine::Scene& s) {
                            for (const auto& p : content.BuildScene(kScene, s)) ADD_FAILURE() << p.Line();
                          }}});
    Load();
  }
  void TearDown() override {
    engine::PlayerPrefs::SetDataFolder(dir / "unused");
    // The writer thread may still be replacing the file.
    engine::PlayerPrefs::WaitForWrites();
    std::filesystem::remove_all(dir);
  }

  // Loads the level afresh, as a replay does: the store keeps its keys, the
  // records of signals start over.
  void Load() {
    opened.clear();
    openTimes.clear();
    windows.clear();
    windowTimes.clear();
    rescues = 0;
    if (bus) Add("level loaded again");
    engine::Random::InitState(1);
    engine.LoadSceneNow(0);
    bus = &engine.activeScene().FindByName("System")->GetComponent<Template::Scripts::DI::MonoDI>()->signal();
    attack = engine.activeScene().FindObjectOfType<AttackController>();
    state = engine.activeScene().FindObjectOfType<GameStateController>();
    money = engine.activeScene().FindObjectOfType<MoneySystem>();
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(money, nullptr);
    Attach();
  }

  void Attach() {
    bus->Sub<OnOpenDoor>(engine::Action<const OnOpenDoor&>(this, [this](const OnOpenDoor& s) {
      opened.push_back(s);
      openTimes.push_back(engine.time);
      Add("OnOpenDoor(section " + std::to_string(s.DoorSector) + ", floor " + std::to_string(s.DoorFloor) + ")");
    }));
    bus->Sub<IsWindow>(engine::Action<const IsWindow&>(this, [this](const IsWindow& s) {
      windows.push_back(s);
      windowTimes.push_back(engine.time);
      Add("IsWindow(section " + std::to_string(s.SectorID) + ", floor " + std::to_string(s.WindowID) + ")");
    }));
    bus->Sub<OnRescue>(engine::Action<const OnRescue&>(this, [this](const OnRescue& s) {
      ++rescues;
      Add("OnRescue(floor " + std::to_string(s.CitizenFloor) + ")");
    }));
  }

  void Add(const std::string& what) {
    std::ostringstream line;
    line << "  frame " << engine.frameCount << " t=" << engine.time << "s: " << what;
    lines.push_back(line.str());
  }
  std::string Events() const {
    std::string out = "events of the building:\n";
    for (const auto& l : lines) out += l + "\n";
    return out;
  }

  engine::GameObject* At(const std::string& path) { return testing_support::ObjectAt(engine.activeScene(), path); }
  template <class T>
  T* Get(const std::string& path) {
    return testing_support::ComponentAt<T>(engine.activeScene(), path);
  }
  static std::string FloorPath(int section, int floor) {
    return "Building/Section " + std::to_string(section) + "/Floor " + std::to_string(floor);
  }
  DoorController* Door(int section, int floor) { return Get<DoorController>(FloorPath(section, floor) + "/Door"); }
  WindowController* Window(int section, int floor) {
    return Get<WindowController>(FloorPath(section, floor) + "/Window");
  }
  Citizen* CitizenOf(int section, int floor) { return Get<Citizen>(FloorPath(section, floor) + "/Citizen"); }
  engine::GameObject* Fighter(const std::string& name) {
    for (int f = 0; f < 3; ++f)
      if (engine::Transform* t = At("PlayerSide/Floor " + std::to_string(f))->transform().Find(name))
        return &t->gameObject();
    ADD_FAILURE() << "no fighter " << name;
    return nullptr;
  }
  MoveControllerPlayerUnit* Move(const std::string& name) {
    engine::GameObject* f = Fighter(name);
    return f ? f->GetComponent<MoveControllerPlayerUnit>() : nullptr;
  }
  // Stands the fighter where its hops would end.
  void Place(const std::string& name, const engine::Vector3& where) {
    if (engine::GameObject* f = Fighter(name)) f->transform().position(where);
  }
  // In front of a floor's entrance, inside its trigger volume.
  static engine::Vector3 AtEntrance(int section, int floor) {
    return {6.0f * section - 0.7f, 3.0f * floor + 0.25f, 0};
  }
  static engine::Vector3 AtCitizen(int section, int floor) {
    return {6.0f * section + 3.0f, 3.0f * floor + 0.25f, 0};
  }

  // The fight is on and the assault stands at `section`.
  void Fight(int section) {
    RunFor(0.3f);
    state->isAttack = true;
    attack->globalCurrentSection = section;
    Add("fight on at section " + std::to_string(section));
  }
  void Ready(bool all) {
    attack->interactableBottomHasUnit = attack->interactableMiddleHasUnit = attack->interactableTopHasUnit = all;
    Add(all ? "every floor ready" : "floors not ready");
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  void RunFor(float seconds) {
    const double until = engine.time + seconds;
    while (engine.time + 1e-9 < until) engine.Frame(kFrame);
  }
  // Runs until the condition holds, at most `seconds`; the time it took.
  template <class F>
  double RunUntil(F done, float seconds) {
    const double start = engine.time;
    while (!done() && engine.time - start < seconds) engine.Frame(kFrame);
    return engine.time - start;
  }

  engine::LogCapture log;
  std::filesystem::path dir;
  engine::assets::Content content;
  engine::Engine engine;
  Template::Scripts::Signal::SignalBus* bus = nullptr;
  AttackController* attack = nullptr;
  GameStateController* state = nullptr;
  MoneySystem* money = nullptr;
  std::vector<OnOpenDoor> opened;
  std::vector<double> openTimes;
  std::vector<IsWindow> windows;
  std::vector<double> windowTimes;
  int rescues = 0;
  std::vector<std::string> lines;
};

}  // namespace building_test
