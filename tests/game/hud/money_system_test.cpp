// The player's money on a small scene: loaded before anyone starts, never
// negative, written on every change, the heads-up text kept in step, and the
// win reward.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>

#include "engine/platform/player_prefs.h"
#include "engine/ui/text.h"
#include "framework/injection/mono_di.h"
#include "game/hud/money_system.h"
#include "game/hud/money_text.h"
#include "support/scene_fixture.h"

using namespace engine;
using Template::Scripts::DI::MonoDI;

namespace {

// Each test gets its own preferences folder, may write a starting amount into it, and then calls
// Build, which loads the scene and runs one frame. The order matters: an amount written after
// Build comes too late to be the one loaded at the start. From there the tests compare three
// places that hold the amount, namely the service, the stored preference and the text on the
// label.
class MoneySystemTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs side by side from sharing a folder. It is still
    // cleared first, because process ids are reused and an old folder would bring in an old
    // amount.
    dir = std::filesystem::temp_directory_path() / ("breachline-money-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    PlayerPrefs::SetDataFolder(dir);
  }
  void TearDown() override {
    // The order is switch, wait, delete: new writes are pointed elsewhere first, then the pending
    // ones finish, and only then does the folder go. The new place lies inside the same folder, so
    // it is removed along with it.
    PlayerPrefs::SetDataFolder(dir / "unused");
    // The writer thread may still be replacing the file.
    engine::PlayerPrefs::WaitForWrites();
    std::filesystem::remove_all(dir);
  }

  // A system object with the root and the money service; a money text on the HUD.
  void Build(bool withText = true, int startReward = 5) {
    auto config = std::make_shared<ShopConfig>();
    config->StartReward = startReward;
    Load([=, this](Scene& s) {
      GameObject* sys = s.CreateGameObject("System");
      sys->AddComponent<MonoDI>();
      money = sys->AddComponent<MoneySystem>();
      // The config is set while the scene is still being built, before the first frame runs.
      money->shopConfig = config;
      if (withText) {
        GameObject* hud = s.CreateGameObject("MoneyText");
        label = hud->AddComponent<Text>();
        hud->AddComponent<MoneyText>()->moneyText = Ref<Text>(label);
      }
    });
    Frames(1);
  }
  // The fallback of -1 cannot be a real amount, so a key that was never written is told apart from
  // a saved 0.
  int Saved() const { return PlayerPrefs::GetInt("PlayerMoney", -1); }

  std::filesystem::path dir;
  MoneySystem* money = nullptr;
  Text* label = nullptr;
};

TEST_F(MoneySystemTest, TheSavedAmountIsLoadedBeforeTheTextFirstShowsIt) {
  PlayerPrefs::SetInt("PlayerMoney", 42);
  Build();
  EXPECT_EQ(money->PlayerMoney(), 42);
  EXPECT_EQ(label->text, "42");
}

TEST_F(MoneySystemTest, AddAndDecrementAreSavedAtOnceAndShown) {
  Build();
  EXPECT_EQ(money->PlayerMoney(), 0);  // nothing saved yet
  EXPECT_TRUE(money->Add(30));
  EXPECT_EQ(Saved(), 30);
  EXPECT_EQ(label->text, "30");
  EXPECT_TRUE(money->Decrement(12));
  EXPECT_EQ(Saved(), 18);
  EXPECT_EQ(label->text, "18");
  EXPECT_TRUE(money->Decrement(18));  // spending everything is allowed
  EXPECT_EQ(Saved(), 0);
  EXPECT_EQ(label->text, "0");
}

TEST_F(MoneySystemTest, RefusedChangesLeaveMoneySaveAndTextAlone) {
  PlayerPrefs::SetInt("PlayerMoney", 10);
  Build();
  // A marker shows any refresh at all. With the real text "10" in place, a needless rewrite of the
  // same number would go unnoticed.
  label->text = "untouched";
  // INT_MIN is tried besides -1 because it has no positive counterpart in an int, so code that
  // flips the sign would overflow on it.
  for (int amount : {0, -1, INT_MIN}) EXPECT_FALSE(money->Add(amount)) << amount;
  EXPECT_FALSE(money->Decrement(11));  // more than is held
  EXPECT_FALSE(money->Decrement(-5));  // would credit money
  EXPECT_FALSE(money->Decrement(INT_MIN));
  EXPECT_EQ(money->PlayerMoney(), 10);
  EXPECT_EQ(Saved(), 10);
  EXPECT_EQ(label->text, "untouched");
  // The limit is inclusive: with 10 held, a price of 10 can be paid and 11 cannot.
  EXPECT_TRUE(money->IsPurchasable(10));
  EXPECT_FALSE(money->IsPurchasable(11));
}

TEST_F(MoneySystemTest, MoneyIsNeverNegative) {
  PlayerPrefs::SetInt("PlayerMoney", 7);
  Build();
  money->PlayerMoney(-3);
  EXPECT_EQ(money->PlayerMoney(), 0);
  EXPECT_EQ(Saved(), 0);
  EXPECT_EQ(label->text, "7");  // the setter alone does not refresh the text
  money->PlayerMoney(INT_MIN);
  EXPECT_EQ(Saved(), 0);
}

TEST_F(MoneySystemTest, AddStopsAtTheLargestAmountInsteadOfWrappingToZero) {
  PlayerPrefs::SetInt("PlayerMoney", INT_MAX - 5);
  Build();
  // Only 5 of the 10 fit below INT_MAX. The change still counts as accepted, and so does the next
  // one, which adds nothing.
  EXPECT_TRUE(money->Add(10));
  EXPECT_EQ(money->PlayerMoney(), INT_MAX);
  EXPECT_EQ(Saved(), INT_MAX);
  EXPECT_TRUE(money->Add(INT_MAX));
  EXPECT_EQ(money->PlayerMoney(), INT_MAX);
  EXPECT_TRUE(money->Decrement(INT_MAX));
  EXPECT_EQ(Saved(), 0);
}

TEST_F(MoneySystemTest, ChangesWithoutAMoneyTextStillCount) {
  Build(/*withText=*/false);
  EXPECT_TRUE(money->Add(3));
  EXPECT_TRUE(money->Decrement(1));
  EXPECT_EQ(Saved(), 2);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(MoneySystemTest, TheRewardIsTheBuildIndexTimesTheStartReward) {
  // The product is capped, not wrapped: scene 3 with a reward of 5 gives 15, while scene 3 with
  // INT_MAX stays at INT_MAX. Scene 0 pays nothing whatever the config says.
  struct Case {
    int buildIndex, startReward, reward;
  } cases[] = {{0, 5, 0}, {1, 5, 5}, {3, 5, 15}, {2, 0, 0}, {4, 7, 28}, {3, INT_MAX, INT_MAX}};
  for (const Case& c : cases) {
    auto config = std::make_shared<ShopConfig>();
    config->StartReward = c.startReward;
    std::vector<SceneEntry> build;
    // The list needs one entry more than the index, so index 3 builds Level0 to Level3. The config
    // is captured by value, which lets every entry share its ownership.
    for (int i = 0; i <= c.buildIndex; ++i)
      build.push_back({"Level" + std::to_string(i), [&, config](Scene& s) {
                         GameObject* sys = s.CreateGameObject("System");
                         sys->AddComponent<MonoDI>();
                         money = sys->AddComponent<MoneySystem>();
                         money->shopConfig = config;
                       }});
    engine.SetBuildList(std::move(build));
    // The builder sets `money` anew on each load, so the pointer belongs to the scene just loaded.
    // No frame is run before the reward is read.
    engine.LoadSceneNow(c.buildIndex);
    EXPECT_EQ(money->CalculateReward(), c.reward) << "scene " << c.buildIndex << ", StartReward " << c.startReward;
  }
}

}  // namespace
