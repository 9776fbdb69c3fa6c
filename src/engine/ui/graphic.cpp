/*
 * Works out the colour an element is drawn with under its canvas groups, and the outline of the
 * part of an image that its fill amount shows. Both are computed from the current fields on each
 * call, with nothing cached.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/ui/canvas.h"

namespace engine {

Color Graphic::effectiveColor() const {
  Color c = color;
  c.a *= GroupStateOf(gameObject()).alpha;
  return c;
}

void Image::fillAmount(float v) {
  // NaN would pass through clamp unchanged, so it is turned into an empty fill first.
  if (std::isnan(v)) v = 0;
  fillAmount_ = std::clamp(v, 0.0f, 1.0f);
}

std::vector<Vector2> Image::FilledPolygon() const {
  Rect r;
  if (auto* rt = GetComponent<RectTransform>()) r = rt->rect();
  const Vector2 bl{r.xMin(), r.yMin()}, br{r.xMax(), r.yMin()}, tr{r.xMax(), r.yMax()}, tl{r.xMin(), r.yMax()};
  // An image that is not Filled ignores its fill amount.
  const float a = type == ImageType::Filled ? fillAmount_ : 1.0f;
  if (a <= 0) return {};
  if (a >= 1) return {bl, br, tr, tl};
  switch (fillMethod) {
    case FillMethod::Horizontal: {
      const float w = r.width * a;
      if (fillOrigin == kOriginRight) return {{r.xMax() - w, r.yMin()}, br, tr, {r.xMax() - w, r.yMax()}};
      return {bl, {r.xMin() + w, r.yMin()}, {r.xMin() + w, r.yMax()}, tl};
    }
    case FillMethod::Vertical: {
      const float h = r.height * a;
      if (fillOrigin == kOriginTop) return {{r.xMin(), r.yMax() - h}, {r.xMax(), r.yMax() - h}, tr, tl};
      return {bl, br, {r.xMax(), r.yMin() + h}, {r.xMin(), r.yMin() + h}};
    }
    case FillMethod::Radial360:
      break;
  }
  // Radial: a fan from the centre, starting at the origin edge's midpoint and
  // sweeping a * 360 degrees, clipped to the rectangle.
  const Vector2 c = r.center();
  const float startAngle[4] = {-90, 0, 90, 180};  // bottom, right, top, left
  const float start = glm::radians(startAngle[std::clamp(fillOrigin, 0, 3)]);
  const float sweep = a * glm::two_pi<float>() * (fillClockwise ? -1.0f : 1.0f);
  // Follows a ray from the centre to whichever side it meets first. The small threshold avoids
  // dividing by almost zero when the ray runs parallel to a side.
  auto onEdge = [&](float angle) {
    const Vector2 d{std::cos(angle), std::sin(angle)};
    const float hx = r.width / 2, hy = r.height / 2;
    float t = 1e30f;
    if (std::abs(d.x) > 1e-6f) t = std::min(t, hx / std::abs(d.x));
    if (std::abs(d.y) > 1e-6f) t = std::min(t, hy / std::abs(d.y));
    return c + d * t;
  };
  std::vector<Vector2> poly{c, onEdge(start)};
  // Corner angles lying inside the sweep keep the outline on the rectangle.
  const float corners[4] = {std::atan2(r.height, r.width), std::atan2(r.height, -r.width),
                            std::atan2(-r.height, -r.width), std::atan2(-r.height, r.width)};
  std::vector<float> inside;
  for (float k : corners) {
    float rel = k - start;
    if (fillClockwise) rel = -rel;
    // Whole turns are added so that fmod gets a positive value, giving the corner's distance from
    // the start in the sweep's direction.
    rel = std::fmod(rel + 4 * glm::two_pi<float>(), glm::two_pi<float>());
    if (rel > 0 && rel < std::abs(sweep)) inside.push_back(rel);
  }
  // The corners are listed from the top right, not from the start angle, so they need sorting into
  // sweep order.
  std::sort(inside.begin(), inside.end());
  for (float rel : inside) poly.push_back(onEdge(start + (fillClockwise ? -rel : rel)));
  poly.push_back(onEdge(start + sweep));
  // A clockwise sweep lists its points clockwise; reversing all but the centre restores
  // counter-clockwise order. A quarter of a square from the top becomes centre, right midpoint,
  // top-right corner, top midpoint.
  if (fillClockwise) std::reverse(poly.begin() + 1, poly.end());
  return poly;
}

}  // namespace engine
