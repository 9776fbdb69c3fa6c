// Every screen of a level as a player meets it on a 540 x 960 window, once
// its buttons have popped in: each text fits its box at a readable size, each
// button a finger can reach is big enough, and nothing lies off the screen.
#include "game/scenarios/flow_fixture.h"

#include <sstream>

#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"

namespace flow_test {
namespace {

constexpr float kSmallestTextPixels = 20;  // the 40 of the 1080-wide reference
constexpr float kSmallestTapPixels = 48;   // about 9 mm on a phone

// What is wrong with the visible elements under `root`, one line each.
void Inspect(engine::Transform& t, const std::string& path, std::ostringstream& out) {
  if (!t.gameObject().activeInHierarchy()) return;
  auto* rect = t.gameObject().GetComponent<engine::RectTransform>();
  if (rect && t.lossyScale().x > 0) {
    const engine::Rect screen = rect->screenRect();
    const engine::Rect local = rect->rect();
    const float scale = local.height > 0 ? screen.height / local.height : 0;
    if (auto* text = t.gameObject().GetComponent<engine::Text>(); text && !text->text.empty()) {
      if (text->fontSize * scale < kSmallestTextPixels - 0.01f)
        out << path << ": type of " << text->fontSize * scale << " px\n";
      if (text->preferredHeight() > local.height + 0.5f)
        out << path << ": \"" << text->text.substr(0, 30) << "\" needs " << text->preferredHeight() << " of "
            << local.height << " high\n";
      if (text->preferredWidth() > local.width + 0.5f && text->text.find(' ') == std::string::npos)
        out << path << ": \"" << text->text << "\" needs " << text->preferredWidth() << " of " << local.width
            << " wide\n";
    }
    auto* button = t.gameObject().GetComponent<engine::Button>();
    if (button && button->interactable && std::min(screen.width, screen.height) < kSmallestTapPixels - 0.01f)
      out << path << ": a button of " << screen.width << " x " << screen.height << " px\n";
    const engine::Vector2 size = engine::Canvas::screenSize();
    if (screen.xMin() < -0.5f || screen.yMin() < -0.5f || screen.xMax() > size.x + 0.5f ||
        screen.yMax() > size.y + 0.5f)
      out << path << ": off the screen at " << screen.x << "," << screen.y << " " << screen.width << " x "
          << screen.height << "\n";
  }
  for (int i = 0; i < t.childCount(); ++i) Inspect(*t.GetChild(i), path + "/" + t.GetChild(i)->name(), out);
}

class Screens : public LevelFlow {
 protected:
  std::string Problems() {
    std::ostringstream out;
    for (const char* root : {"HUD", "WinScreen"}) Inspect(Named(root)->transform(), root, out);
    return out.str();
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
