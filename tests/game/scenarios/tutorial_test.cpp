// The first two levels' tutorials on small board scenes, played through the
// input layer: the first purchase, the merge drag, the locked buttons and the
// hand, and the progress kept across restarts.
#include "analytics/analytics_clients.h"
#include "engine/ui/selectable.h"
#include "game/board/merge_controller.h"
#include "game/hud/tutorials.h"
#include "game/scenarios/board_fixture.h"

namespace board_test {
namespace {

constexpr const char* kFirst = "scenes/test/board_tutorial_1.json";
constexpr const char* kSecond = "scenes/test/board_tutorial_2.json";
constexpr const char* kMelee = "Canvas/Shop/MeleeButton";
constexpr const char* kShooting = "Canvas/Shop/ShootingButton";
constexpr const char* kFight = "Canvas/Shop/FightBackground/FightButton";
constexpr const char* kFightBack = "Canvas/Shop/FightBackground";

class TutorialScene : public BoardScene {
 protected:
  // Which of melee, shooting, fight and its background take presses.
  std::string Buttons() {
    std::string out;
    for (const char* b : {kMelee, kShooting, kFight, kFightBack}) out += Get<engine::Button>(b)->enabled() ? '1' : '0';
    return out;
  }
  int StepsReported() {
    int n = 0;
    for (const auto& e : Template::Scripts::Analytics::AnalyticsLog::Recent())
      if (e["event"] == "tutorial_step_completed") ++n;
    return n;
  }
  engine::GameObject* Hand() { return At("Canvas/Hand"); }
  engine::Vector3 HandAt() { return Hand()->transform().localPosition(); }
};

TEST_F(TutorialScene, FirstLevelTeachesThePurchaseThenTheMergeAndReportsTheStepOnce) {
  Template::Scripts::Analytics::AnalyticsLog::ClearRecent();
  PrefKeys::PlayerMoney.Set(100);
  Load(kFirst);
  auto* tutorial = engine.activeScene().FindObjectOfType<TutorialFirstLevel>();
  auto* merge = engine.activeScene().FindObjectOfType<MergeControllerTutorial>();
  ASSERT_TRUE(tutorial && merge);
  // The level's own fighter came in at load and did not count as a purchase.
  ASSERT_NE(Point(1)->Unit(), nullptr) << Board();
  EXPECT_EQ(PrefKeys::TutorialFirstLevel.Get(), 0);
  EXPECT_EQ(Buttons(), "1000");
  EXPECT_TRUE(Hand()->activeSelf());
  EXPECT_LT(glm::length(HandAt() - tutorial->_buyPosition), 1e-3f);

  Tap(kMelee);
  Play(0.1f);
  ASSERT_NE(Point(2)->Unit(), nullptr) << Board();
  EXPECT_EQ(PrefKeys::TutorialFirstLevel.Get(), 1);
  EXPECT_EQ(Buttons(), "0000");
  EXPECT_TRUE(merge->isTutorialDisabled);
  RunFor(0.9f);  // the hand sweeps to the far end and rests there
  EXPECT_LT(glm::length(HandAt() - tutorial->_transformPosition), 1.0f) << HandAt().x;
  RunFor(1.2f);
  EXPECT_LT(glm::length(HandAt() - tutorial->_startPosition), 1.0f) << HandAt().x;
  Tap(kShooting);  // locked
  Play();
  EXPECT_EQ(money->PlayerMoney(), 90);

  DragFighter(2, 1);
  Play();
  ASSERT_NE(Point(1)->Unit(), nullptr) << Board();
  EXPECT_EQ(Point(1)->Unit()->unitLevel, 2) << Board();
  EXPECT_EQ(PrefKeys::TutorialFirstLevel.Get(), 2);
  EXPECT_EQ(Buttons(), "1111");
  EXPECT_FALSE(Hand()->activeSelf());
  EXPECT_EQ(StepsReported(), 1);

  // A later merge of the level does not report the step again.
  Tap("Canvas/NewUnitPopUp/View/CollectPanel/Collect");  // the new fighter's pop-up
  Play(1.0f);
  Tap(kMelee);
  Tap(kMelee);
  Play();
  EXPECT_EQ(Buttons(), "1111") << "a purchase after the merge locked the buttons again";
  EXPECT_EQ(PrefKeys::TutorialFirstLevel.Get(), 2);
  DragFighter(3, 2);
  Play();
  ASSERT_NE(Point(2)->Unit(), nullptr) << Board();
  EXPECT_EQ(Point(2)->Unit()->unitLevel, 2) << Board();
  EXPECT_EQ(StepsReported(), 1);

  Reload();
  EXPECT_FALSE(At("Canvas/Hand")->activeSelf());
  EXPECT_EQ(Buttons(), "1111");
}

TEST_F(TutorialScene, FirstLevelRestartedAfterThePurchaseShowsTheMergeSweepAgain) {
  PrefKeys::PlayerMoney.Set(100);
  Load(kFirst);
  Tap(kMelee);
  Play();
  Reload();
  auto* merge = engine.activeScene().FindObjectOfType<MergeControllerTutorial>();
  EXPECT_EQ(Buttons(), "0000");
  EXPECT_TRUE(Hand()->activeSelf());
  EXPECT_TRUE(merge->isTutorialDisabled);
  // Moves onto empty points are allowed from this step on.
  DragFighter(2, 7);
  Play();
  EXPECT_NE(Point(7)->Unit(), nullptr) << Board();
}

TEST_F(TutorialScene, FirstLevelWithoutMoneyHidesTheBuyButtonsAndLeavesTheFightOpen) {
  Load(kFirst);
  EXPECT_TRUE(Hand()->activeSelf());
  EXPECT_FALSE(At(kMelee)->activeSelf());
  EXPECT_FALSE(At(kShooting)->activeSelf());
  EXPECT_TRUE(Get<engine::Button>(kFight)->IsInteractable());
  // Pressing the fight button hides the hand.
  Tap(kFight);
  Play();
  EXPECT_FALSE(Hand()->activeSelf());
}

TEST_F(TutorialScene, SecondLevelLocksTheButtonsUntilTheFirstMerge) {
  SaveBoard(R"({"container":[{"level":1,"type":1,"spawnId":1},{"level":1,"type":1,"spawnId":2}]})");
  PrefKeys::PlayerMoney.Set(100);
  Load(kSecond);
  auto* merge = engine.activeScene().FindObjectOfType<MergeControllerTutorial>();
  EXPECT_EQ(Buttons(), "0000");
  EXPECT_TRUE(Hand()->activeSelf());
  EXPECT_FALSE(merge->isTutorialDisabled);

  // An empty point does not take the fighter yet: it goes back.
  DragFighter(2, 8);
  Play();
  EXPECT_FALSE(Point(8)->IsOccupied()) << Board();
  EXPECT_NE(Point(2)->Unit(), nullptr) << Board();

  DragFighter(2, 1);
  Play();
  ASSERT_NE(Point(1)->Unit(), nullptr) << Board();
  EXPECT_EQ(Point(1)->Unit()->unitLevel, 2) << Board();
  EXPECT_EQ(PrefKeys::TutorialSecondLevel.Get(), 1);
  EXPECT_EQ(Buttons(), "1111");
  EXPECT_FALSE(Hand()->activeSelf());
  EXPECT_TRUE(merge->isTutorialDisabled);

  Reload();
  EXPECT_FALSE(At("Canvas/Hand")->activeSelf());
  EXPECT_EQ(Buttons(), "1111");
  EXPECT_TRUE(engine.activeScene().FindObjectOfType<MergeControllerTutorial>()->isTutorialDisabled);
}

TEST_F(TutorialScene, SecondLevelWithNoPairToMergeLeavesTheBuyButtonsUsable) {
  SaveBoard(R"({"container":[{"level":2,"type":1,"spawnId":1}]})");
  PrefKeys::PlayerMoney.Set(100);
  Load(kSecond);
  EXPECT_EQ(Buttons(), "1100") << "locked out with no way to make a merge";
  Tap(kMelee);
  Tap(kMelee);
  Play();
  DragFighter(3, 2);
  Play();
  ASSERT_NE(Point(2)->Unit(), nullptr) << Board();
  EXPECT_EQ(Point(2)->Unit()->unitLevel, 2) << Board();
  EXPECT_EQ(Buttons(), "1111");
  EXPECT_EQ(PrefKeys::TutorialSecondLevel.Get(), 1);
}

// A full board without a pair can neither buy nor merge: the fight is left
// open, or the player would be locked out of the level for good.
TEST_F(TutorialScene, SecondLevelWithAFullBoardAndNoPairLeavesTheFightOpen) {
  std::string board = R"({"container":[)";
  for (int i = 0; i < 12; ++i)
    board += (i ? "," : "") + std::string(R"({"level":)") + std::to_string(i % 6 + 1) + R"(,"type":)" +
             std::to_string(i / 6 + 1) + R"(,"spawnId":)" + std::to_string(i + 1) + "}";
  SaveBoard(board + "]}");
  PrefKeys::PlayerMoney.Set(100);
  Load(kSecond);
  EXPECT_EQ(Buttons(), "1111") << Board();
  EXPECT_EQ(PrefKeys::TutorialSecondLevel.Get(), 0) << "nothing was taught";
}

// Without money for either kind and no pair on the board, the lesson cannot
// go on: the fight is left open, at load or as soon as a purchase spends the
// last of the money.
TEST_F(TutorialScene, SecondLevelWithNoPairAndNoMoneyForOneLeavesTheFightOpen) {
  SaveBoard(R"({"container":[{"level":2,"type":1,"spawnId":1}]})");
  PrefKeys::PlayerMoney.Set(5);
  Load(kSecond);
  EXPECT_EQ(Buttons(), "1111") << "money 5, " << Board();

  SaveBoard(R"({"container":[{"level":2,"type":1,"spawnId":1}]})");
  PrefKeys::PlayerMoney.Set(10);
  Reload();
  EXPECT_EQ(Buttons(), "1100") << "money for one melee fighter, " << Board();
  Tap(kMelee);
  Play();
  ASSERT_NE(Point(2)->Unit(), nullptr) << Board();
  EXPECT_EQ(PrefKeys::PlayerMoney.Get(), 0);
  EXPECT_EQ(Buttons(), "1111") << "no pair and nothing left to buy with, " << Board();
  EXPECT_EQ(PrefKeys::TutorialSecondLevel.Get(), 0) << "nothing was taught";
}

}  // namespace
}  // namespace board_test
