// Level order: first launch, wins, replays, the random phase.
#include <gtest/gtest.h>

#include <filesystem>

#include "analytics/analytics_clients.h"
#include "analytics/analytics_handler.h"
#include "engine/core/random.h"
#include "engine/platform/player_prefs.h"
#include <set>
#include "framework/injection/mono_di.h"
#include "game/levels/scene_progression.h"
#include "persistence/pref_keys.h"
#include "support/scene_fixture.h"

using namespace engine;
using Template::Scripts::Analytics::AnalyticsHandler;
using Template::Scripts::Analytics::AnalyticsLog;
using Template::Scripts::DI::MonoDI;
using Template::Scripts::Levels::SceneProgression;

namespace {

// Each test starts from an empty preferences folder and a fixed random seed, so no progress
// carries over from one test to the next and the random picks repeat from run to run.
class SceneProgressionTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's saves.
    dir_ = std::filesystem::temp_directory_path() / ("breachline-progress-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    PlayerPrefs::SetDataFolder(dir_);
    PlayerPrefs::DeleteAll();
    Random::InitState(7);
  }
  void TearDown() override {
    PlayerPrefs::DeleteAll();
    // The writer thread may still be replacing the file.
    engine::PlayerPrefs::WaitForWrites();
    std::filesystem::remove_all(dir_);
  }
  // A build of `count` scenes, each with the system object and its services.
  void Build(int count) {
    // Index 0 is the first scene, so `count` scenes give levels 1 to count - 1: Build(6) has
    // levels 1 to 5. Stored preferences are left as they are.
    std::vector<SceneEntry> list;
    for (int i = 0; i < count; ++i)
      list.push_back({"Scene" + std::to_string(i), [](Scene& s) {
                        GameObject* sys = s.CreateGameObject("System");
                        sys->AddComponent<MonoDI>();
                        sys->AddComponent<AnalyticsHandler>();
                        sys->AddComponent<SceneProgression>();
                      }});
    engine.SetBuildList(std::move(list));
    engine.LoadSceneNow(0);
  }
  // Looked up on each call because a scene load brings a new component; a reference kept across a
  // load would point at the old one. There is no null check, so a scene must be loaded first.
  SceneProgression& Progress() { return *FindObjectOfType<SceneProgression>(); }
  int Index() { return SceneManager::GetActiveScene().buildIndex(); }
  // Wins the current level and returns the index loaded next.
  int Win() {
    // True lets the order go on into the random phase after the last level. The index is read a
    // frame later, once the requested load has taken place.
    Progress().LoadNextScene(true);
    Frames(1);
    return Index();
  }
  std::filesystem::path dir_;
};

TEST_F(SceneProgressionTest, FreshInstallStartsAtTheFirstLevelAndCountsWins) {
  Build(6);
  // The log is static, so entries from Build or an earlier test could otherwise end up in the list
  // compared below.
  AnalyticsLog::ClearRecent();
  Progress().LoadNextSceneFromFirstScene();
  Frames(1);
  EXPECT_EQ(Index(), 1);
  // The total is 1 before any win, so it works as the number of the level being played.
  EXPECT_EQ(Progress().TotalFinishedScenes(), 1);
  EXPECT_EQ(Win(), 2);
  EXPECT_EQ(Progress().TotalFinishedScenes(), 2);
  EXPECT_EQ(Progress().CurrentScene(), 2);
  // Level 1 started, was finished, level 2 started; the first scene reported nothing.
  std::vector<std::string> events;
  for (auto& e : AnalyticsLog::Recent())
    if (e["client"] == "progression" && e["event"] == "progression")
      events.push_back(e["parameters"]["status"].get<std::string>() + " " +
                       e["parameters"]["progression"].get<std::string>());
  EXPECT_EQ(events, (std::vector<std::string>{"start 0001", "complete 0001", "start 0002"}));
}

TEST_F(SceneProgressionTest, AfterTheLastLevelLevelsArePickedAtRandomFromTheFourthOn) {
  Build(7);  // levels 1..6
  // Jumps straight to the last level without five wins; the total therefore still starts at 1, and
  // the 40 wins below bring it to 41.
  PrefKeys::CurrentScene.Set(6);
  engine.LoadSceneNow(6);
  std::set<int> picked;
  for (int i = 0; i < 40; ++i) {
    int next = Win();
    EXPECT_GE(next, 4);
    EXPECT_LT(next, 7);
    EXPECT_EQ(PrefKeys::LastLoadedRandom.Get(), next);
    // Seven is one past the last index, 6. A stored index at or above the scene count is what
    // marks the random phase, while the level actually loaded is kept in LastLoadedRandom.
    EXPECT_GE(Progress().CurrentScene(), 7);
    picked.insert(next);
  }
  EXPECT_EQ(picked, (std::set<int>{4, 5, 6}));
  EXPECT_EQ(Progress().TotalFinishedScenes(), 41);

  // A restart of the app loads the last random level again.
  const int last = PrefKeys::LastLoadedRandom.Get();
  engine.LoadSceneNow(0);
  Progress().LoadNextSceneFromFirstScene();
  Frames(1);
  EXPECT_EQ(Index(), last);
}

TEST_F(SceneProgressionTest, ReplayingARandomLevelPutsTheOrderBackOnIt) {
  Build(7);
  // Random phase with level 4 in play: the stored index equals the scene count.
  PrefKeys::CurrentScene.Set(7);
  PrefKeys::LastLoadedRandom.Set(4);
  engine.LoadSceneNow(4);
  const int total = Progress().TotalFinishedScenes();
  Progress().ReloadScene();
  Frames(1);
  EXPECT_EQ(Index(), 4);
  // The replay pulls the stored index back from 7 to 4, which is why the win below leads to 4 + 1
  // = 5 and not to a random pick.
  EXPECT_EQ(Progress().CurrentScene(), 4);
  EXPECT_EQ(Progress().TotalFinishedScenes(), total);  // a replay keeps the level number
  EXPECT_EQ(Win(), 5);                                  // in order again
}

TEST_F(SceneProgressionTest, SmallBuilds) {
  Build(2);  // a single level: replayed forever once won
  engine.LoadSceneNow(1);
  EXPECT_EQ(Win(), 1);
  EXPECT_EQ(Win(), 1);

  Build(4);  // too small for the random range: any level, never a crash
  // Build keeps the preferences of the two-scene part, so the index is set again. With four
  // scenes, a range from 4 up to but excluding 4 is empty, and levels 1 to 3 are accepted instead.
  PrefKeys::CurrentScene.Set(3);
  engine.LoadSceneNow(3);
  for (int i = 0; i < 10; ++i) {
    int next = Win();
    EXPECT_GE(next, 1);
    EXPECT_LT(next, 4);
  }
  // Not final-random: the last level.
  Progress().LoadNextScene(false);
  Frames(1);
  EXPECT_EQ(Index(), 3);
}

TEST_F(SceneProgressionTest, AStoredIndexOfZeroOrBelowMeansTheFirstLevel) {
  Build(5);
  PrefKeys::CurrentScene.Set(-3);
  Progress().LoadNextSceneFromFirstScene();
  Frames(1);
  EXPECT_EQ(Index(), 1);
}

}  // namespace

#include "engine/core/screen.h"
#include "engine/render/render_settings.h"
#include "game/levels/first_scene.h"

namespace {

using Template::Scripts::Levels::FirstScene;

TEST_F(SceneProgressionTest, FirstSceneSetsTheDeviceUpThenLoadsTheLevelReached) {
  std::vector<SceneEntry> list;
  // Build is not used here because its first scene lacks the FirstScene component.
  list.push_back({"First", [](Scene& s) {
                    GameObject* sys = s.CreateGameObject("System");
                    sys->AddComponent<MonoDI>();
                    sys->AddComponent<AnalyticsHandler>();
                    sys->AddComponent<SceneProgression>();
                    s.CreateGameObject("FirstScene")->AddComponent<FirstScene>();
                  }});
  for (int i = 1; i < 5; ++i)
    list.push_back({"Level" + std::to_string(i), [](Scene& s) {
                      GameObject* sys = s.CreateGameObject("System");
                      sys->AddComponent<MonoDI>();
                      sys->AddComponent<AnalyticsHandler>();
                      sys->AddComponent<SceneProgression>();
                    }});
  engine.SetBuildList(std::move(list));
  PrefKeys::CurrentScene.Set(3);
  // Both settings start at values other than the expected ones, so the checks below can only pass
  // if FirstScene changes them.
  QualitySettings::shadows(ShadowQuality::Disable);
  Application::targetFrameRate(-1);
  engine.LoadSceneNow(0);
  Frames(1);  // Start, then one frame's wait
  EXPECT_NE(Screen::sleepTimeout(), Screen::kNeverSleep);
  Frames(1);
  EXPECT_EQ(Screen::sleepTimeout(), Screen::kNeverSleep);
  EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::All);
  // Set-up is spread over frames: the second sets sleep and shadows, and the third sets the frame
  // rate and brings in stored level 3.
  EXPECT_EQ(Application::targetFrameRate(), -1);
  Frames(1);
  EXPECT_EQ(Application::targetFrameRate(), 60);
  EXPECT_EQ(Index(), 3);
}

}  // namespace
