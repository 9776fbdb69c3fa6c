/*
 * Runs a whole level headless and gives tests the means to drive it and read the result. SetUp
 * points the process-wide services (saves, analytics, haptics, mixer, input) at this test, loads
 * the level and calls Attach, which looks up the raw pointers the other helpers use. Tests then
 * step frames, fire signals, tap or kill by object path, and read the event log, the analytics
 * file or the volume. Those pointers belong to the loaded scene, so a test that causes another
 * load has to call Attach again before using them.
 */
#pragma once
// A small level of the content folder with the level's system object, its
// referee, camera work and enemy-side closing, and a heads-up display and
// win screen of content, loaded headless at 60 frames a second
// as build index 1 (index 2 is the next level). Saves and analytics go to a
// folder of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "analytics/analytics_clients.h"
#include "engine/audio/audio_mixer.h"
#include "engine/camera/virtual_camera.h"
#include "engine/platform/haptics.h"
#include "engine/platform/player_prefs.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_module.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/hud/money_system.h"
#include "game/hud/money_text.h"
#include "game/hud/progress_bar.h"
#include "game/hud/settings_handler.h"
#include "game/levels/finish_level_handler.h"
#include "game/levels/move_camera.h"
#include "game/levels/win_hud.h"
#include "game/scenarios/assault_fixture.h"

namespace flow_test {

// Both the "Level" and the "Next" entries of the build list are built from this one description.
inline constexpr const char* kLevel = "scenes/test/flow_level.json";

// The pieces the test reaches into, found again after every load.
struct Hud {
  engine::Text* money = nullptr;
  engine::Text* reward = nullptr;
  engine::Text* progress = nullptr;
  engine::Image* filler = nullptr;
  engine::GameObject* winScreen = nullptr;
  engine::VirtualCamera* board = nullptr;
  engine::VirtualCamera* fight = nullptr;
  engine::VirtualCamera* hostage = nullptr;
  SettingsHandler* settings = nullptr;
  engine::GameObject* soundsOn = nullptr;
  engine::GameObject* soundsOff = nullptr;
};

class LevelFlow : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  LevelFlow() : content(testing_support::ShippedContentDir()) {}

  void SetUp() override {
    // The process id and the test's name keep tests running in parallel apart. Anything left under
    // the same name is deleted first, so no old save or analytics line is counted.
    dir = std::filesystem::temp_directory_path() /
          ("breachline-flow-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    // Set before the level loads, so whatever it reads or saves while starting already goes to the
    // test's folder.
    engine::PlayerPrefs::SetDataFolder(dir);
    Template::Scripts::Analytics::AnalyticsLog::SetDirectory(dir);
    haptics = engine::Haptics::UseRecorder();
    mixer = std::make_shared<engine::AudioMixer>("Game");
    // The parameter has to carry the settings handler's own name, since Volume() asks the mixer
    // for the same one.
    mixer->ExposeVolume(SettingsHandler::kVolumeParameter, mixer->AddGroup("Sounds"));
    engine::Input::Reset();
    engine::Input::platform(engine::RuntimePlatform::LinuxPlayer);
    script = std::make_shared<engine::ScriptedInput>();
    engine::Input::AddSource(script);
    engine::InputModule::Attach(engine);
    RegisterAllTypes();
    // A fixed seed makes the random choices repeat from run to run.
    engine::Random::InitState(1);
    // Builds the scene for index 1 and index 2 alike. Content problems become test failures
    // without stopping the build, and the counter goes up with each build, so it reads 1 after
    // SetUp and 2 once the next level has come up.
    auto level = [this](engine::Scene& s) {
      for (const auto& p : content.BuildScene(kLevel, s)) ADD_FAILURE() << p.Line();
      AddHud(s);
      ++loads;
    };
    // The empty first entry is there to put the level at index 1.
    engine.SetBuildList({{"First", [](engine::Scene&) {}}, {"Level", level}, {"Next", level}});
    engine.LoadSceneNow(1);
    Attach();
  }
  void TearDown() override {
    // These settings are static and outlive the fixture, so they are undone by hand. The engine
    // member is still alive at this point and is destroyed only after TearDown returns.
    engine::AudioMixer::SetShared(nullptr);
    engine::Input::RemoveSource(script);
    engine::Input::Reset();
    Template::Scripts::Analytics::AnalyticsLog::SetDirectory({});
    engine::PlayerPrefs::SetDataFolder(dir / "unused");
    std::filesystem::remove_all(dir);
  }

  // The canvases come from content; the game's mixer and the virtual cameras are the test's.
  void AddHud(engine::Scene& s) {
    using engine::GameObject;
    // The settings name no mixer: the switch reaches the game's shared one, as in the shipped game.
    engine::AudioMixer::SetShared(mixer);
    if (!s.FindObjectOfType<SettingsHandler>()) ADD_FAILURE() << "the level places no settings handler";

    // The content has to place a "CameraRig" carrying a MoveCamera. Its three slots are filled
    // here, while the scene is being built, because Attach later copies them into the Hud.
    auto* rig = s.FindByName("CameraRig")->GetComponent<MoveCamera>();
    // The board camera starts with priority 1 against 0 for the other two.
    for (auto [name, slot, priority] : {std::tuple{"BoardCamera", &rig->camera1, 1}, {"FightCamera", &rig->camera2, 0},
                                        {"HostageCamera", &rig->camera3, 0}}) {
      GameObject* o = s.CreateGameObject(name);
      auto* vcam = o->AddComponent<engine::VirtualCamera>();
      vcam->priority = priority;
      *slot = engine::Ref<engine::VirtualCamera>(vcam);
    }
  }

  // Finds the level's pieces again (after a load every one is new).
  void Attach() {
    engine::Scene& s = engine.activeScene();
    bus = &s.FindByName("System")->GetComponent<Template::Scripts::DI::MonoDI>()->signal();
    // A fresh log per call: it starts empty and holds nothing fired before Attach, such as signals
    // sent during the load itself.
    events = std::make_unique<assault_test::EventLog>();
    events->Attach(*bus, engine);
    attack = s.FindObjectOfType<AttackController>();
    state = s.FindObjectOfType<GameStateController>();
    money = s.FindObjectOfType<MoneySystem>();
    rig = s.FindObjectOfType<MoveCamera>();
    // A failed ASSERT leaves only Attach, with the Hud unfilled. During SetUp googletest then
    // skips the test body; in a call from the body, the body carries on.
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(money, nullptr);
    ASSERT_NE(rig, nullptr);
    hud.money = Named("HUD/TopBar/Money")->GetComponent<engine::Text>();
    hud.reward = Named("WinScreen/Win/CollectPanel/Reward")->GetComponent<engine::Text>();
    hud.progress = Named("HUD/Progress/Text")->GetComponent<engine::Text>();
    hud.filler = Named("HUD/Progress/Filler")->GetComponent<engine::Image>();
    hud.winScreen = Named("WinScreen/Win");
    hud.board = rig->camera1.get();
    hud.fight = rig->camera2.get();
    hud.hostage = rig->camera3.get();
    hud.settings = s.FindObjectOfType<SettingsHandler>();
    hud.soundsOn = Named("HUD/Settings/Panel/Window/SoundsOn");
    hud.soundsOff = Named("HUD/Settings/Panel/Window/SoundsOff");
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  void RunFor(float seconds) {
    // The small tolerance keeps rounding in the summed frame times from adding a frame.
    // RunFor(0.3f) is 18 frames of 1/60 s.
    const double until = engine.time + seconds;
    while (engine.time + 1e-9 < until) engine.Frame(kFrame);
  }
  // Runs until `done` holds or `seconds` pass; false when it never held.
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    const double until = engine.time + seconds;
    // The condition is tested before the first frame and ahead of the time limit, so one that
    // already holds costs no frame, and one that comes true on the last frame still counts.
    while (!done()) {
      if (engine.time > until) return false;
      engine.Frame(kFrame);
    }
    return true;
  }

  // The fight button's signal, after the level's start-up waits.
  void StartFight() {
    RunFor(0.3f);
    bus->Fire(OnStartGame{.IsGameStarted = true});
    events->Add("fight on");
  }

  // Walks a path such as "HUD/TopBar/Money": the first part is matched against the scene's roots,
  // each further part against the children of the last find. A part that is missing ends the walk,
  // records a failure with the full path and returns null.
  engine::GameObject* Named(const std::string& path) {
    std::istringstream in(path);
    std::string part;
    std::getline(in, part, '/');
    engine::GameObject* root = nullptr;
    // No early exit: of several roots with the same name, the last one is taken.
    for (engine::GameObject* r : engine.activeScene().GetRootGameObjects())
      if (r->name() == part) root = r;
    engine::Transform* t = root ? &root->transform() : nullptr;
    while (t && std::getline(in, part, '/')) t = t->Find(part);
    if (!t) ADD_FAILURE() << "no object at " << path;
    return t ? &t->gameObject() : nullptr;
  }
  // A finger on the middle of an interface element, as a player taps it.
  void Tap(const std::string& path) {
    engine::GameObject* go = Named(path);
    ASSERT_NE(go, nullptr);
    auto* rect = go->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr) << path;
    // The tap goes through the scripted input at the element's centre, and frames run until the
    // script is finished, so the caller continues with the tap already played.
    script->Click(rect->screenRect().center()).Wait(1);
    while (!script->done()) engine.Frame(kFrame);
    events->Add("tapped " + path);
  }
  void Kill(const std::string& path) {
    engine::GameObject* go = Named(path);
    ASSERT_NE(go, nullptr);
    auto* u = go->GetComponent<Unit>();
    ASSERT_NE(u, nullptr) << path;
    // One point more than hit points and armor together: with hp 10 and armor 3 the blow is 14.
    u->GetComponent<HealthSystem>()->DecreaseHP(u->hp + u->armor + 1, false);
    events->Add("killed " + path);
  }
  // All six die with no frame run in between. Each path must still lead to a unit, so a test that
  // has already removed one gets a failure here.
  void KillEnemies() {
    for (const char* e : {"Section 0/Floor 0/Enemy A", "Section 0/Floor 0/Enemy B", "Section 0/Floor 0/Enemy C",
                          "Section 0/Floor 1/Enemy D", "Section 1/Floor 0/Enemy E", "Section 1/Floor 1/Enemy F"})
      Kill(std::string("Building/") + e);
  }
  void KillPlayers() {
    for (const char* p : {"Floor 0/Melee A", "Floor 0/Melee B", "Floor 0/Shooter A", "Floor 1/Melee C",
                          "Floor 1/Shooter B"})
      Kill(std::string("PlayerSide/") + p);
  }

  // Counts lines by plain text search, so it relies on the record having no space after the colon.
  // The closing quote keeps an event name from matching a longer one that begins with it. With no
  // file yet the result is 0.
  int Lines(const std::string& event) const {
    std::ifstream in(dir / "analytics.jsonl");
    int n = 0;
    for (std::string line; std::getline(in, line);)
      if (line.find("\"event\":\"" + event + "\"") != std::string::npos) ++n;
    return n;
  }
  // Starts at 1, which is what comes back if the mixer writes no value.
  float Volume() const {
    float db = 1;
    mixer->GetFloat(SettingsHandler::kVolumeParameter, db);
    return db;
  }
  // Text for failure messages; the flags print as 0 or 1.
  std::string Board() const {
    return "state: isAttack=" + std::to_string(state->isAttack) + " isWin=" + std::to_string(state->isWin) +
           " isLoose=" + std::to_string(state->isLoose) + " enemies=" + std::to_string(state->remainingEnemies) +
           " players=" + std::to_string(state->remainingPlayerUnits) + " section=" +
           std::to_string(attack->globalCurrentSection) + "\n" + events->Text();
  }

  std::filesystem::path dir;
  engine::LogCapture log;
  // Declared ahead of the engine and so destroyed after it: the engine's build list holds a
  // builder that reads this content.
  engine::assets::Content content;
  engine::Engine engine;
  std::shared_ptr<engine::HapticRecorder> haptics;
  std::shared_ptr<engine::ScriptedInput> script;
  std::shared_ptr<engine::AudioMixer> mixer;
  int loads = 0;
  Template::Scripts::Signal::SignalBus* bus = nullptr;
  // Declared after the engine, so the log goes away while the engine still exists.
  std::unique_ptr<assault_test::EventLog> events;
  AttackController* attack = nullptr;
  GameStateController* state = nullptr;
  MoneySystem* money = nullptr;
  MoveCamera* rig = nullptr;
  Hud hud;
};

}  // namespace flow_test
