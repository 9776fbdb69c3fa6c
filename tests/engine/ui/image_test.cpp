#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace ui_test {
namespace {

class ImageTest : public UiTest {};

float Area(const std::vector<Vector2>& poly) {
  float a = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Vector2 p = poly[i], q = poly[(i + 1) % poly.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;  // positive for counter-clockwise
}

TEST_F(ImageTest, FillAmountStaysBetweenEmptyAndFull) {
  auto* img = Element(canvas, "Bar", {0, 0}, {200, 20})->GetComponent<Image>();
  img->type = ImageType::Filled;
  const struct {
    float in, out;
  } cases[] = {{0.25f, 0.25f}, {13.0f / 12.0f, 1}, {-0.4f, 0}, {std::nanf(""), 0}, {1, 1}, {0, 0}};
  for (const auto& c : cases) {
    img->fillAmount(c.in);
    EXPECT_EQ(img->fillAmount(), c.out) << c.in;
  }
  img->fillAmount(0);
  EXPECT_TRUE(img->FilledPolygon().empty());
}

TEST_F(ImageTest, FilledAreaMatchesTheAmountForEveryMethodAndOrigin) {
  auto* img = Element(canvas, "Fill", {0, 0}, {200, 100})->GetComponent<Image>();
  img->type = ImageType::Filled;
  const struct {
    FillMethod method;
    int origin;
    bool clockwise;
  } methods[] = {
      {FillMethod::Horizontal, kOriginLeft, true},  {FillMethod::Horizontal, kOriginRight, true},
      {FillMethod::Vertical, kOriginBottom, true},  {FillMethod::Vertical, kOriginTop, true},
      {FillMethod::Radial360, kRadialTop, true},    {FillMethod::Radial360, kRadialBottom, false},
      {FillMethod::Radial360, kRadialLeft, true},   {FillMethod::Radial360, kRadialRight, false},
  };
  for (const auto& m : methods) {
    img->fillMethod = m.method;
    img->fillOrigin = m.origin;
    img->fillClockwise = m.clockwise;
    for (float amount : {0.1f, 0.25f, 0.5f, 0.8f, 0.99f}) {
      img->fillAmount(amount);
      // Radial fills of a non-square rectangle sweep angles, not areas, except
      // at the quarter marks of a rectangle filled from an edge midpoint.
      if (m.method == FillMethod::Radial360 && amount != 0.25f && amount != 0.5f) continue;
      EXPECT_NEAR(Area(img->FilledPolygon()), amount * 200 * 100, 1.0f)
          << static_cast<int>(m.method) << "/" << m.origin << " at " << amount;
    }
  }
  // Horizontal from the left keeps the left edge; from the right, the right.
  img->fillMethod = FillMethod::Horizontal;
  img->fillOrigin = kOriginLeft;
  img->fillAmount(0.25f);
  EXPECT_EQ(img->FilledPolygon()[0], Vector2(-100, -50));
  EXPECT_EQ(img->FilledPolygon()[1], Vector2(-50, -50));
  img->fillOrigin = kOriginRight;
  EXPECT_EQ(img->FilledPolygon()[0], Vector2(50, -50));
  // A simple image ignores the amount.
  img->type = ImageType::Simple;
  EXPECT_NEAR(Area(img->FilledPolygon()), 20000, 1e-2f);
}

TEST_F(ImageTest, RadialSweepOfASquareGrowsWithTheAmount) {
  auto* img = Element(canvas, "Clock", {0, 0}, {100, 100})->GetComponent<Image>();
  img->type = ImageType::Filled;
  img->fillMethod = FillMethod::Radial360;
  img->fillOrigin = kRadialTop;
  // In a square, the area swept from the top midpoint: 1/8 of the square per
  // 45 degrees at the corners.
  img->fillAmount(0.125f);
  EXPECT_NEAR(Area(img->FilledPolygon()), 10000 * 0.125f, 1.0f);
  img->fillAmount(0.625f);
  EXPECT_NEAR(Area(img->FilledPolygon()), 10000 * 0.625f, 1.0f);
  // Clockwise from the top goes right first.
  img->fillAmount(0.1f);
  for (const Vector2& p : img->FilledPolygon()) EXPECT_GE(p.x, -1e-3f);
  img->fillClockwise = false;
  for (const Vector2& p : img->FilledPolygon()) EXPECT_LE(p.x, 1e-3f);
}

TEST_F(ImageTest, GroupOpacityMultipliesIntoTheColour) {
  GameObject* panel = Element<void>(canvas, "Panel", {0, 0}, {100, 100});
  auto* img = Element(panel, "Img", {0, 0}, {10, 10})->GetComponent<Image>();
  img->color = Color(1, 0, 0, 0.8f);
  auto* group = panel->AddComponent<CanvasGroup>();
  group->alpha(0.5f);
  EXPECT_NEAR(img->effectiveColor().a, 0.4f, 1e-6f);
  group->alpha(2);
  EXPECT_EQ(group->alpha(), 1.0f);
  img->alpha(-1);
  EXPECT_EQ(img->alpha(), 0.0f);
  EXPECT_EQ(img->color.r, 1.0f);
}

}  // namespace
}  // namespace ui_test
