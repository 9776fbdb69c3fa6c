#pragma once
// Rectangle layout of an interface element, beside the object's Transform.
// The Transform keeps the truth of position (pivot relative to the parent's
// pivot), rotation and scale; this component adds the anchors, the pivot and
// the size, and reads the anchored position out of the Transform.
#include <array>
#include <limits>

#include "engine/core/engine.h"
#include "engine/ui/color.h"

namespace engine {

class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where an element lies: the local rectangle (relative to its pivot) and the
// matrix from its local plane to the canvas space (screen pixels for screen
// canvases, the canvas object's local plane for world canvases).
struct UiPlacement {
  glm::mat3 toSpace{1.0f};
  Rect rect;
  bool worldSpace = false;
  Canvas* canvas = nullptr;  // the root canvas, or none when outside any canvas
};

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};

  // Position of the pivot relative to the anchors' reference point.
  Vector2 anchoredPosition();
  void anchoredPosition(Vector2 p);
  // The rectangle relative to the pivot, in the element's own units.
  Rect rect();
  UiPlacement placement();
  // Corners (bottom-left, top-left, top-right, bottom-right) in screen pixels
  // for screen canvases, in world space for world canvases.
  std::array<Vector3, 4> GetWorldCorners();
  // Bounds of the corners in screen pixels (screen canvases).
  Rect screenRect();
  void SetSizeWithCurrentAnchors(bool horizontal, float size);
  // A screen point in this element's local plane (relative to its pivot);
  // false when the element is collapsed to nothing. Screen canvases only.
  bool ScreenToLocal(Vector2 screen, Vector2& local);
  bool ContainsScreenPoint(Vector2 screen);

  static void Describe(Schema<RectTransform>& s) {
    s.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_);
  }

  // Layout step of a child inside a parent placement (used by the canvas walk).
  static UiPlacement Child(const UiPlacement& parent, Transform& t);
  // The same with the object's RectTransform (or none) already looked up.
  static UiPlacement Child(const UiPlacement& parent, Transform& t, RectTransform* rt);
  static UiPlacement Resolve(Transform& t);

 private:
  static constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
  // Keeps anchoredPosition_ and the Transform's position in step: a moved
  // Transform updates the anchored position, a moved anchor point moves the
  // Transform.
  Vector2 Sync(Vector2 anchorRef);
  Vector2 anchoredPosition_{0, 0};
  Vector2 lastLocal_{kUnset, kUnset};
  Vector2 lastRef_{kUnset, kUnset};
};

// Point-in-element test in screen pixels; false for a singular matrix.
bool PlacementContains(const UiPlacement& p, Vector2 point);

}  // namespace engine
