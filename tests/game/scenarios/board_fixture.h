#pragma once
// A board scene of the content folder, loaded headless at 60 frames a second
// and played through the input layer only: scripted presses, drags and
// releases at the screen positions of buttons and fighters, computed from the
// camera and the interface layout. A failing test prints the board.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/register_types.h"
#include "game/scenarios/scene_paths.h"
#include "support/shipped_content.h"
#include "engine/assets/content.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/input_module.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/injection/mono_di.h"
#include "game/board/spawn_point.h"
#include "game/board/unit_spawn_controller.h"
#include "game/hud/money_system.h"
#include "game/units/unit.h"
#include "persistence/pref_keys.h"

namespace board_test {

using Project::Scripts::Floor::SpawnPoint;

class BoardScene : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  BoardScene() : content(testing_support::ShippedContentDir()) {}

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("breachline-boardscene-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    engine::PlayerPrefs::SetDataFolder(dir);
    RegisterAllTypes();
    engine::Random::InitState(1);
    engine::Input::Reset();
    engine::Input::platform(engine::RuntimePlatform::LinuxPlayer);
    script = std::make_shared<engine::ScriptedInput>();
    engine::Input::AddSource(script);
    engine::InputModule::Attach(engine);
  }
  void TearDown() override {
    engine::Input::RemoveSource(script);
    engine::Input::Reset();
    engine::PlayerPrefs::SetDataFolder(dir / "unused");
    std::filesystem::remove_all(dir);
  }

  // Loads the scene as a start of the game would, with the saves as they stand.
  void Load(const std::string& scene = "scenes/test/board.json") {
    engine.SetBuildList({{"Board", [this, scene](engine::Scene& s) {
                            for (const auto& p : content.BuildScene(scene, s)) ADD_FAILURE() << p.Line();
                          }}});
    engine.LoadSceneNow(0);
    bus = &engine.activeScene().FindByName("System")->GetComponent<Template::Scripts::DI::MonoDI>()->signal();
    spawner = engine.activeScene().FindObjectOfType<UnitSpawnController>();
    money = engine.activeScene().FindObjectOfType<MoneySystem>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(money, nullptr);
    RunFor(1.2f);  // markers popped in, buttons scaled in
  }
  // Quits and starts the game again: the scene is loaded anew from the saves.
  void Reload() {
    engine.LoadSceneNow(0);
    bus = &engine.activeScene().FindByName("System")->GetComponent<Template::Scripts::DI::MonoDI>()->signal();
    spawner = engine.activeScene().FindObjectOfType<UnitSpawnController>();
    money = engine.activeScene().FindObjectOfType<MoneySystem>();
    RunFor(1.2f);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  void RunFor(float seconds) {
    const double until = engine.time + seconds;
    while (engine.time + 1e-9 < until) engine.Frame(kFrame);
  }
  // Plays the queued gestures, then lets the board settle.
  void Play(float settle = 0.6f) {
    while (!script->done()) engine.Frame(kFrame);
    RunFor(settle);
  }

  engine::GameObject* At(const std::string& path) { return testing_support::ObjectAt(engine.activeScene(), path); }
  template <class T>
  T* Get(const std::string& path) {
    return testing_support::ComponentAt<T>(engine.activeScene(), path, false);
  }

  SpawnPoint* Point(int id) {
    for (const auto& p : spawner->spawnPoints())
      if (p && p->ID == id) return p.get();
    ADD_FAILURE() << "no spawn point " << id;
    return nullptr;
  }
  // Where a player would put a finger on a fighter: its body's middle.
  engine::Vector2 ScreenOf(const engine::Vector3& world) {
    const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  engine::Vector2 OnFighterAt(int id) { return ScreenOf(Point(id)->Position() + engine::Vector3(0, 1.1f, 0)); }
  engine::Vector2 ButtonCenter(const std::string& path) {
    auto* rect = Get<engine::RectTransform>(path);
    if (!rect) {
      ADD_FAILURE() << "no interface element at " << path;
      return {0, 0};
    }
    return rect->screenRect().center();
  }
  void Tap(const std::string& buttonPath) {
    script->Click(ButtonCenter(buttonPath)).Wait(1);
  }
  void DragFighter(int fromId, int toId) { script->Drag(OnFighterAt(fromId), OnFighterAt(toId), 12).Wait(1); }

  // "unitlist" as saved, with a saved board written before the scene loads.
  static std::string Saved() { return PrefKeys::UnitList.Get(); }
  static void SaveBoard(const std::string& json) { PrefKeys::UnitList.Set(json); }

  // What stands where, for failure messages.
  std::string Board() {
    std::ostringstream out;
    out << "board:";
    for (const auto& p : spawner->spawnPoints()) {
      if (!p) continue;
      out << " " << p->ID << "=";
      if (::Unit* u = p->Unit())
        out << (u->characterType == 2 ? "S" : "M") << u->unitLevel;
      else
        out << "-";
    }
    out << "\nmoney " << money->PlayerMoney() << ", unitlist " << Saved() << "\n";
    return out.str();
  }
  std::vector<::Unit*> PlayerFighters() {
    std::vector<::Unit*> out;
    for (::Unit* u : engine.activeScene().FindObjectsOfType<::Unit>())
      if (u->CompareTag("PlayerUnit")) out.push_back(u);
    return out;
  }

  std::filesystem::path dir;
  engine::LogCapture log;
  engine::assets::Content content;
  engine::Engine engine;
  std::shared_ptr<engine::ScriptedInput> script;
  Template::Scripts::Signal::SignalBus* bus = nullptr;
  UnitSpawnController* spawner = nullptr;
  MoneySystem* money = nullptr;
};

}  // namespace board_test
