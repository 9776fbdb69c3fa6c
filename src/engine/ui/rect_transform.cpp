/*
 * Places interface elements by composing a rectangle and a 2D matrix down the transform hierarchy.
 * Resolve climbs to the root canvas, and Child then adds one level at a time on the way back. On
 * each level with a RectTransform, Sync reconciles the anchored position with the Transform's
 * local position, so even a plain query may write to both. The corner, size and hit-test methods
 * all start from such a placement.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"

namespace engine {

namespace {
// Gives the anchor point in the parent's coordinates, and the size through the last parameter. For
// a parent from x = -100 to 100, anchors 0 and 1, sizeDelta -20 and pivot 0.5, the width is 180
// and the reference 0.
Vector2 AnchorReference(const Rect& parent, const RectTransform& rt, Vector2& size) {
  const Vector2 amin{parent.x + rt.anchorMin.x * parent.width, parent.y + rt.anchorMin.y * parent.height};
  const Vector2 amax{parent.x + rt.anchorMax.x * parent.width, parent.y + rt.anchorMax.y * parent.height};
  size = amax - amin + rt.sizeDelta;
  return amin + (amax - amin) * rt.pivot;
}

UiPlacement ParentPlacement(Transform& t) {
  if (Transform* p = t.parent()) return RectTransform::Resolve(*p);
  return UiPlacement{};
}
}  // namespace

// An element can be moved through its anchored position or directly through its Transform. A local
// position that differs from the one last written here shows that the Transform was moved, and
// that move wins.
Vector2 RectTransform::Sync(Vector2 ref) {
  Transform& t = transform();
  const Vector3 lp = t.localPosition();
  const Vector2 local{lp.x, lp.y};
  if (std::isnan(lastRef_.x)) {
    // First layout: a stored anchored position wins; a Transform placed by
    // code before any layout counts as the pivot's offset from the parent's.
    if (local != Vector2(0, 0) && anchoredPosition_ == Vector2(0, 0)) anchoredPosition_ = local - ref;
  } else if (local != lastLocal_) {
    // Measured from the old reference, because the move was made under the old layout. With an old
    // reference of 100, a move to 130 means an offset of 30; if the reference is now 120, the
    // element lands at 150.
    anchoredPosition_ = local - lastRef_;
  }
  const Vector2 placed = ref + anchoredPosition_;
  if (placed != local) t.localPosition(Vector3(placed, lp.z));
  lastLocal_ = placed;
  lastRef_ = ref;
  return placed;
}

Vector2 RectTransform::anchoredPosition() {
  UiPlacement parent = ParentPlacement(transform());
  Vector2 size;
  Sync(AnchorReference(parent.rect, *this, size));
  return anchoredPosition_;
}

void RectTransform::anchoredPosition(Vector2 p) {
  UiPlacement parent = ParentPlacement(transform());
  Vector2 size;
  const Vector2 ref = AnchorReference(parent.rect, *this, size);
  // Absorbs any pending Transform move first. Without this, the second Sync would take that move
  // as newer and overwrite p.
  Sync(ref);
  anchoredPosition_ = p;
  Sync(ref);
}

Rect RectTransform::rect() { return placement().rect; }

UiPlacement RectTransform::placement() { return Resolve(transform()); }

UiPlacement RectTransform::Child(const UiPlacement& parent, Transform& t) {
  return Child(parent, t, t.gameObject().GetComponent<RectTransform>());
}

UiPlacement RectTransform::Child(const UiPlacement& parent, Transform& t, RectTransform* rt) {
  UiPlacement out;
  out.worldSpace = parent.worldSpace;
  out.canvas = parent.canvas;
  Vector2 pos;
  if (rt) {
    Vector2 size;
    pos = rt->Sync(AnchorReference(parent.rect, *rt, size));
    // The element's own origin is its pivot: a 100 by 40 element with pivot (0.5, 0) spans x from
    // -50 to 50 and y from 0 to 40.
    out.rect = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
  } else {
    const Vector3 lp = t.localPosition();
    pos = {lp.x, lp.y};
    // A plain Transform passes its parent's rectangle on, so elements below it still have
    // something to anchor to.
    out.rect = parent.rect;
  }
  const glm::mat3 r = glm::mat3_cast(t.localRotation());
  const Vector3 s = t.localScale();
  // Keeps only the x and y parts of the rotated, scaled axes; a turn about x or y shows as
  // foreshortening.
  const glm::mat3 local(r[0][0] * s.x, r[0][1] * s.x, 0, r[1][0] * s.y, r[1][1] * s.y, 0, pos.x, pos.y, 1);
  out.toSpace = parent.toSpace * local;
  return out;
}

UiPlacement RectTransform::Resolve(Transform& t) {
  // The climb ends only at a root canvas; a nested one is placed like any other child.
  if (auto* c = t.gameObject().GetComponent<Canvas>(); c && c->isRootCanvas()) return c->RootPlacement();
  return Child(ParentPlacement(t), t);
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
  const UiPlacement p = placement();
  const Rect& r = p.rect;
  const Vector2 local[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  std::array<Vector3, 4> out;
  for (int i = 0; i < 4; ++i) {
    const glm::vec3 q = p.toSpace * glm::vec3(local[i], 1);
    out[static_cast<std::size_t>(i)] = Vector3(q.x, q.y, 0);
    // Here toSpace leads only to the canvas's own plane, so the canvas's matrix is still needed to
    // reach the world.
    if (p.worldSpace && p.canvas) {
      const glm::vec4 w = p.canvas->transform().localToWorldMatrix() * glm::vec4(q.x, q.y, 0, 1);
      out[static_cast<std::size_t>(i)] = Vector3(w);
    }
  }
  return out;
}

// The result is the upright box around the four corners, so a rotated element gets one larger than
// itself.
Rect RectTransform::screenRect() {
  const auto c = GetWorldCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& v : c) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
  const UiPlacement parent = ParentPlacement(transform());
  const int axis = horizontal ? 0 : 1;
  const float parentSize = axis == 0 ? parent.rect.width : parent.rect.height;
  // Inverts the size formula of AnchorReference: stretched across a parent 200 wide, a size of 150
  // needs a sizeDelta of -50.
  sizeDelta[axis] = size - parentSize * (anchorMax[axis] - anchorMin[axis]);
}

bool RectTransform::ScreenToLocal(Vector2 screen, Vector2& local) {
  const UiPlacement p = placement();
  // An element scaled to zero has no inverse mapping; local is then left as it was.
  if (std::abs(glm::determinant(p.toSpace)) < 1e-12f) return false;
  const glm::vec3 q = glm::inverse(p.toSpace) * glm::vec3(screen, 1);
  local = {q.x, q.y};
  return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) { return PlacementContains(placement(), screen); }

// Takes the point back into the element's own coordinates, so rotated and scaled elements are
// tested by their true shape rather than a bounding box. A collapsed element contains nothing.
bool PlacementContains(const UiPlacement& p, Vector2 point) {
  const float det = glm::determinant(p.toSpace);
  if (std::abs(det) < 1e-12f) return false;
  const glm::vec3 local = glm::inverse(p.toSpace) * glm::vec3(point, 1);
  return p.rect.Contains({local.x, local.y});
}

}  // namespace engine
