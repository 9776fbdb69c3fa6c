#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace ui_test {
namespace {

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, ReferenceResolutionScalesToTheScreen) {
  struct Case {
    Vector2 screen;
    float match;
    float scale;
  } cases[] = {
      {{540, 960}, 0.5f, 0.5f},   // half the reference on both axes
      {{1080, 1920}, 0.0f, 1.0f}, // the reference itself
      {{1080, 2400}, 0.0f, 1.0f}, // a taller phone following the width
      {{1080, 2400}, 1.0f, 1.25f},
      {{1080, 2400}, 0.5f, std::sqrt(1.25f)},  // logarithmic blend
  };
  for (const auto& c : cases) {
    Canvas::SetScreenSize(c.screen);
    auto* cv = canvas->GetComponent<Canvas>();
    cv->matchWidthOrHeight = c.match;
    EXPECT_NEAR(cv->scaleFactor(), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    // The canvas always covers the whole screen.
    const Rect r = canvas->GetComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(r.width, c.screen.x, 1e-2f);
    EXPECT_NEAR(r.height, c.screen.y, 1e-2f);
    EXPECT_NEAR(r.x, 0, 1e-2f);
  }
  EXPECT_EQ(Canvas::screenSize(), Vector2(1080, 2400));
}

TEST_F(LayoutTest, AnchorsPivotAndSizeGiveScreenRectangles) {
  // Top-right corner, 10 units in from both edges.
  GameObject* corner = Element(canvas, "Corner", {-10, -10}, {200, 100});
  auto* rt = corner->GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
  rt->anchoredPosition({-10, -10});
  EXPECT_EQ(rt->screenRect(), (Rect{540 - 5 - 100, 960 - 5 - 50, 100, 50}));

  // Stretched across the bottom with 20 units of padding each side.
  GameObject* bar = Element(canvas, "Bar", {0, 0}, {-40, 80});
  auto* bt = bar->GetComponent<RectTransform>();
  bt->anchorMin = {0, 0};
  bt->anchorMax = {1, 0};
  bt->pivot = {0.5f, 0};
  bt->anchoredPosition({0, 0});
  EXPECT_EQ(bt->rect(), (Rect{-520, 0, 1040, 80}));
  EXPECT_EQ(bt->screenRect(), (Rect{10, 0, 520, 40}));

  // A child inherits the parent's scale (the scale tweens act through it).
  GameObject* child = Element(bar, "Child", {0, 0}, {100, 40});
  bar->transform().localScale({0.5f, 0.5f, 1});
  const Rect cr = child->GetComponent<RectTransform>()->screenRect();
  EXPECT_NEAR(cr.width, 25, 1e-3f);
  EXPECT_NEAR(cr.height, 10, 1e-3f);
  // Scaled about the bar's pivot on the bottom edge: the child's centre, 40
  // units up the bar, comes down to 40 * 0.5 units, 10 pixels.
  EXPECT_NEAR(cr.center().y, 10, 1e-3f);
}

TEST_F(LayoutTest, TransformAndAnchoredPositionStayInStep) {
  GameObject* e = Element(canvas, "E", {100, 50}, {10, 10});
  auto* rt = e->GetComponent<RectTransform>();
  EXPECT_EQ(e->transform().localPosition(), Vector3(100, 50, 0));
  // A position tween writes the Transform; the anchored position follows.
  e->transform().localPosition({-21, -1010, 0});
  EXPECT_EQ(rt->anchoredPosition(), Vector2(-21, -1010));

  // Anchored to the top edge: a taller screen moves it with the edge.
  rt->anchorMin = rt->anchorMax = {0.5f, 1};
  rt->anchoredPosition({0, -100});
  const float before = rt->screenRect().center().y;
  EXPECT_NEAR(before, 960 - 50, 1e-3f);
  canvas->GetComponent<Canvas>()->matchWidthOrHeight = 0;
  Canvas::SetScreenSize({540, 1200});
  EXPECT_NEAR(rt->screenRect().center().y, 1200 - 50, 1e-3f);
  EXPECT_EQ(rt->anchoredPosition(), Vector2(0, -100));
}

TEST_F(LayoutTest, OverlayCanvasWorldSpaceIsScreenPixels) {
  GameObject* e = Element(canvas, "E", {200, 0}, {10, 10});
  e->GetComponent<RectTransform>()->screenRect();
  const Vector3 world = e->transform().position();
  EXPECT_NEAR(world.x, 270 + 100, 1e-3f);
  EXPECT_NEAR(world.y, 480, 1e-3f);
  // Following the pointer by world position lands the element under it.
  e->transform().position({100, 200, 0});
  EXPECT_NEAR(e->GetComponent<RectTransform>()->screenRect().center().x, 100, 1e-3f);
  EXPECT_EQ(Top({100, 200}), e);
}

TEST_F(LayoutTest, RotatedElementIsHitInsideItsTurnedRectangle) {
  GameObject* e = Element(canvas, "Long", {0, 0}, {400, 20});
  EXPECT_EQ(Top(kCentre + Vector2(90, 0)), e);
  e->transform().localEulerAngles({0, 0, 90});
  EXPECT_EQ(Top(kCentre + Vector2(90, 0)), nullptr);
  EXPECT_EQ(Top(kCentre + Vector2(0, 90)), e);
  // Turned a quarter counter-clockwise: screen up is the element's local +x.
  auto* rt = e->GetComponent<RectTransform>();
  Vector2 local;
  ASSERT_TRUE(rt->ScreenToLocal(kCentre + Vector2(0, 90), local));
  EXPECT_NEAR(local.x, 180, 1e-3f);
  EXPECT_NEAR(local.y, 0, 1e-3f);
  e->transform().localScale({0, 1, 1});
  EXPECT_FALSE(rt->ScreenToLocal(kCentre, local));
  EXPECT_FALSE(rt->ContainsScreenPoint(kCentre));
}

}  // namespace
}  // namespace ui_test
