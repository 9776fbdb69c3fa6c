// The autoplay bot's eyes and hands on small scenes: buttons found by the
// method they call or their name and tapped where nothing covers them,
// drags between points projected through the camera, and a level played
// from the fight button to the next button with its line of output.
#include <gtest/gtest.h>

#include <sstream>

#include "app/autoplay.h"
#include "engine/camera/camera.h"
#include "engine/input/input.h"
#include "engine/assets/temp_content.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/player_prefs.h"
#include "engine/physics/physics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_module.h"
#include "engine/ui/selectable.h"
#include "game/units/unit.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

// Makes a child of parent with an Image, which gives pointer raycasts something to hit even where
// there is no Button. A later sibling lies over an earlier one, so the order of the calls decides
// what covers what.
GameObject* Element(GameObject* parent, const char* name, Vector2 pos, Vector2 size) {
  GameObject* go = GameObject::Create(name);
  go->transform().SetParent(&parent->transform(), false);
  auto* rt = go->AddComponent<RectTransform>();
  rt->sizeDelta = size;
  rt->anchoredPosition(pos);
  go->AddComponent<Image>();
  return go;
}

GameObject* MakeCanvas() {
  GameObject* go = GameObject::Create("Canvas");
  go->AddComponent<RectTransform>();
  go->AddComponent<Canvas>();
  return go;
}

void MakeCamera() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag("MainCamera");
  cam->transform().position({0, 1, -10});
  cam->AddComponent<Camera>();
}

// What was under the pointer when the button went down and when it came up.
struct Picker : MonoBehaviour {
  std::string down, up;
  void Update() override {
    // Gives "-" when there is no camera or the ray hits nothing. An empty down or up therefore
    // means that the button event itself never came.
    auto pick = [] {
      RaycastHit hit;
      Camera* c = Camera::main();
      if (!c || !Physics::Raycast(c->ScreenPointToRay(Input::mousePosition()), hit)) return std::string("-");
      return hit.transform()->gameObject().name();
    };
    if (Input::GetMouseButtonDown(0)) down = pick();
    if (Input::GetMouseButtonUp(0)) up = pick();
  }
};

class AutoplayTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    // The bot reads the level number from the preferences: a folder of the test's own.
    PlayerPrefs::SetDataFolder(data.root());
    Input::Reset();
    InputModule::Attach(engine);
    script = std::make_shared<ScriptedInput>();
    // The test keeps its own pointer to the source, both to script it and to hand the same one
    // back in TearDown.
    Input::AddSource(script);
  }
  void TearDown() override {
    // The input sources are shared by the whole process; left in place, this one would go on
    // feeding the next test.
    Input::RemoveSource(script);
    PlayerPrefs::SetDataFolder(data.root() / "unused");
    // Members are destroyed only after TearDown, so writes still under way finish while the data
    // folder's owner exists.
    PlayerPrefs::WaitForWrites();
  }
  testing_support::TempContent data;
  std::shared_ptr<ScriptedInput> script;
};

TEST_F(AutoplayTest, ButtonsAreFoundByTheirCallOrNameAndTappedWhereNothingCoversThem) {
  int fights = 0, nexts = 0;
  Button* melee = nullptr;
  Load([&](Scene&) {
    GameObject* canvas = MakeCanvas();
    GameObject* fight = Element(canvas, "FightButton", {0, -300}, {400, 200});
    fight->AddComponent<Button>()->onClick.AddListener(Action<>::Static([&] { ++fights; }));
    Element(fight, "Label", {0, 0}, {100, 50});  // part of the button: a tap there still counts
    Element(canvas, "Cover", {0, -300}, {150, 120});  // over the button's centre
    melee = Element(canvas, "MeleeButton", {0, 300}, {300, 200})->AddComponent<Button>();
    melee->interactable = false;
    // Bound in content, under a name of its own.
    auto* next = Element(canvas, "Continue", {-300, 0}, {200, 200})->AddComponent<Button>();
    // The entry has no target, only a method name, which is what the search has to match. The
    // listener added next to it does the counting.
    next->onClick.persistentCalls.push_back({Ref<Component>(), "OnPressNext"});
    next->onClick.AddListener(Action<>::Static([&] { ++nexts; }));
  });
  Frames(1);

  // No call of this name is bound here, so the button has to be found by the name of its object.
  auto fightButtons = app::FindButtons("StartFight");
  ASSERT_EQ(fightButtons.size(), 1u);
  ASSERT_TRUE(fightButtons[0].usable);
  // The button sits 300 canvas units below the middle and 150 pixels are expected, so a unit is
  // half a pixel. The cover's 150 by 120 units are then 75 by 60 pixels, and any point outside it
  // is at least 30 pixels from the centre, the limit used below.
  const Vector2 centre = Canvas::screenSize() * 0.5f + Vector2(0, -150);
  EXPECT_NE(EventSystem::current().RaycastTop(fightButtons[0].tap)->name(), "Cover");
  EXPECT_GT(glm::length(fightButtons[0].tap - centre), 30.0f) << "the centre is covered";
  script->Click(fightButtons[0].tap);
  // A scripted click reaches the button only while frames run, so the count is read after a few of
  // them.
  Frames(3);
  EXPECT_EQ(fights, 1);

  // A button that cannot be pressed is still listed, marked unusable, while an inactive one is
  // left out; a caller can tell the two apart.
  auto meleeButtons = app::FindButtons("BuyMelee");
  ASSERT_EQ(meleeButtons.size(), 1u);
  EXPECT_FALSE(meleeButtons[0].usable) << "not interactable";
  melee->gameObject().SetActive(false);
  EXPECT_TRUE(app::FindButtons("BuyMelee").empty()) << "an inactive button is not there";

  auto next = app::FindButtons("OnPressNext");
  ASSERT_EQ(next.size(), 1u);
  script->Click(next[0].tap);
  Frames(3);
  EXPECT_EQ(nexts, 1);
  EXPECT_TRUE(app::FindButtons("BuyShooting").empty());
}

TEST_F(AutoplayTest, ADragBetweenProjectedPointsStartsAndEndsOnTheirObjects) {
  Picker* picker = nullptr;
  Load([&](Scene&) {
    MakeCamera();
    // Two boxes at the same height on either side of the camera, far enough apart that the ends of
    // the drag cannot fall on the same one.
    for (auto [name, x] : {std::pair{"A", -2.0f}, std::pair{"B", 2.5f}}) {
      GameObject* go = GameObject::Create(name);
      go->transform().position({x, 0.6f, 0});
      go->AddComponent<BoxCollider>();
    }
    picker = GameObject::Create("Picker")->AddComponent<Picker>();
  });
  Frames(1);
  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  // The x and y of the result are screen pixels, which is what the script takes; the depth in z is
  // dropped.
  const Vector3 a = camera->WorldToScreenPoint({-2, 0.6f, 0}), b = camera->WorldToScreenPoint({2.5f, 0.6f, 0});
  script->Drag({a.x, a.y}, {b.x, b.y}, 10);
  // More frames than the 10 given to the drag, so that the release is seen too.
  Frames(14);
  // The picker casts rays back through the camera, so this checks the projection against its
  // inverse as well as the timing of press and release.
  EXPECT_EQ(picker->down, "A");
  EXPECT_EQ(picker->up, "B");
}

// A level that shows its next button a second after the fight button and
// loads itself again when next is pressed.
struct FakeLevel : MonoBehaviour {
  Ref<GameObject> next;
  // Negative until the fight button is pressed; the game time cannot serve as the mark, since 0 is
  // a valid time.
  double fightAt = -1;
  void Update() override {
    if (fightAt >= 0 && Time::time() - fightAt > 1 && next) next->SetActive(true);
  }
};

TEST_F(AutoplayTest, ALevelIsPlayedFromTheFightButtonToTheNextButton) {
  FakeLevel* level = nullptr;
  // Runs again on each load of the level and points level at the new component. The fight handler
  // reads that variable by reference, so it starts the timer of the level now loaded.
  auto build = [&](Scene&) {
    GameObject* canvas = MakeCanvas();
    level = canvas->AddComponent<FakeLevel>();
    Element(canvas, "FightButton", {0, -300}, {300, 150})
        ->AddComponent<Button>()
        ->onClick.AddListener(Action<>::Static([&] { level->fightAt = Time::time(); }));
    GameObject* next = Element(canvas, "NextButton", {0, 0}, {300, 150});
    // Requests the load instead of doing it at once, because the handler runs inside the scene
    // that is to be replaced.
    next->AddComponent<Button>()->onClick.AddListener(Action<>::Static([] { Engine::Current().RequestSceneLoad(1); }));
    next->SetActive(false);
    level->next = next;
  };
  // The empty first entry puts the level at build index 1, the index the handlers ask for and the
  // output line shows.
  engine.SetBuildList({{"first", [](Scene&) {}}, {"level_x", build}});
  engine.LoadSceneNow(1);
  std::ostringstream out;
  app::Autoplay::Settings settings;
  settings.levels = 2;
  app::Autoplay bot(engine, settings, out);
  // Stops after 1800 frames, 30 game seconds, so a bot that never finishes fails the assertion
  // below instead of hanging the test.
  for (int i = 0; i < 60 * 30 && !bot.finished(); ++i) {
    engine.Frame(1.0f / 60);
    // The bot is driven by hand, once after each frame, and so sees the state that frame left
    // behind.
    bot.AfterFrame();
  }
  ASSERT_TRUE(bot.finished()) << out.str();
  EXPECT_EQ(bot.exitCode(), 0) << bot.failure();
  ASSERT_EQ(bot.results().size(), 2u) << out.str();
  EXPECT_TRUE(bot.results()[0].won);
  // The tolerance is six frames of 1/60 s, room for the steps between the press, the timer and the
  // bot's look.
  EXPECT_NEAR(bot.results()[0].fightSeconds, 1.0, 0.1);
  EXPECT_EQ(bot.results()[1].buildIndex, 1) << "played again after the reload";
  EXPECT_NE(out.str().find("level 1 scene 1 (level_x): won in 1.0 s, money 0 -> 0, board -\n"), std::string::npos)
      << out.str();
}

// A fight that is lost: the scene reloads 1.6 s after the fight button, one
// enemy having stepped aside 0.7 s in.
struct FakeLostFight : MonoBehaviour {
  double fightAt = -1;
  Ref<GameObject> mover;
  void Update() override {
    if (fightAt < 0) return;
    // Holds on each later frame too, which does no harm as the position is fixed. The Ref guards
    // against a fighter that is gone.
    if (Time::time() - fightAt > 0.7 && mover) mover->transform().position({3, 2, 0});
    if (Time::time() - fightAt > 1.6) {
      // Stops the timer, so that the reload is requested once and not again on a following frame.
      fightAt = -1;
      Engine::Current().RequestSceneLoad(1);
    }
  }
};

// The line of a lost level says who still stood at the bot's last look:
// alike fighters counted together, the dead and the fallen left out.
TEST_F(AutoplayTest, ALostLevelSaysWhoStillStoodAtTheLastLook) {
  auto build = [&](Scene&) {
    GameObject* canvas = MakeCanvas();
    auto* fight = canvas->AddComponent<FakeLostFight>();
    Element(canvas, "FightButton", {0, -300}, {300, 150})
        ->AddComponent<Button>()
        ->onClick.AddListener(Action<>::Static([fight] { fight->fightAt = Time::time(); }));
    struct Who {
      const char* tag;
      bool player;
      int type, level, hp, section, floor;
      Vector3 at;
    };
    // The first two are alike in each field and must be merged into one entry. The fourth is left
    // out for having no hit points; the last has 10 and is left out for its tag.
    const Who all[] = {
        {"EnemyUnit", false, 1, 2, 10, 1, 0, {1, 2, 0}},  {"EnemyUnit", false, 1, 2, 10, 1, 0, {1, 2, 0}},
        {"EnemyUnit", false, 2, 3, 10, 2, 1, {1, 5, 0}},  // steps aside
        {"EnemyUnit", false, 1, 1, 0, 1, 0, {0, 2, 0}},   // dead
        {"PlayerUnit", true, 2, 1, 10, 0, 0, {-4, 2, 0}}, {"Dead", true, 1, 4, 10, 0, 0, {-5, 2, 0}},
    };
    for (const Who& w : all) {
      GameObject* go = GameObject::Create("Fighter");
      go->tag(w.tag);
      go->transform().position(w.at);
      auto* u = go->AddComponent<Unit>();
      u->isPlayerUnit = w.player;
      u->isEnemyUnit = !w.player;
      u->characterType = w.type;
      u->unitLevel = w.level;
      u->hp = w.hp;
      u->sectionOfUnit = w.section;
      u->floorID = w.floor;
      // True for the level 3 enemy only, the one expected to have moved.
      if (w.type == 2 && !w.player) fight->mover = go;
    }
  };
  engine.SetBuildList({{"first", [](Scene&) {}}, {"level_y", build}});
  engine.LoadSceneNow(1);
  std::ostringstream out;
  app::Autoplay::Settings settings;
  settings.levels = 1;
  app::Autoplay bot(engine, settings, out);
  for (int i = 0; i < 60 * 30 && !bot.finished(); ++i) {
    engine.Frame(1.0f / 60);
    bot.AfterFrame();
  }
  ASSERT_TRUE(bot.finished()) << out.str();
  ASSERT_EQ(bot.results().size(), 1u) << out.str();
  EXPECT_FALSE(bot.results()[0].won);
  // Type 1 is written as M and type 2 as S, followed by the level. The moved enemy is listed at
  // (3.0, 2.0) and not (1.0, 5.0), which proves that the look was taken after 0.7 s; its section
  // and floor come from its fields and stay as they were.
  const std::string standing =
      "enemy M2 section 1 floor 0 at (1.0, 2.0), enemy S3 section 2 floor 1 at (3.0, 2.0), "
      "fighter S1 section 0 floor 0 at (-4.0, 2.0)";
  EXPECT_EQ(bot.results()[0].standing, "2x " + standing);
  EXPECT_NE(out.str().find("lost in 1.6 s, money 0 -> 0, board -; standing: 2x " + standing + "\n"), std::string::npos)
      << out.str();
}

TEST_F(AutoplayTest, ALevelThatNeverEndsAndAnErrorFailTheRun) {
  // The button has no listener, so pressing it starts nothing and no next button ever appears.
  engine.SetBuildList({{"first", [](Scene&) {}}, {"endless", [](Scene&) {
                          Element(MakeCanvas(), "FightButton", {0, -300}, {300, 150})->AddComponent<Button>();
                        }}});
  engine.LoadSceneNow(1);
  std::ostringstream out;
  app::Autoplay::Settings settings;
  // Shorter than the 30 game seconds the loop allows: the limit falls due after about 1200 of the
  // 1800 frames, so it is the bot that gives up.
  settings.levelLimitSeconds = 20;
  {
    // In a block of its own, so that this bot is gone before the second one is made on the same
    // engine.
    app::Autoplay bot(engine, settings, out);
    for (int i = 0; i < 60 * 30 && !bot.finished(); ++i) {
      engine.Frame(1.0f / 60);
      bot.AfterFrame();
    }
    EXPECT_EQ(bot.exitCode(), 1);
    EXPECT_EQ(bot.failure(), "level 1 (endless) did not end within 20 game seconds");
  }
  engine.LoadSceneNow(1);
  app::Autoplay bot(engine, settings, out);
  engine.Frame(1.0f / 60);
  // Logged between the frame and the bot's look, after the bot was made; a single AfterFrame has
  // to notice it and end the run with the message.
  Log::Error("a handler failed");
  bot.AfterFrame();
  EXPECT_EQ(bot.exitCode(), 1);
  EXPECT_EQ(bot.failure(), "the game logged an error: a handler failed");
}

}  // namespace
