// Apart from the other component tests: the interface's image type and the
// render system's share a name.
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "support/scene_fixture.h"
#include "util/components.h"

using namespace engine;
using Template::Scripts::Utils::FPSDisplay;

namespace {

class FpsDisplayTest : public testing_support::SceneTest {};

TEST_F(FpsDisplayTest, FpsReadingGoesToTheTextOnItsObject) {
  FPSDisplay* fps = nullptr;
  Text* text = nullptr;
  Load([&](Scene&) {
    GameObject* go = GameObject::Create("Fps");
    text = go->AddComponent<Text>();
    fps = go->AddComponent<FPSDisplay>();
  });
  Frames(60, 1.0f / 30);
  EXPECT_NEAR(fps->fps(), 30, 0.5f);
  EXPECT_EQ(text->text, "33.3 ms (30 fps)");
}

TEST_F(FpsDisplayTest, CountsRealTimeWithoutAText) {
  FPSDisplay* fps = nullptr;
  Load([&](Scene&) { fps = GameObject::Create("Fps")->AddComponent<FPSDisplay>(); });
  Time::timeScale(0);  // paused game: the reading still follows real frames
  Frames(40, 1.0f / 60);
  Time::timeScale(1);
  EXPECT_NEAR(fps->fps(), 60, 0.5f);
  EXPECT_EQ(fps->reading(), "16.7 ms (60 fps)");
}

}  // namespace
