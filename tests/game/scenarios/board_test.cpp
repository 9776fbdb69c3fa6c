// The board through the input layer: buying at rising prices, drag and
// merge, moves and swaps, the saved board after a restart, the fight button,
// the pop-up, and taps on the interface that must not pick fighters.
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/ui/event_system.h"
#include "game/board/drag.h"
#include "game/board/merge_controller.h"
#include "game/board/unit_pop_up_controller.h"
#include "game/scenarios/board_fixture.h"

namespace board_test {
namespace {

constexpr const char* kMelee = "Canvas/Shop/MeleeButton";
constexpr const char* kShooting = "Canvas/Shop/ShootingButton";
constexpr const char* kFight = "Canvas/Shop/FightBackground/FightButton";

struct Merges {
  void Attach(Template::Scripts::Signal::SignalBus& bus) {
    bus.Sub<OnMerge>(engine::Action<const OnMerge&>(this, [this](const OnMerge& m) { seen.push_back(m); }));
  }
  std::vector<OnMerge> seen;
};

TEST_F(BoardScene, ThreeBuysChargeTheRisingPriceAndSaveEachFighter) {
  PrefKeys::PlayerMoney.Set(100);
  Load();
  EXPECT_EQ(Get<engine::Text>(std::string(kMelee) + "/Price")->text, "10$");
  for (int i = 0; i < 3; ++i) Tap(kMelee);
  Play();
  EXPECT_EQ(money->PlayerMoney(), 63) << Board();
  EXPECT_NEAR(PrefKeys::MeleePrice.Get(0), 16.9932f, 1e-3f);
  EXPECT_NEAR(PrefKeys::MultiplierDecrease.Get(-1), 0.01f, 1e-6f);
  EXPECT_EQ(Get<engine::Text>(std::string(kMelee) + "/Price")->text, "17$");
  EXPECT_EQ(Saved(), R"({"container":[{"level":1,"type":1,"spawnId":1},{"level":1,"type":1,"spawnId":2},)"
                     R"({"level":1,"type":1,"spawnId":3}]})")
      << Board();

  // The shrink is shared: the first shooting purchase already grows by 1.19.
  Tap(kShooting);
  Play();
  EXPECT_EQ(money->PlayerMoney(), 48) << Board();
  EXPECT_NEAR(PrefKeys::ShootingPrice.Get(0), 15 * 1.19f, 1e-4f);
  EXPECT_EQ(Point(4)->Unit()->characterType, 2) << Board();

  // A restart continues from the stored prices.
  Reload();
  EXPECT_EQ(Get<engine::Text>(std::string(kMelee) + "/Price")->text, "17$");
  EXPECT_EQ(PlayerFighters().size(), 4u) << Board();
}

TEST_F(BoardScene, APurchaseIsRefusedWithoutMoneyOrAFreePoint) {
  PrefKeys::PlayerMoney.Set(9);
  Load();
  EXPECT_TRUE(At(std::string(kMelee) + "/Inactive")->activeSelf());
  Tap(kMelee);
  Play();
  EXPECT_EQ(money->PlayerMoney(), 9);
  EXPECT_TRUE(PlayerFighters().empty()) << Board();

  // A full board with money enough: nothing charged, nothing saved.
  std::string full = R"({"container":[)";
  for (int id = 1; id <= 12; ++id) full += std::string(id > 1 ? "," : "") + R"({"level":1,"type":1,"spawnId":)" + std::to_string(id) + "}";
  full += "]}";
  SaveBoard(full);
  PrefKeys::PlayerMoney.Set(1000);
  Reload();
  EXPECT_FALSE(At(std::string(kMelee) + "/Inactive")->activeSelf());
  Tap(kMelee);
  Play();
  EXPECT_EQ(money->PlayerMoney(), 1000) << Board();
  EXPECT_EQ(PlayerFighters().size(), 12u);
  EXPECT_FALSE(PrefKeys::MeleePrice.Has());
}

TEST_F(BoardScene, DraggingAFighterOntoItsEqualMergesThemIntoTheNextLevel) {
  SaveBoard(R"({"container":[{"level":1,"type":1,"spawnId":1},{"level":1,"type":1,"spawnId":2}]})");
  Load();
  Merges merges;
  merges.Attach(*bus);
  ::Unit* target = Point(1)->Unit();
  ASSERT_NE(target, nullptr) << Board();
  DragFighter(2, 1);
  Play();
  ASSERT_EQ(merges.seen.size(), 1u) << Board();
  EXPECT_EQ(merges.seen[0].UnitType, 1);
  EXPECT_EQ(merges.seen[0].UnitLevel, 2);
  ASSERT_EQ(PlayerFighters().size(), 1u) << Board();
  EXPECT_EQ(PlayerFighters()[0], target);
  EXPECT_EQ(target->unitLevel, 2);
  EXPECT_EQ(target->hp, target->unitLevelConfig->ForLevel(2)->hp);
  EXPECT_EQ(target->armor, target->unitLevelConfig->ForLevel(2)->armor);
  EXPECT_FALSE(Point(2)->IsOccupied());
  EXPECT_EQ(Saved(), R"({"container":[{"level":2,"type":1,"spawnId":1}]})") << Board();
}

TEST_F(BoardScene, OnAPhoneTheFirstTouchDragsAndMerges) {
  engine::Input::platform(engine::RuntimePlatform::Android);
  SaveBoard(R"({"container":[{"level":2,"type":2,"spawnId":5},{"level":2,"type":2,"spawnId":9}]})");
  Load();
  EXPECT_TRUE(engine.activeScene().FindObjectOfType<MergeController>()->isAndroid);
  script->TouchDrag(OnFighterAt(9), OnFighterAt(5), 12).Wait(1);
  Play();
  ASSERT_NE(Point(5)->Unit(), nullptr) << Board();
  EXPECT_EQ(Point(5)->Unit()->unitLevel, 3) << Board();
  EXPECT_EQ(PlayerFighters().size(), 1u) << Board();
  EXPECT_EQ(Saved(), R"({"container":[{"level":3,"type":2,"spawnId":5}]})");
}

TEST_F(BoardScene, ADropOnAnEmptyPointMovesAndOnAnotherKindSwaps) {
  SaveBoard(R"({"container":[{"level":1,"type":1,"spawnId":1},{"level":1,"type":2,"spawnId":2}]})");
  Load();
  ::Unit* melee = Point(1)->Unit();
  ::Unit* shooter = Point(2)->Unit();
  ASSERT_TRUE(melee && shooter) << Board();

  DragFighter(1, 6);
  Play();
  EXPECT_EQ(Point(6)->Unit(), melee) << Board();
  EXPECT_FALSE(Point(1)->IsOccupied()) << Board();
  EXPECT_EQ(Saved(), R"({"container":[{"level":1,"type":2,"spawnId":2},{"level":1,"type":1,"spawnId":6}]})");

  DragFighter(2, 6);
  Play();
  EXPECT_EQ(Point(6)->Unit(), shooter) << Board();
  EXPECT_EQ(Point(2)->Unit(), melee) << Board();
  EXPECT_LT(glm::length(melee->transform().position() - Point(2)->Position()), 1e-3f);
  EXPECT_EQ(Saved(), R"({"container":[{"level":1,"type":1,"spawnId":2},{"level":1,"type":2,"spawnId":6}]})");

  // Two levels of one kind swap too; a drop on nothing or on its own point goes back.
  DragFighter(6, 6);
  script->Drag(OnFighterAt(2), ScreenOf(engine::Vector3(-3.0f, 1.7f, 0)), 10).Wait(1);
  Play();
  EXPECT_EQ(Point(6)->Unit(), shooter) << Board();
  EXPECT_EQ(Point(2)->Unit(), melee) << Board();
  EXPECT_LT(glm::length(melee->transform().position() - Point(2)->Position()), 1e-3f);
}

TEST_F(BoardScene, TheSaveAfterADropWaitsForTheFighterToSettle) {
  SaveBoard(R"({"container":[{"level":1,"type":1,"spawnId":1}]})");
  Load();
  ::Unit* fighter = Point(1)->Unit();
  ASSERT_NE(fighter, nullptr);
  fighter->GetComponent<Drag>()->offsetTime = 0.8f;  // a long trip: still travelling at 0.3 s
  DragFighter(1, 12);
  Play(0.5f);
  EXPECT_FALSE(Point(12)->IsOccupied()) << "still on its way";
  RunFor(0.6f);
  EXPECT_EQ(Point(12)->Unit(), fighter);
  EXPECT_EQ(Saved(), R"({"container":[{"level":1,"type":1,"spawnId":12}]})") << Board();
}

TEST_F(BoardScene, ARestartRebuildsTheSavedBoardAndKeepsStrayEntriesOnTheBoard) {
  SaveBoard(R"({"container":[{"level":3,"type":1,"spawnId":4},{"level":2,"type":2,"spawnId":7},)"
            R"({"level":1,"type":1,"spawnId":12},{"level":2,"type":1,"spawnId":99},{"level":0,"type":2,"spawnId":7}]})");
  Load();
  ASSERT_NE(Point(4)->Unit(), nullptr) << Board();
  EXPECT_EQ(Point(4)->Unit()->unitLevel, 3);
  EXPECT_EQ(Point(4)->Unit()->hp, Point(4)->Unit()->unitLevelConfig->ForLevel(3)->hp);
  EXPECT_EQ(Point(7)->Unit()->characterType, 2);
  EXPECT_EQ(Point(7)->Unit()->unitLevel, 2);
  // The entry of a point the level has not, and the second one on point 7,
  // stand on the first free points instead of off the board; level 0 plays as 1.
  EXPECT_EQ(PlayerFighters().size(), 5u) << Board();
  const std::string rebuilt =
      R"({"container":[{"level":2,"type":1,"spawnId":1},{"level":1,"type":2,"spawnId":2},{"level":3,"type":1,"spawnId":4},)"
      R"({"level":2,"type":2,"spawnId":7},{"level":1,"type":1,"spawnId":12}]})";
  EXPECT_EQ(Saved(), rebuilt) << Board();
  Reload();
  EXPECT_EQ(Saved(), rebuilt) << Board();
  EXPECT_EQ(PlayerFighters().size(), 5u) << Board();
}

TEST_F(BoardScene, TheFightButtonSavesTheBoardBeforeTheFightStarts) {
  SaveBoard(R"({"container":[{"level":2,"type":1,"spawnId":3}]})");
  Load();
  SaveBoard("");  // lost: only the button's own save can bring it back
  std::string savedAtStart = "(no OnStartGame)";
  bus->Sub<OnStartGame>(engine::Action<const OnStartGame&>(this, [&](const OnStartGame& s) {
    EXPECT_TRUE(s.IsGameStarted);
    EXPECT_FALSE(s.HUDState);
    savedAtStart = Saved();
  }));
  Tap(kFight);
  Play();
  EXPECT_EQ(savedAtStart, R"({"container":[{"level":2,"type":1,"spawnId":3}]})") << Board();
  EXPECT_FALSE(Get<engine::Button>(kMelee)->IsInteractable());
  EXPECT_FALSE(Get<engine::Button>(kFight)->IsInteractable());
}

TEST_F(BoardScene, ATapOnAButtonOverAFighterDoesNotPickTheFighter) {
  SaveBoard(R"({"container":[{"level":1,"type":1,"spawnId":1}]})");
  PrefKeys::PlayerMoney.Set(100);
  Load();
  ::Unit* fighter = Point(1)->Unit();
  ASSERT_NE(fighter, nullptr);
  // A point of the shooting button that lies over the fighter's grab box.
  const engine::Rect button = Get<engine::RectTransform>(kShooting)->screenRect();
  engine::Vector2 over{-1, -1};
  for (float y = button.yMin() + 1; y < button.yMax() && over.x < 0; y += 2)
    for (float x = button.xMin() + 1; x < button.xMax() && over.x < 0; x += 2) {
      engine::RaycastHit hit;
      const auto ray = engine::Camera::main()->ScreenPointToRay(engine::Vector3(x, y, 0));
      if (engine::Physics::SphereCast(ray, 0.1f, hit) && hit.collider->GetComponent<::Unit>() == fighter) over = {x, y};
    }
  ASSERT_GE(over.x, 0) << "the layout puts no part of the fighter under the shooting button";
  const engine::Vector3 before = fighter->transform().position();
  script->Press(over).Wait(5).Release(over).Wait(1);
  while (!script->done()) {
    engine.Frame(kFrame);
    ASSERT_FALSE(fighter->GetComponent<Drag>()->IsActive()) << "picked through the button";
  }
  RunFor(0.5f);
  EXPECT_LT(glm::length(fighter->transform().position() - before), 1e-4f);
  EXPECT_EQ(money->PlayerMoney(), 85) << "the button took the tap";  // 100 - 15
}

TEST_F(BoardScene, TheFirstMergeOfAKindAndLevelOpensThePopUpOnceInTheGamesLife) {
  SaveBoard(R"({"container":[{"level":1,"type":1,"spawnId":1},{"level":1,"type":1,"spawnId":2},)"
            R"({"level":1,"type":1,"spawnId":3},{"level":1,"type":1,"spawnId":4}]})");
  Load();
  auto* popUp = engine.activeScene().FindObjectOfType<UnitPopUpController>();
  auto* merge = engine.activeScene().FindObjectOfType<MergeController>();
  ASSERT_TRUE(popUp && merge);
  DragFighter(2, 1);
  Play(1.0f);
  EXPECT_TRUE(popUp->isOpen());
  EXPECT_TRUE(merge->isInPopUp);
  EXPECT_TRUE(At("Canvas/NewUnitPopUp/View")->activeSelf());
  EXPECT_EQ(Get<engine::Text>("Canvas/NewUnitPopUp/View/CollectPanel/Level")->text, "LEVEL 2");
  EXPECT_EQ(Get<engine::Text>("Canvas/NewUnitPopUp/View/CollectPanel/Health")->text,
            "HEALTH - " + std::to_string(Point(1)->Unit()->unitLevelConfig->ForLevel(2)->hp));
  EXPECT_TRUE(At("Canvas/NewUnitPopUp/View/CollectPanel/MeleeBadge")->activeSelf());
  EXPECT_TRUE(PrefKeys::NewUnitProgressPopup(0).Has());

  // While it is open a press on a fighter picks nothing.
  DragFighter(4, 3);
  Play();
  EXPECT_NE(Point(4)->Unit(), nullptr) << Board();
  EXPECT_EQ(Point(3)->Unit()->unitLevel, 1) << Board();

  // A second tap while the panel closes changes nothing: it does not restart
  // the closing from its overshoot (the panel grew with each tap).
  Tap("Canvas/NewUnitPopUp/View/CollectPanel/Collect");
  Play(0.2f);
  Tap("Canvas/NewUnitPopUp/View/CollectPanel/Collect");
  Play(0.6f);  // the first closing's 0.8 s are over; a restarted one would not be
  EXPECT_FALSE(At("Canvas/NewUnitPopUp/View")->activeSelf()) << "the second tap restarted the closing";
  Play(0.4f);
  EXPECT_FALSE(merge->isInPopUp);
  EXPECT_FALSE(At("Canvas/NewUnitPopUp/View")->activeSelf());

  // The same merge again, also after a restart: no pop-up.
  DragFighter(4, 3);
  Play(1.0f);
  EXPECT_EQ(Point(3)->Unit()->unitLevel, 2) << Board();
  EXPECT_FALSE(popUp->isOpen());
  Reload();
  EXPECT_FALSE(engine.activeScene().FindObjectOfType<UnitPopUpController>()->isOpen());
}

}  // namespace
}  // namespace board_test

namespace board_test {
namespace {

// Stored prices that are no prices: the shop neither gives fighters away nor
// overflows when it rounds them.
TEST_F(BoardScene, DamagedStoredPricesFallBackOrStayAtTheCap) {
  struct Case {
    float stored;
    const char* shown;
  };
  const Case cases[] = {{std::nanf(""), "10$"},
                        {INFINITY, "10$"},
                        {-5, "10$"},
                        {3e38f, "1000000000$"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    PrefKeys::MeleePrice.Set(c.stored);
    PrefKeys::MultiplierDecrease.Set(std::nanf(""));
    PrefKeys::PlayerMoney.Set(2147483647);
    SaveBoard("");
    engine::Input::Reset();
    Load();
    EXPECT_EQ(Get<engine::Text>("Canvas/Shop/MeleeButton/Price")->text, c.shown);
    Tap("Canvas/Shop/MeleeButton");
    Play();
    const float price = PrefKeys::MeleePrice.Get(0);
    EXPECT_TRUE(std::isfinite(price) && price >= 0 && price <= 1e9f) << price;
    EXPECT_GE(money->PlayerMoney(), 0);
    EXPECT_EQ(PlayerFighters().size(), 1u) << Board();
  }
}

}  // namespace
}  // namespace board_test

namespace board_test {
namespace {

// A press on a fighter's part (a trigger over its body, as the shipped
// fighter's shove volume is) still picks the fighter.
TEST_F(BoardScene, APressOnAFightersPartPicksTheFighter) {
  SaveBoard(R"({"container":[{"level":1,"type":1,"spawnId":1},{"level":1,"type":1,"spawnId":2}]})");
  Load();
  for (int id : {1, 2}) {
    engine::GameObject* part = engine::GameObject::Create("Shove");
    part->transform().SetParent(&Point(id)->Unit()->transform(), false);
    part->transform().localPosition(engine::Vector3(0, 1.1f, 0));
    part->AddComponent<engine::SphereCollider>()->isTrigger(true);
    part->GetComponent<engine::SphereCollider>()->radius(0.6f);
  }
  Frames(1);
  DragFighter(2, 1);
  Play();
  ASSERT_EQ(PlayerFighters().size(), 1u) << Board();
  EXPECT_EQ(Point(1)->Unit()->unitLevel, 2) << Board();
}

}  // namespace
}  // namespace board_test
