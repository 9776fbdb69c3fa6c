// The level's small parts on scenes built in code: the start menu, the
// first launch, the camera lock, the money buttons, the restart button and
// a progress bar in a level without enemies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/camera/virtual_camera.h"
#include "engine/input/input.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "framework/injection/mono_di.h"
#include "game/hud/money_system.h"
#include "game/hud/money_text.h"
#include "game/hud/progress_bar.h"
#include "game/levels/cheats.h"
#include "game/levels/debug_panel.h"
#include "engine/ui/selectable.h"
#include "game/levels/first_launch.h"
#include "game/levels/scene_progression.h"
#include "analytics/analytics_clients.h"
#include "analytics/analytics_handler.h"
#include "game/levels/lock_camera.h"
#include "game/levels/restart_button.h"
#include "game/levels/start_menu.h"
#include "support/scene_fixture.h"

using namespace engine;
using Template::Scripts::DI::MonoDI;

namespace {

// Build loads a scene with the injection root and lets each test add just the parts it needs, but
// it runs no frame, so a test can set references and subscribe before anything moves. After that,
// tests drive the parts through pushed input, signals on the bus or direct calls, and let time
// pass with Frames or RunFor. The preferences live in a folder of their own for each test, which
// matters to the first launch and the money, as both are remembered there.
class FlowPartsTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("breachline-flowparts-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    PlayerPrefs::SetDataFolder(dir);
  }
  void TearDown() override {
    PlayerPrefs::SetDataFolder(dir / "unused");
    std::filesystem::remove_all(dir);
  }
  // A scene with the injection root; `more` adds the parts under test.
  void Build(std::function<void(Scene&, GameObject* system)> more) {
    // The root is added before `more` runs, and the system object is handed on so that services
    // can sit beside it.
    Load([=, this](Scene& s) {
      GameObject* sys = s.CreateGameObject("System");
      sys->AddComponent<MonoDI>();
      more(s, sys);
    });
  }
  Template::Scripts::Signal::SignalBus& Bus() {
    // Looked up afresh on every call, because a load replaces the scene and a kept reference would
    // point into the old one. It needs a scene made by Build, with an object named "System".
    return engine.activeScene().FindByName("System")->GetComponent<MonoDI>()->signal();
  }
  void Tap() {
    // Press and release fall into different frames. The release is only queued here, so the caller
    // has to run another frame before the scene can react to it.
    Input::Push(InputEvent::MouseDown({10, 10}));
    Frames(1);
    Input::Push(InputEvent::MouseUp({10, 10}));
  }

  std::filesystem::path dir;
};

TEST_F(FlowPartsTest, TheStartMenuStartsOnTheFirstTapReleaseWithOrWithoutASquash) {
  // Both passes share one test, and the Build inside the loop gives each its own scene, menu and
  // counter.
  for (bool squash : {false, true}) {
    SCOPED_TRACE(squash ? "with a squash object" : "without");
    StartMenu* menu = nullptr;
    GameObject* view = nullptr;
    GameObject* button = nullptr;
    Build([&](Scene& s, GameObject*) {
      view = s.CreateGameObject("View");
      view->SetActive(false);
      button = s.CreateGameObject("Button");
      GameObject* m = s.CreateGameObject("Menu");
      menu = m->AddComponent<StartMenu>();
      menu->_view = Ref<GameObject>(view);
      if (squash) menu->_squashObject = Ref<GameObject>(button);
    });
    int started = 0;
    // Subscribed before the first frame, so a start sent too early would be counted as well.
    Bus().Sub<StartMenu::OnStartLevel>(
        Action<const StartMenu::OnStartLevel&>(menu, [&](const StartMenu::OnStartLevel&) { ++started; }));
    Frames(2);
    EXPECT_TRUE(view->activeSelf()) << "shown a frame after the start";
    Tap();
    Frames(1);
    Tap();  // a second tap while the first squashes starts nothing more
    // Long enough for the second release to be handled and for the squash to finish, so a second
    // start would show in the count.
    Frames(30);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(view->activeSelf());
    EXPECT_FALSE(menu->gameObject().activeSelf());
    EXPECT_EQ(button->transform().localScale().y, 1) << "the squash springs back";
  }
}

TEST_F(FlowPartsTest, TheFirstLaunchReloadsItsSceneOnceUntilThePreferencesAreDeleted) {
  // Counts how often the scene builder runs. The first build gives 2, its own load and the reload;
  // the second adds 1 and makes 3; after the preferences are deleted the reload happens again and
  // makes 5.
  int loads = 0;
  auto build = [&] {
    Build([&](Scene& s, GameObject*) {
      ++loads;
      s.CreateGameObject("Launch")->AddComponent<FirstLaunch>();
    });
    // The reload comes from inside the scene, so a few frames have to pass before the count is
    // final.
    Frames(3);
  };
  build();
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(PlayerPrefs::GetInt("FIRST_LAUNCH"), 1);
  build();
  EXPECT_EQ(loads, 3) << "later launches load once";
  PlayerPrefs::DeleteAll();
  build();
  EXPECT_EQ(loads, 5);
}

TEST_F(FlowPartsTest, TheFirstLaunchsReloadReportsOneLevelStart) {
  // The list of recent events is static and outlives a scene, so events from earlier tests have to
  // be cleared or they would be counted below.
  Template::Scripts::Analytics::AnalyticsLog::ClearRecent();
  auto level = [&](Scene& s) {
    GameObject* sys = s.CreateGameObject("System");
    sys->AddComponent<MonoDI>();
    sys->AddComponent<Template::Scripts::Analytics::AnalyticsHandler>();
    sys->AddComponent<Template::Scripts::Levels::SceneProgression>();
    s.CreateGameObject("Launch")->AddComponent<FirstLaunch>();
  };
  // The level sits at index 1 behind an empty scene. Its builder runs twice, once for the load and
  // once for the reload, so two progressions exist in turn while just one start may be reported.
  engine.SetBuildList({{"First", [](Scene&) {}}, {"Level", level}});
  engine.LoadSceneNow(1);
  Frames(3);
  int starts = 0;
  for (const auto& e : Template::Scripts::Analytics::AnalyticsLog::Recent())
    if (e["event"] == "level_started") ++starts;
  EXPECT_EQ(starts, 1) << "the scene replaced at once is not a level played";
}

TEST_F(FlowPartsTest, TheCameraLockPinsHeightAndDepthAfterTheBodyStageOnly) {
  VirtualCamera* vcam = nullptr;
  Build([&](Scene& s, GameObject*) {
    GameObject* o = s.CreateGameObject("Vcam");
    // Height 4 and depth 5 differ from the locked 7 and -20, while x has no lock and has to come
    // through as 3.
    o->transform().position(Vector3(3, 4, 5));
    vcam = o->AddComponent<VirtualCamera>();
    auto* lock = o->AddComponent<LockCamera>();
    lock->m_YPosition = 7;
    lock->m_ZPosition = -20;
  });
  const CameraState& st = vcam->UpdateState(0);
  EXPECT_FLOAT_EQ(st.rawPosition.x, 3);
  EXPECT_FLOAT_EQ(st.rawPosition.y, 7);
  EXPECT_FLOAT_EQ(st.rawPosition.z, -20);
  // The callback is called directly with a later stage and a state of its own, so the height of 2
  // can only change if the lock acts outside its stage.
  CameraState state;
  state.rawPosition = Vector3(1, 2, 3);
  vcam->GetComponent<LockCamera>()->PostPipelineStageCallback(*vcam, CameraStage::Aim, state, 0);
  EXPECT_FLOAT_EQ(state.rawPosition.y, 2) << "later stages are left alone";
}

TEST_F(FlowPartsTest, MoneyButtonsAddTheirAmountsAndIgnoreNothingOrLess) {
  Cheats* cheats = nullptr;
  MoneySystem* money = nullptr;
  Build([&](Scene& s, GameObject* sys) {
    money = sys->AddComponent<MoneySystem>();
    GameObject* t = s.CreateGameObject("Money");
    t->AddComponent<MoneyText>()->moneyText = Ref<Text>(t->AddComponent<Text>());
    cheats = s.CreateGameObject("Cheats")->AddComponent<Cheats>();
  });
  Frames(1);
  cheats->Add1Money();
  cheats->Add5Money();
  cheats->Add10Money();
  cheats->Add100Money();
  cheats->Add1000Money();
  // 1 + 5 + 10 + 100 + 1000 make 1116. The selected amounts 0 and -3 leave that alone, and the
  // final 4 makes 1120, which is read from the preferences to show that it was saved too.
  EXPECT_EQ(money->PlayerMoney(), 1116);
  for (int selected : {0, -3}) {
    cheats->selectedMoney = selected;
    cheats->AddSelectedMoney();
  }
  EXPECT_EQ(money->PlayerMoney(), 1116);
  cheats->selectedMoney = 4;
  cheats->AddSelectedMoney();
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerMoney"), 1120);
}

TEST_F(FlowPartsTest, TheRestartButtonGrowsInASecondAfterTheFightStarts) {
  GameObject* button = nullptr;
  RestartButton* restart = nullptr;
  Build([&](Scene& s, GameObject*) {
    button = s.CreateGameObject("Button");
    restart = s.CreateGameObject("Restart")->AddComponent<RestartButton>();
    restart->restartButtonObject = Ref<GameObject>(button);
  });
  Frames(1);
  EXPECT_EQ(button->transform().localScale().x, 0);
  int restarts = 0;
  // One counter checks two things: a signal with the rescue flag adds 100 and one without it adds
  // 1. A total of 1 therefore means exactly one signal, with the flag off.
  Bus().Sub<OnMoveCameraOnStart>(Action<const OnMoveCameraOnStart&>(restart, [&](const OnMoveCameraOnStart& s) {
    restarts += s.IsRescueHostage ? 100 : 1;
  }));
  Bus().Fire(OnStartGame{.IsGameStarted = true});
  // Just short of one second the button is still at scale 0. The next 1.1 seconds bring the total
  // to 2.05, enough for the wait and the growth to its final 0.7.
  RunFor(0.95f);
  EXPECT_EQ(button->transform().localScale().x, 0);
  RunFor(1.1f);
  EXPECT_NEAR(button->transform().localScale().x, 0.7f, 1e-4);
  restart->RestartGame();
  EXPECT_EQ(restarts, 1);
}

TEST_F(FlowPartsTest, AProgressBarWithoutEnemiesReadsDoneInsteadOfDividingByZero) {
  ProgressBar* bar = nullptr;
  Image* fill = nullptr;
  Text* text = nullptr;
  Build([&](Scene& s, GameObject*) {
    GameObject* o = s.CreateGameObject("Bar");
    bar = o->AddComponent<ProgressBar>();
    fill = o->AddComponent<Image>();
    // The bar is emptied first, so the full bar at the end must have been set by the progress
    // code.
    fill->fillAmount(0);
    text = o->AddComponent<Text>();
    bar->filler = Ref<Image>(fill);
    bar->progressText = Ref<Text>(text);
  });
  Frames(1);
  EXPECT_EQ(text->text, "0/0");
  // One death against a total of zero is the case where the share would be 1 divided by 0. The
  // text keeps the raw counts, "1/0", while the fill ends at 1.
  Bus().Fire(OnUnitDie{.IsEnemyUnit = true});
  RunFor(0.3f);
  EXPECT_EQ(text->text, "1/0");
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1);
}

TEST_F(FlowPartsTest, TheDebugPanelsButtonsGiveMoneyAndSlowTime) {
  MoneySystem* money = nullptr;
  Build([&](Scene& s, GameObject* sys) {
    money = sys->AddComponent<MoneySystem>();
    GameObject* t = s.CreateGameObject("Money");
    t->AddComponent<MoneyText>()->moneyText = Ref<Text>(t->AddComponent<Text>());
    DebugPanel::AddTo(s);
  });
  Frames(1);
  // The buttons are found by object name, which is the same as the label. A failed ASSERT inside a
  // lambda leaves only the lambda, so the test goes on and the amounts below are still checked.
  auto press = [&](const char* label) {
    GameObject* b = engine.activeScene().FindByName(label);
    ASSERT_NE(b, nullptr) << label;
    b->GetComponent<Button>()->Press();
  };
  press("+1000");
  press("+100");
  EXPECT_EQ(money->PlayerMoney(), 1100);
  press("x0.25");
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
  // The time scale is static and does not belong to the scene, so going back to 1 also keeps the
  // slow motion from reaching later tests.
  press("x1");
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

}  // namespace
