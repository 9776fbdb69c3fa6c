// Money bags and coins of the small building, and the clearing of the
// level's saved keys for the next level.
#include "game/scenarios/building_fixture.h"
#include "game/building/building_saves.h"
#include "game/building/money_bag.h"
#include "game/hud/flying_text.h"

namespace building_test {
namespace {

class MoneyTest : public BuildingScene {
 protected:
  MoneyBag* Bag(int n) { return Get<MoneyBag>("Pickups/Bag " + std::to_string(n)); }
  static engine::Vector3 AtBag(int n) { return {2.0f + 6.0f * n, 0.25f, -1.0f}; }
};

TEST_F(MoneyTest, ABagPaysOnceStaysTakenOnAReplayAndIsBackOnTheNextLevel) {
  RunFor(0.3f);
  EXPECT_EQ(Bag(0)->ID, 0);
  EXPECT_EQ(Bag(1)->ID, 1);
  MoneyBag* bag = Bag(0);
  const int before = money->PlayerMoney();
  Place("Fighter A", AtBag(0));
  Frames(3);
  ASSERT_TRUE(bag->moneyTaken);
  EXPECT_EQ(money->PlayerMoney(), before + bag->reward) << "the flying text credits the reward";
  EXPECT_EQ(engine::PlayerPrefs::GetInt("TAKE_STATUS0", 0), 1);
  Place("Fighter B", AtBag(0));
  Place("Fighter A", {-6, 0.2f, 0});
  RunFor(1.1f);
  EXPECT_EQ(money->PlayerMoney(), before + bag->reward) << "the second fighter takes nothing";
  EXPECT_NEAR(bag->model->transform().localScale().x, 0, 1e-3) << "the bag shrank away";
  EXPECT_FALSE(Bag(1)->moneyTaken);

  // Lost and replayed: the taken bag is gone before the first frame, and its
  // money stays with the player.
  const int kept = money->PlayerMoney();
  Load();
  Frames(1);
  EXPECT_FALSE(At("Pickups/Bag 0")->activeSelf());
  EXPECT_EQ(money->PlayerMoney(), kept);
  EXPECT_TRUE(At("Pickups/Bag 1")->activeSelf());

  // Moving on: the next level's bags lie in place.
  BuildingSaves::ClearLevelKeys();
  Load();
  Frames(1);
  EXPECT_TRUE(At("Pickups/Bag 0")->activeSelf());
}

TEST_F(MoneyTest, ACoinCreditsItsAmountOnceAndIsGone) {
  RunFor(0.3f);
  const int before = money->PlayerMoney();
  auto* coin = Get<Money>("Pickups/Coin");
  const int amount = coin->moneyAdd;
  ASSERT_GT(amount, 0);
  Place("Fighter A", {4, 0.2f, -1});
  Place("Fighter B", {4.2f, 0.2f, -1});
  Frames(3);
  EXPECT_EQ(money->PlayerMoney(), before + amount);
  RunFor(0.3f);
  EXPECT_EQ(money->PlayerMoney(), before + amount);
  EXPECT_EQ(engine.activeScene().FindByName("Coin"), nullptr) << "destroyed after its shrink";
}

TEST_F(MoneyTest, ClearingTheLevelForgetsEveryRescueAndBagButNothingElse) {
  using engine::PlayerPrefs;
  for (const char* k : {"RESCUE0", "RESCUE2", "RESCUE3", "RESCUE17", "TAKE_STATUS0", "TAKE_STATUS9", "TAKE_STATUS10",
                        "TAKE_STATUS14", "TAKE_STATUS31"})
    PlayerPrefs::SetInt(k, 1);
  for (const char* k : {"PlayerMoney", "RESCUEx", "TAKE_STATUS_A", "CurrentScene"}) PlayerPrefs::SetInt(k, 7);
  BuildingSaves::ClearLevelKeys();
  for (const char* k : {"RESCUE0", "RESCUE2", "RESCUE3", "RESCUE17", "TAKE_STATUS0", "TAKE_STATUS9", "TAKE_STATUS10",
                        "TAKE_STATUS14", "TAKE_STATUS31"})
    EXPECT_FALSE(PlayerPrefs::HasKey(k)) << k;
  for (const char* k : {"PlayerMoney", "RESCUEx", "TAKE_STATUS_A", "CurrentScene"})
    EXPECT_EQ(PlayerPrefs::GetInt(k, 0), 7) << k;

  // A bag numbered past ten taken in an earlier level lies in place again.
  PlayerPrefs::SetInt("TAKE_STATUS1", 1);
  Get<MoneyBagManager>("Pickups")->ClearSave();
  EXPECT_FALSE(PlayerPrefs::HasKey("TAKE_STATUS1"));
}

}  // namespace
}  // namespace building_test
