// A returning player's level of the shipped game, played through the input
// layer: what is heard (the silent back end's record of started clips), felt
// (the haptic recorder) and reported (analytics.jsonl), step by step. A
// failure prints the whole transcript of the play.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "analytics/analytics_clients.h"
#include "analytics/analytics_handler.h"
#include "app/app.h"
#include "app/autoplay.h"
#include "engine/assets/content.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/game_sounds.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/haptics.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/input_module.h"
#include "framework/injection/mono_di.h"
#include "framework/signals/signals.h"
#include "game/building/window_controller.h"
#include "game/hud/vibration.h"
#include "support/shipped_content.h"

namespace {

namespace fs = std::filesystem;
using Template::Scripts::Analytics::AnalyticsLog;

constexpr float kFrame = 1.0f / 60.0f;

// What one step of the play made happen.
struct Step {
  std::string what;
  std::vector<std::string> sounds;    // clip names in the order they started
  std::vector<std::string> sources;   // the playing objects, by path
  std::vector<std::string> pulses;    // "light" / "medium"
  std::vector<std::string> analytics; // "client event {params}"

  int Count(const std::string& sound) const {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
  }
  // Those played by an object under the root `root` ("Board": the player's side, "Building": the enemies').
  int Count(const std::string& sound, const std::string& root) const {
    int n = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) n += sounds[i] == sound && sources[i].rfind(root + "/", 0) == 0;
    return n;
  }
};

// The n-th word of a line.
std::string Word(const std::string& line, int n) {
  std::istringstream in(line);
  std::string w;
  for (int i = 0; i <= n; ++i) in >> w;
  return w;
}

std::string Join(const std::vector<std::string>& v, const char* sep = " ") {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : sep) + s;
  return out;
}

// The player's state before the game starts: a returning player at a level.
struct Player {
  int scene = 3;  // build index of the level reached
  int level = 3;  // the level number shown
  int money = 0;
  bool tutorialsDone = true;
};

class WholeGame : public ::testing::Test {
 public:
  void SetUp() override {
    app::RegisterGameTypes();
    dir = fs::temp_directory_path() / ("breachline-whole-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::PlayerPrefs::SetDataFolder(dir);
    AnalyticsLog::SetDirectory(dir);
    AnalyticsLog::ClearRecent();
    haptics = engine::Haptics::UseRecorder();
    engine::Audio::RecordPlayed(true);
    game = std::make_unique<engine::Engine>();
    engine::Input::Reset();
    script = std::make_shared<engine::ScriptedInput>();
    engine::Input::AddSource(script);
  }
  void TearDown() override {
    renderSystem.reset();
    engine::Audio::RecordPlayed(false);
    engine::Input::RemoveSource(script);
    engine::Input::Reset();
    game.reset();
    engine::AudioMixer::SetShared(nullptr);
    AnalyticsLog::SetDirectory({});
    engine::PlayerPrefs::SetDataFolder(dir / "unused");
    engine::PlayerPrefs::WaitForWrites();
    fs::remove_all(dir);
  }

  // Starts the game at its first scene, as a phone does, with the player's saved state.
  void Start(const Player& p) {
    engine::PlayerPrefs::SetInt("FIRST_LAUNCH", 1);
    engine::PlayerPrefs::SetInt("CurrentScene", p.scene);
    engine::PlayerPrefs::SetInt("TotalFinishedScenes", p.level);
    engine::PlayerPrefs::SetInt("PlayerMoney", p.money);
    engine::PlayerPrefs::SetInt("TUTORIAL_FIRST_LEVEL", p.tutorialsDone ? 2 : 0);
    engine::PlayerPrefs::SetInt("TUTORIAL_SECOND_LEVEL", p.tutorialsDone ? 1 : 0);
    content = std::make_unique<engine::assets::Content>(testing_support::ShippedContentDir());
    engine::assets::Problems problems;
    auto build = content->MakeBuildList(problems);
    app::ApplyLayers(content->Layers(problems));
    app::ShareMixer(*content, problems);
    for (const auto& pr : problems) ADD_FAILURE() << pr.Line();
    Template::Scripts::Analytics::ProgressionAnalyticsProvider::ForgetInit();
    engine::GameSounds::Prepare();
    engine::Random::InitState(3);
    game->SetBuildList(std::move(build));
    engine::InputModule::Attach(*game);
    renderSystem = std::make_unique<engine::RenderSystem>(*game, renderer);
    game->LoadSceneNow(0);
    Frame();
    Note("the game starts");
    RunFor(1.3f);
    Note("the level opens");
  }

  // One frame; then the signals, sounds and pulses of it go on the timeline.
  void Frame() {
    game->Frame(kFrame);
    if (game->sceneLoadCount() != loadsSeen) Listen();
    for (const auto& played : engine::Audio::TakePlayed()) {
      const std::string name = played.clip ? played.clip->name() : "?";
      pending.sounds.push_back(name);
      pending.sources.push_back(played.source);
      At("sound " + name + " from " + played.source);
    }
    for (; pulsesSeen < haptics->pulses.size(); ++pulsesSeen) {
      const std::string kind = haptics->pulses[pulsesSeen].impact == engine::HapticImpact::Light ? "light" : "medium";
      pending.pulses.push_back(kind);
      At("haptic " + kind);
    }
    const auto& recent = AnalyticsLog::Recent();
    for (; eventsSeen < recent.size(); ++eventsSeen) {
      const auto& e = recent[eventsSeen];
      std::string line = e.value("client", "?") + " " + e.value("event", "?");
      if (e.contains("parameters") && !e["parameters"].empty()) line += " " + e["parameters"].dump();
      pending.analytics.push_back(line);
      At("analytics " + line);
    }
  }
  void At(const std::string& what) {
    events.push_back({game->frameCount, game->time, what});
    timeline.push_back("  t=" + std::to_string(game->time).substr(0, 7) + " scene " +
                       std::to_string(game->activeScene().buildIndex()) + ": " + what);
  }
  // The level's own bus, after every load.
  void Listen() {
    loadsSeen = game->sceneLoadCount();
    engine::GameObject* system = game->activeScene().FindByName("System");
    auto* di = system ? system->GetComponent<Template::Scripts::DI::MonoDI>() : nullptr;
    At("scene loaded");
    if (!di) return;
    auto& bus = di->signal();
    bus.Sub<OnUnitDie>(engine::Action<const OnUnitDie&>(this, [this](const OnUnitDie& s) {
      At(std::string(s.IsPlayerUnit ? "player" : "enemy") + " fighter died");
    }));
    bus.Sub<OnOpenDoor>(engine::Action<const OnOpenDoor&>(this, [this](const OnOpenDoor&) { At("door opened"); }));
    bus.Sub<IsWindow>(engine::Action<const IsWindow&>(this, [this](const IsWindow&) { At("window opened"); }));
    bus.Sub<OnRescue>(engine::Action<const OnRescue&>(this, [this](const OnRescue&) { At("citizen rescued"); }));
    bus.Sub<OnMerge>(engine::Action<const OnMerge&>(this, [this](const OnMerge&) { At("merged"); }));
    bus.Sub<OnBuyUnit>(engine::Action<const OnBuyUnit&>(this, [this](const OnBuyUnit&) { At("bought"); }));
    bus.Sub<OnStartGame>(engine::Action<const OnStartGame&>(this, [this](const OnStartGame&) { At("fight on"); }));
  }

  void RunFor(float seconds) {
    const double until = game->time + seconds;
    while (game->time + 1e-9 < until) Frame();
  }
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    const double until = game->time + seconds;
    while (!done()) {
      if (game->time > until) return false;
      Frame();
    }
    return true;
  }
  void Play() {
    while (!script->done()) Frame();
  }

  // Everything heard, felt and reported since the last step, under a name.
  Step& Note(const std::string& what) {
    Step s = std::move(pending);
    pending = {};
    s.what = what;
    At("-- " + what);
    steps.push_back(std::move(s));
    return steps.back();
  }

  std::string Transcript() const {
    std::string out = "\nwhat happened:";
    for (const auto& s : steps) {
      out += "\n- " + s.what + "\n    sounds: " + Join(s.sounds) + "\n    haptics: " + Join(s.pulses) +
             "\n    analytics: " + Join(s.analytics, "; ");
    }
    out += "\ntimeline:\n";
    for (const auto& l : timeline) out += l + "\n";
    return out;
  }

  // A tap on the first usable button whose click calls `method`.
  bool Tap(const std::string& method) {
    for (const auto& b : app::FindButtons(method)) {
      if (!b.usable) continue;
      script->Click(b.tap).Wait(2);
      Play();
      return true;
    }
    return false;
  }

  // A purchase, then long enough for the next pulse to pass the haptics' cool-down.
  void Buy(const std::string& method) {
    ClosePopUps();
    ASSERT_TRUE(Tap(method)) << method << " is not usable" << Transcript();
    RunFor(0.4f);
  }
  // A finger on one fighter, carried over `to` and held there.
  void Press(engine::Vector2 from, engine::Vector2 to) {
    script->Press(from);
    for (int i = 1; i <= 14; ++i) script->Frame({engine::InputEvent::MouseMove(from + (to - from) * (i / 14.0f))});
    heldAt = to;
    Play();
  }
  void Release() {
    script->Release(heldAt).Wait(12);
    Play();
  }
  // Closes the pop-up a first fighter of a level brings, while it shows.
  void ClosePopUps() {
    for (int i = 0; i < 5 && Tap("DisablePopUp"); ++i) RunFor(0.5f);
  }
  // A board that wins the level: both kinds bought onto every free spot and equal pairs of a floor merged, a
  // few rounds (each floor of the board storms its own floor of the building).
  void Strengthen() {
    for (int round = 0; round < 4; ++round) {
      for (int i = 0; i < 8 && !app::FreePoints().empty(); ++i) Buy(i % 2 ? "BuyShooting" : "BuyMelee");
      for (bool merged = true; merged;) {
        merged = false;
        auto board = app::BoardFighters();
        for (std::size_t a = 0; a < board.size() && !merged; ++a)
          for (std::size_t b = a + 1; b < board.size() && !merged; ++b)
            if (board[a].type == board[b].type && board[a].level == board[b].level &&
                board[a].floor == board[b].floor && board[a].canUpgrade) {
              script->Drag(board[a].screen, board[b].screen, 14).Wait(12);
              Play();
              ClosePopUps();
              merged = true;
            }
      }
    }
    std::string desc;
    for (const auto& f : app::BoardFighters())
      desc += std::string(f.type == 1 ? " M" : " S") + std::to_string(f.level) + "@" + std::to_string(f.floor);
    Note("the board made ready:" + desc);
  }
  // Until the win screen's buttons can be tapped or the level loads again.
  bool FightToEnd() {
    const long long loads = game->sceneLoadCount();
    return RunUntil([&] {
      if (game->sceneLoadCount() != loads) return true;
      auto next = app::FindButtons("OnPressNext");
      return !next.empty() && next[0].usable;
    }, 300);
  }

  fs::path dir;
  engine::Vector2 heldAt{0, 0};
  std::shared_ptr<engine::HapticRecorder> haptics;
  std::shared_ptr<engine::ScriptedInput> script;
  std::unique_ptr<engine::assets::Content> content;
  engine::HeadlessRenderer renderer;
  std::unique_ptr<engine::Engine> game;
  std::unique_ptr<engine::RenderSystem> renderSystem;
  std::size_t pulsesSeen = 0, eventsSeen = 0;
  long long loadsSeen = -1;
  Step pending;
  std::vector<Step> steps;
  std::vector<std::string> timeline;
  struct Event {
    long long frame;
    double time;
    std::string what;
  };
  std::vector<Event> events;
};

// The haptics' rule over a whole timeline: each purchase and each death of a
// player's fighter a light pulse, each merge and each opened door or window a
// medium one, in that frame, unless a pulse came less than 0.3 s before (then
// none); no pulse without its event; none at all with haptics switched off.
std::string HapticFaults(const std::vector<WholeGame::Event>& events, bool on) {
  static const std::map<std::string, std::string> kPulseOf = {
      {"bought", "haptic light"},       {"player fighter died", "haptic light"}, {"merged", "haptic medium"},
      {"door opened", "haptic medium"}, {"window opened", "haptic medium"}};
  std::string faults;
  std::map<long long, std::vector<std::string>> felt;  // the pulses of each frame, taken as events claim them
  for (const auto& e : events)
    if (e.what.rfind("haptic ", 0) == 0) felt[e.frame].push_back(e.what);
  double lastPulse = -1e9;
  for (const auto& e : events) {
    auto pulse = kPulseOf.find(e.what);
    if (pulse == kPulseOf.end()) continue;
    auto& frame = felt[e.frame];
    auto it = std::find(frame.begin(), frame.end(), pulse->second);
    const bool got = it != frame.end();
    if (got) frame.erase(it);
    const double since = e.time - lastPulse;
    if (got) lastPulse = e.time;
    // Within a frame of the cool-down's end either answer is right: the wait ends among the frame's routines.
    if (on && std::abs(since - Vibration::kCoolDown) <= kFrame + 1e-6) continue;
    const bool expected = on && since >= Vibration::kCoolDown;
    if (expected != got)
      faults += "\n  t=" + std::to_string(e.time) + " " + e.what + ": " + (expected ? "no " + pulse->second : "a pulse");
  }
  for (const auto& [frame, left] : felt)
    for (const auto& p : left) faults += "\n  frame " + std::to_string(frame) + ": " + p + " with no event calling for it";
  return faults;
}

// The analytics.jsonl lines of the run, "client event {parameters}", the clients' initialisation aside.
std::vector<std::string> AnalyticsFile(const fs::path& dir) {
  std::vector<std::string> out;
  std::ifstream in(dir / "analytics.jsonl");
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::ordered_json::parse(line, nullptr, false);
    if (!j.is_object()) {
      out.push_back("unreadable: " + line);
      continue;
    }
    if (j.value("event", "") == "initialize") continue;
    std::string e = j.value("client", "?") + " " + j.value("event", "?");
    if (j.contains("parameters") && !j["parameters"].empty()) e += " " + j["parameters"].dump();
    out.push_back(e);
  }
  return out;
}

int Taken(const char* family, int n) {
  int taken = 0;
  for (int i = 0; i < n; ++i) taken += engine::PlayerPrefs::GetInt(family + std::to_string(i), 0) == 1;
  return taken;
}

struct WinCase {
  const char* name;
  const char* finishButton;  // the win screen's button the player presses
  bool hapticsOff;           // switched off in the settings panel first
  std::vector<std::string> funnel;
};

void PrintTo(const WinCase& c, std::ostream* os) { *os << c.name; }

class WonLevel : public WholeGame, public ::testing::WithParamInterface<WinCase> {};

// Level 3 has every sound: doors and windows, a citizen, a money bag, both kinds of enemy.
TEST_P(WonLevel, EverySoundPulseAndReportAtItsMoment) {
  const WinCase& c = GetParam();
  Start({.scene = 3, .level = 3, .money = 2000});
  {
    const Step& open = steps.back();
    EXPECT_EQ(Join(open.sounds), "coin") << "the shop's sound greets the level" << Transcript();
    EXPECT_EQ(Join(open.sources), "Canvas/Shop") << Transcript();
  }
  if (c.hapticsOff) {
    for (const char* m : {"OpenView", "OnDisableHaptic", "CloseView"}) {
      ASSERT_TRUE(Tap(m)) << m << " is not usable" << Transcript();
      RunFor(0.2f);
    }
    Note("haptics switched off in the settings");
  }
  Buy("BuyMelee");
  const Step bought = Note("a melee fighter bought");
  Buy("BuyMelee");
  Note("a second one bought");
  const auto board = app::BoardFighters();
  ASSERT_EQ(board.size(), 2u) << Transcript();
  Press(board[0].screen, board[1].screen);
  const Step pressed = Note("one picked up and carried onto the other");
  Release();
  const Step dropped = Note("dropped onto its twin");
  EXPECT_EQ(Join(bought.sounds), "coin") << Transcript();
  EXPECT_EQ(Join(bought.pulses), c.hapticsOff ? "" : "light") << Transcript();
  EXPECT_EQ(Join(pressed.sounds), "grab") << Transcript();
  EXPECT_EQ(Join(pressed.pulses), "") << Transcript();
  EXPECT_EQ(Join(dropped.sounds), "merge") << "a merge has its own sound only" << Transcript();
  EXPECT_EQ(Join(dropped.pulses), c.hapticsOff ? "" : "medium") << Transcript();

  Strengthen();
  ASSERT_TRUE(Tap("StartFight")) << Transcript();
  ASSERT_TRUE(FightToEnd()) << "the fight never ended" << Transcript();
  ASSERT_EQ(game->activeScene().buildIndex(), 3) << Transcript();
  const Step fight = Note("the fight, to the win screen");
  ASSERT_FALSE(app::FindButtons("OnPressNext").empty()) << "the level was not won" << Transcript();
  // Both sides hop and shoot; the building's pieces sound where they stand.
  for (auto [sound, root] : {std::pair{"hop", "Board"}, {"hop", "Building"}, {"shot", "Board"}, {"shot", "Building"},
                             {"doorKick", "Building"}, {"glass", "Building"}, {"rescue", "Building"},
                             {"coin", "Pickups"}})
    EXPECT_GE(fight.Count(sound, root), 1) << sound << " never played under " << root << Transcript();
  for (const char* sound : {"bulletHit", "meleeHit"})
    EXPECT_GE(fight.Count(sound), 1) << sound << " never played in the fight" << Transcript();
  int doors = 0, rescues = 0;
  for (const auto& e : events) {
    doors += e.what == "door opened";
    rescues += e.what == "citizen rescued";
  }
  int broken = 0;
  for (auto* w : engine::FindObjectsOfType<WindowController>()) broken += w->isBroken();
  EXPECT_EQ(fight.Count("doorKick"), doors) << "one kick sound a door" << Transcript();
  EXPECT_EQ(fight.Count("glass"), broken) << "one breaking sound a window" << Transcript();
  EXPECT_EQ(fight.Count("rescue"), rescues) << "one rescue sound a citizen" << Transcript();
  EXPECT_EQ(fight.Count("coin"), Taken("TAKE_STATUS", 10)) << "one sound a money bag taken" << Transcript();
  EXPECT_LE(fight.Count("bulletHit"), fight.Count("shot")) << "a bullet hits once at most" << Transcript();
  EXPECT_EQ(fight.sounds.front(), "hop") << "the fighters hop to the building first" << Transcript();
  EXPECT_TRUE(fight.analytics.empty()) << "a fight reports nothing" << Transcript();

  RunFor(1.2f);  // the panel bounces in
  const long long loads = game->sceneLoadCount();
  ASSERT_TRUE(Tap(c.finishButton)) << Transcript();
  ASSERT_TRUE(RunUntil([&] { return game->sceneLoadCount() != loads; }, 5)) << Transcript();
  RunFor(0.2f);
  Note(std::string("pressed ") + c.finishButton);
  EXPECT_EQ(HapticFaults(events, !c.hapticsOff), "") << Transcript();
  EXPECT_EQ(Join(AnalyticsFile(dir), "\n"), Join(c.funnel, "\n")) << Transcript();
}

INSTANTIATE_TEST_SUITE_P(
    WholeGame, WonLevel,
    ::testing::Values(
        WinCase{"Next", "OnPressNext", false,
                {R"(progression progression {"status":"start","progression":"0003"})",
                 R"(publisher level_started {"level":3})",
                 R"(progression progression {"status":"complete","progression":"0003"})", "publisher level_completed",
                 R"(progression progression {"status":"start","progression":"0004"})",
                 R"(publisher level_started {"level":4})"}},
        WinCase{"ReplayWithHapticsOff", "OnPressReplay", true,
                {R"(progression progression {"status":"start","progression":"0003"})",
                 R"(publisher level_started {"level":3})", R"(progression design {"name":"Restart_0003"})",
                 R"(progression progression {"status":"fail","progression":"0003"})", "publisher level_failed",
                 R"(progression progression {"status":"start","progression":"0003"})",
                 R"(publisher level_started {"level":3})"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LossCase {
  const char* name;
  bool restartButton;  // the fight's restart button, else the fight goes on until every fighter is down
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class LostLevel : public WholeGame, public ::testing::WithParamInterface<LossCase> {};

// A single level-1 fighter against level 5: the level reloads, and only the publisher hears of the failure.
TEST_P(LostLevel, ReloadsWithTheFailureReportedOnce) {
  const LossCase& c = GetParam();
  Start({.scene = 5, .level = 5, .money = 10});
  Buy("BuyMelee");
  const long long loads = game->sceneLoadCount();
  ASSERT_TRUE(Tap("StartFight")) << Transcript();
  if (c.restartButton) {
    RunFor(2.5f);  // the button grows in a second after the fight starts
    ASSERT_TRUE(Tap("RestartGame")) << Transcript();
  }
  ASSERT_TRUE(RunUntil([&] { return game->sceneLoadCount() != loads; }, 120)) << "the level never reloaded" << Transcript();
  RunFor(0.5f);
  const Step fight = Note(c.restartButton ? "the fight, restarted, and the level again" : "the fight, lost, and the level again");
  // What the reloaded level played, from its load on.
  std::vector<std::string> reloaded;
  for (auto e = std::find_if(events.rbegin(), events.rend(), [](const Event& x) { return x.what == "scene loaded"; });
       e != events.rbegin(); --e)
    if ((e - 1)->what.rfind("sound ", 0) == 0) reloaded.push_back(Word((e - 1)->what, 1));
  EXPECT_EQ(game->activeScene().buildIndex(), 5) << Transcript();
  EXPECT_GE(fight.Count("hop"), 1) << Transcript();
  int deaths = 0;
  for (const auto& e : events) deaths += e.what == "player fighter died";
  if (!c.restartButton) {
    EXPECT_GE(fight.Count("meleeHit"), 1) << "the fighter was hit before it fell" << Transcript();
    EXPECT_EQ(deaths, 1) << Transcript();
  }
  EXPECT_EQ(Join(reloaded), "coin") << "the reloaded level opens with the shop's sound" << Transcript();
  EXPECT_EQ(HapticFaults(events, true), "") << Transcript();
  EXPECT_EQ(Join(AnalyticsFile(dir), "\n"),
            Join({R"(progression progression {"status":"start","progression":"0005"})",
                  R"(publisher level_started {"level":5})", "publisher level_failed",
                  R"(progression progression {"status":"start","progression":"0005"})",
                  R"(publisher level_started {"level":5})"},
                 "\n"))
      << Transcript();
}

INSTANTIATE_TEST_SUITE_P(WholeGame, LostLevel,
                         ::testing::Values(LossCase{"EveryFighterFalls", false}, LossCase{"RestartButton", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first level's tutorial, met with money in hand: the buy, then the merge
// it points to, which the publisher hears of once.
TEST_F(WholeGame, TheFirstTutorialsMergeIsReported) {
  Start({.scene = 1, .level = 1, .money = 10, .tutorialsDone = false});
  Buy("BuyMelee");
  const Step bought = Note("the fighter the hand points to bought");
  const auto board = app::BoardFighters();
  ASSERT_EQ(board.size(), 2u) << "the waiting fighter and the bought one" << Transcript();
  Press(board[1].screen, board[0].screen);
  Release();
  const Step merged = Note("merged as the hand shows");
  ClosePopUps();
  EXPECT_EQ(Join(bought.sounds), "coin") << Transcript();
  EXPECT_EQ(Join(bought.pulses), "light") << Transcript();
  EXPECT_EQ(Join(merged.sounds), "grab merge") << Transcript();
  EXPECT_EQ(Join(merged.pulses), "medium") << Transcript();
  EXPECT_EQ(Join(AnalyticsFile(dir), "\n"),
            Join({R"(progression progression {"status":"start","progression":"0001"})",
                  R"(publisher level_started {"level":1})", "publisher tutorial_step_completed"},
                 "\n"))
      << Transcript();
}

}  // namespace
