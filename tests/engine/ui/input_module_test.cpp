// Presses reach buttons through the input layer, as the window and the
// autoplay bot deliver them.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/input_module.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

class InputModuleTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Input::Reset();
    InputModule::Attach(engine);
    InputModule::Attach(engine);  // once only
    GameObject* go = Element(canvas, "Button", {0, 0}, {200, 100});
    go->AddComponent<Button>()->onClick.AddListener(Action<>::Static([this] { ++clicks; }));
  }
  int clicks = 0;
};

TEST_F(InputModuleTest, AMouseClickAndATapPressTheButtonOnce) {
  Input::Push(InputEvent::MouseDown(kCentre));
  Frames(1);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(EventSystem::current().IsPointerOverUI(-1));
  Input::Push(InputEvent::MouseUp(kCentre));
  Frames(1);
  EXPECT_EQ(clicks, 1);

  Input::Push(InputEvent::TouchDown(0, kCentre));
  Frames(1);
  Input::Push(InputEvent::TouchUp(0, kCentre));
  Frames(2);
  EXPECT_EQ(clicks, 2);

  // Pressed on the button, released away from it: no click.
  Input::Push(InputEvent::MouseDown(kCentre));
  Frames(1);
  Input::Push(InputEvent::MouseMove({10, 10}));
  Input::Push(InputEvent::MouseUp({10, 10}));
  Frames(2);
  EXPECT_EQ(clicks, 2);
}

TEST_F(InputModuleTest, ASecondEngineGetsAModuleOfItsOwn) {
  int otherClicks = 0;
  {
    Engine other;  // current while it lives
    other.SetBuildList({{"Other", [&](Scene&) {
                           GameObject* go = Element(MakeCanvas("Canvas", 0), "Button", {0, 0}, {200, 100});
                           go->AddComponent<Button>()->onClick.AddListener(Action<>::Static([&] { ++otherClicks; }));
                         }}});
    other.LoadSceneNow(0);
    InputModule::Attach(other);
    Input::Push(InputEvent::MouseDown(kCentre));
    other.Frame(kFrame);
    Input::Push(InputEvent::MouseUp(kCentre));
    other.Frame(kFrame);
  }
  EXPECT_EQ(otherClicks, 1);
  EXPECT_EQ(clicks, 0);
  // Ours still hears its own input.
  Input::Push(InputEvent::MouseDown(kCentre));
  Frames(1);
  Input::Push(InputEvent::MouseUp(kCentre));
  Frames(1);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace ui_test
