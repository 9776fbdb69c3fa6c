/*
 * Drives buttons, toggles and sliders with pointer events at screen positions and checks what
 * their listeners received. Presses go through the current EventSystem, which finds the element
 * under the point and follows each pointer by its id until release or cancel. Elements are placed
 * in canvas units from the centre, and two units make one pixel, so an offset of 400 is tapped 200
 * pixels away. The button tests share one button and a click counter that the fixture's listener
 * raises.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ui_fixture.h"

namespace ui_test {
namespace {

// A script whose method a button calls, as a content binding does.
class Counter : public MonoBehaviour {
 public:
  int presses = 0;
  void Count() { ++presses; }
  // Registers the method under a name, which is what lets a persistent call find it from a string.
  static void Describe(Schema<Counter>& s) { s.Method("Count", &Counter::Count); }
};

class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    // The base class has to run first, because the button is placed on its canvas.
    UiTest::SetUp();
    go = Element(canvas, "Button", {0, 0}, {200, 100});
    button = go->AddComponent<Button>();
    button->onClick.AddListener(Action<>::Static([this] { ++clicks; }));
  }
  GameObject* go = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, ClickNeedsPressAndReleaseOnTheButton) {
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
  // Released elsewhere: no click.
  EventSystem::current().PointerDown(0, kCentre);
  EXPECT_TRUE(button->isPressed());
  EventSystem::current().PointerUp(0, {10, 10});
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(clicks, 1);
  // Pressed elsewhere, released on it: no click either.
  EventSystem::current().PointerDown(0, {10, 10});
  EventSystem::current().PointerUp(0, kCentre);
  EXPECT_EQ(clicks, 1);
  // A cancelled touch does not click.
  EventSystem::current().PointerDown(1, kCentre);
  // Cancelling drops the press for this pointer id, so the release that follows has no press to
  // complete, even though it lands on the button.
  EventSystem::current().PointerCancel(1);
  EventSystem::current().PointerUp(1, kCentre);
  EXPECT_EQ(clicks, 1);
  // Two fingers are independent.
  EventSystem::current().PointerDown(1, kCentre);
  // The second finger goes down and up elsewhere while the first still holds the button. Its
  // release must not clear the first finger's press.
  EventSystem::current().PointerDown(2, {10, 10});
  EventSystem::current().PointerUp(2, {10, 10});
  EventSystem::current().PointerUp(1, kCentre);
  EXPECT_EQ(clicks, 2);
  // A label on the button passes the press to it.
  Element<Text>(go, "Label", {0, 0}, {100, 40});
  Tap(kCentre);
  EXPECT_EQ(clicks, 3);
}

TEST_F(ButtonTest, LockedButtonsStayVisibleAndIgnorePresses) {
  struct Case {
    const char* name;
    // Called with true to lock and with false to undo it, so each case tests a single lock on its
    // own.
    std::function<void(bool)> lock;
  } cases[] = {
      {"interactable flag", [&](bool on) { button->interactable = !on; }},
      {"component disabled", [&](bool on) { button->enabled(!on); }},
      {"group not interactable",
       [&](bool on) {
         // The function runs twice for this case, so the group added by the first call is reused
         // by the second.
         auto* g = go->GetComponent<CanvasGroup>();
         if (!g) g = go->AddComponent<CanvasGroup>();
         g->interactable = !on;
       }},
  };
  for (const auto& c : cases) {
    c.lock(true);
    Tap(kCentre);
    EXPECT_EQ(clicks, 0) << c.name;
    // A locked button still counts as interface under the pointer, although it does not react.
    EXPECT_TRUE(EventSystem::current().IsPointerOverUI(kCentre)) << c.name;
    // Calling Press() from code obeys the same locks as a touch.
    button->Press();
    EXPECT_EQ(clicks, 0) << c.name;
    c.lock(false);
  }
  // Locked between press and release: the release does not click.
  EventSystem::current().PointerDown(0, kCentre);
  // The lock is set after the press was accepted, so the state has to be checked again at release.
  button->interactable = false;
  EventSystem::current().PointerUp(0, kCentre);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->tint(), button->colors.disabledColor);
  button->interactable = true;
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ListenersRunInOrderAndSurviveEachOthersFaults) {
  std::vector<int> order;
  // Removes the fixture's click counter as well, so clicks no longer changes in this test.
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener(Action<>::Static([&] { order.push_back(1); }));
  button->onClick.AddListener(Action<>::Static([&]() -> void { throw std::runtime_error("boom"); }));
  auto* counter = go->AddComponent<Counter>();
  // Kept in a variable because RemoveListener needs an equal action to find the entry again.
  Action<> count(counter, &Counter::Count);
  button->onClick.AddListener(count);
  button->onClick.AddListener(Action<>::Static([&] { order.push_back(3); }));
  Tap(kCentre);
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_EQ(counter->presses, 1);
  EXPECT_TRUE(log.Count(LogLevel::Error, "boom") > 0);
  button->onClick.RemoveListener(count);
  Tap(kCentre);
  EXPECT_EQ(counter->presses, 1);
  // A listener on a destroyed object is skipped.
  GameObject* other = GameObject::Create("Other");
  auto* gone = other->AddComponent<Counter>();
  button->onClick.AddListener(Action<>(gone, &Counter::Count));
  Destroy(other);
  Frames(1);
  Tap(kCentre);
  // Three taps with two entries each make 6, so the listener on the destroyed object did not stop
  // the others.
  EXPECT_EQ(order.size(), 6u);
}

TEST_F(ButtonTest, ContentCallsFollowTheCloneAndNameMissingMethods) {
  auto* counter = go->AddComponent<Counter>();
  button->onClick.RemoveAllListeners();
  // A persistent call stores a target and a method name. When the button is cloned, the target
  // must become the clone's own Counter, which the two separate press counts prove.
  button->onClick.persistentCalls.push_back({counter, "Count"});
  GameObject* copy = Instantiate(go, &canvas->transform());
  // 600 canvas units up are 300 pixels on the screen, where the second tap goes.
  copy->transform().localPosition({0, 600, 0});
  Tap(kCentre);
  Tap(kCentre + Vector2(0, 300));
  EXPECT_EQ(counter->presses, 1);
  EXPECT_EQ(copy->GetComponent<Counter>()->presses, 1);
  // Persistent calls are not part of this count, since the clone's call has just worked while the
  // count is 0.
  EXPECT_EQ(copy->GetComponent<Button>()->onClick.listenerCount(), 0u);
  button->onClick.persistentCalls[0].method = "Missing";
  // The name is looked up at the click, so changing it afterwards shows up as a logged error.
  Tap(kCentre);
  EXPECT_TRUE(log.Count(LogLevel::Error, "Counter has no method Missing") > 0);
}

TEST_F(ButtonTest, TogglesFlipAndShowTheirMark) {
  GameObject* tgo = Element(canvas, "Toggle", {0, 400}, {100, 100});
  GameObject* mark = Element(tgo, "Mark", {0, 0}, {50, 50});
  auto* toggle = tgo->AddComponent<Toggle>();
  // The mark's image is switched on and off with the toggle's state. The toggle starts on, so the
  // first tap turns it off.
  toggle->graphic = mark->GetComponent<Image>();
  std::vector<bool> seen;
  toggle->onValueChanged.AddListener(Action<bool>::Static([&](bool v) { seen.push_back(v); }));
  const Vector2 at = kCentre + Vector2(0, 200);
  Tap(at);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(mark->GetComponent<Image>()->enabled());
  Tap(at);  // the hidden mark no longer catches the tap: the toggle's own image does
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(mark->GetComponent<Image>()->enabled());
  toggle->isOn(true);  // unchanged: no event
  // Changes the state without an event, so seen holds just the results of the two taps.
  toggle->SetIsOnWithoutNotify(false);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(ButtonTest, SlidersFollowThePointerWithinTheirRange) {
  GameObject* sgo = Element(canvas, "Slider", {0, -400}, {800, 60});
  // The fill has no size of its own, so its width comes entirely from the anchors that the slider
  // sets.
  GameObject* fill = Element(sgo, "Fill", {0, 0}, {0, 0});
  auto* slider = sgo->AddComponent<Slider>();
  slider->fillRect = fill->GetComponent<RectTransform>();
  slider->minValue(0);
  slider->maxValue(2);
  std::vector<float> seen;
  slider->onValueChanged.AddListener(Action<float>::Static([&](float v) { seen.push_back(v); }));
  // The slider spans 400 pixels from x = 70; the press sets, the drag follows.
  const float y = 480 - 200;
  // 100 of 400 pixels is a quarter of the range from 0 to 2, so the value is 0.5.
  EventSystem::current().PointerDown(0, {70 + 100, y});
  EXPECT_NEAR(slider->value(), 0.5f, 1e-4f);
  // During a drag just x matters: 300 of 400 pixels gives 1.5, however far the pointer is above
  // the bar.
  EventSystem::current().PointerMove(0, {70 + 300, y + 500});  // off the bar: still dragging
  EXPECT_NEAR(slider->value(), 1.5f, 1e-4f);
  // Beyond the right end at x = 470, so the value is held at the maximum.
  EventSystem::current().PointerMove(0, {1000, y});
  EXPECT_EQ(slider->value(), 2.0f);
  EventSystem::current().PointerUp(0, {1000, y});
  // One event for the press and one for each move. The release changes nothing and sends none.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(fill->GetComponent<RectTransform>()->anchorMax.x, 1.0f);
  slider->wholeNumbers = true;
  // With whole numbers 0.6 rounds to 1, which is half of the range and fills 200 of the 400
  // pixels.
  slider->value(0.6f);
  EXPECT_EQ(slider->value(), 1.0f);
  EXPECT_NEAR(fill->GetComponent<RectTransform>()->screenRect().width, 200, 1e-3f);
  slider->value(-5);
  EXPECT_EQ(slider->value(), 0.0f);
}

}  // namespace
}  // namespace ui_test
