// Every screen of a level as a player meets it on a 540 x 960 window, once
// its buttons have popped in: each text fits its box at a readable size, each
// button a finger can reach is big enough, and nothing lies off the screen.
#include "game/hud/screen_check.h"
#include "game/scenarios/board_fixture.h"
#include "game/scenarios/flow_fixture.h"

namespace flow_test {
namespace {

class Screens : public LevelFlow {
 protected:
  std::string Problems() {
    std::string out;
    for (const char* root : {"HUD", "WinScreen"}) out += screen_check::Problems(Named(root)->transform(), root);
    return out;
  }
};

TEST_F(Screens, EveryScreenReadsAndTapsWellOnA540By960Window) {
  RunFor(1.5f);  // the settings button has popped in
  EXPECT_EQ(Problems(), "") << "the board";

  Tap("HUD/Settings/Button");
  ASSERT_TRUE(Named("HUD/Settings/Panel")->activeSelf());
  EXPECT_EQ(Problems(), "") << "the settings";
  hud.settings->_url.clear();
  Tap("HUD/Settings/Panel/Window/Privacy");
  ASSERT_TRUE(Named("HUD/Settings/Panel/PrivacyView")->activeSelf());
  EXPECT_EQ(Problems(), "") << "the privacy text";
  Tap("HUD/Settings/Panel/PrivacyView/Window/Close");
  Tap("HUD/Settings/Panel/Window/Close");

  StartFight();
  RunFor(2.5f);  // the restart button has popped in
  EXPECT_EQ(Problems(), "") << "the fight";
  KillEnemies();
  ASSERT_TRUE(RunUntil([&] { return hud.winScreen->activeSelf(); }, 6)) << Board();
  RunFor(1);
  EXPECT_EQ(Problems(), "") << "the win screen";
}

}  // namespace
}  // namespace flow_test

namespace board_test {
namespace {

TEST_F(BoardScene, TheShopRowReadsAndTapsWellOnA540By960Window) {
  for (int money : {0, 1000}) {  // the buttons dimmed, then not
    PrefKeys::PlayerMoney.Set(money);
    Load();
    EXPECT_EQ(screen_check::Problems(At("Canvas/Shop")->transform(), "Shop"), "") << "with " << money << " to spend";
  }
}

}  // namespace
}  // namespace board_test
