/*
 * Finds which interface graphics lie under a screen point and turns raw pointer positions into
 * presses, drags, releases and clicks. A ray cast walks one canvas at a time, carrying placement
 * and group state down the hierarchy, and merges the hits topmost first. A press looks up the
 * selectable at or above the top hit and remembers it per pointer id; later moves and the release
 * go to that element, wherever the pointer then is.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>

#include "engine/ui/ui_system.h"

namespace engine {

EventSystem& EventSystem::current() { return *UiSystem::Current().events; }

namespace {

// The point is inside when it lies on the same side of all four edges, so either winding works but
// corners must run around the outline. A zero cross, on an edge's line, counts for neither side.
// For the square (0,0), (0,1), (1,1), (1,0), the point (2, 0.5) gives -2, -0.5, then +1, and is
// rejected.
bool InConvexQuad(const Vector2 q[4], Vector2 p) {
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const Vector2 a = q[i], b = q[(i + 1) % 4];
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
    if (s == 0) continue;
    if (sign == 0) sign = s;
    else if (s != sign) return false;
  }
  return true;
}

enum Kind : unsigned { kRect = 1, kCanvas = 2, kGroup = 4, kGraphic = 8 };

// What a component is to the ray cast, worked out once per class. A small
// direct-mapped table in front of the map keeps the walk from hashing.
unsigned KindsOf(const Component& c) {
  struct Slot {
    const ComponentType* type = nullptr;
    unsigned kinds = 0;
  };
  static std::array<Slot, 64> table;
  static std::unordered_map<const ComponentType*, unsigned> cache;
  const ComponentType* type = &c.componentType();
  // Two types can share a slot: addresses 0x1230 and 0x1630 both give 35. The later one overwrites
  // it and the map still holds both answers. The mask must match the table's size.
  Slot& slot = table[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63];
  if (slot.type == type) return slot.kinds;
  auto [it, fresh] = cache.try_emplace(type, 0u);
  if (fresh) {
    // The static casts in the walks rely on these bits, and one instance answers for every
    // component with the same type descriptor.
    it->second = (dynamic_cast<const RectTransform*>(&c) ? kRect : 0u) | (dynamic_cast<const Canvas*>(&c) ? kCanvas : 0u) |
                 (dynamic_cast<const CanvasGroup*>(&c) ? kGroup : 0u) | (dynamic_cast<const Graphic*>(&c) ? kGraphic : 0u);
  }
  slot = {type, it->second};
  return it->second;
}

// The canvas groups from the root down to `t`, applied as GroupStateOf does,
// without a dynamic cast on every component of every object above.
GroupState GroupsDownTo(const Transform* t) {
  if (!t) return GroupState{};
  // Ancestors come first, so a group that ignores its parents can discard what they gathered.
  GroupState s = GroupsDownTo(t->parent());
  for (const auto& c : t->gameObject().components()) {
    if (!(KindsOf(*c) & kGroup)) continue;
    auto* g = static_cast<CanvasGroup*>(c.get());
    if (!g->enabled()) continue;
    if (g->ignoreParentGroups) s = GroupState{};
    s.alpha *= g->alpha();
    s.interactable = s.interactable && g->interactable;
    s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
  }
  return s;
}

// A world-space canvas is seen through its own camera, or the main one.
bool ProjectThroughCamera(Camera* camera, Vector3 world, Vector2& screen) {
  Camera* c = camera ? camera : Camera::main();
  if (!c) return false;
  const Vector3 p = c->WorldToScreenPoint(world);
  // Written as a negation so that a NaN depth is rejected too.
  if (!(p.z > 0)) return false;  // behind the camera
  screen = Vector2(p.x, p.y);
  return true;
}

struct Walker {
  Vector2 point;
  Canvas& canvas;
  const std::function<bool(Camera*, Vector3, Vector2&)>* project;
  std::vector<RaycastResult>& out;
  int depth = 0;

  bool Contains(const UiPlacement& p) const {
    if (!p.worldSpace) return PlacementContains(p, point);
    const Rect& r = p.rect;
    // In outline order, as InConvexQuad needs.
    const Vector2 local[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    const glm::mat4 world = canvas.transform().localToWorldMatrix();
    Vector2 screen[4];
    for (int i = 0; i < 4; ++i) {
      const glm::vec3 q = p.toSpace * glm::vec3(local[i], 1);
      const Vector3 w(world * glm::vec4(q.x, q.y, 0, 1));
      const bool seen = (project && *project) ? (*project)(canvas.worldCamera.get(), w, screen[i])
                                              : ProjectThroughCamera(canvas.worldCamera.get(), w, screen[i]);
      // One corner that can't be projected rules out the whole element.
      if (!seen) return false;
    }
    return InConvexQuad(screen, point);
  }

  // `groups` is passed by value, so a group's changes reach this object and its descendants but
  // not its siblings.
  void Walk(Transform& t, const UiPlacement& parent, GroupState groups, bool root) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    RectTransform* rt = nullptr;
    bool hasGraphic = false;
    // All components are read before any graphic is tested, so a group listed after a graphic
    // still governs it.
    for (const auto& c : go.components()) {
      const unsigned k = KindsOf(*c);
      if (k & kRect) rt = static_cast<RectTransform*>(c.get());
      // A switched-off nested canvas draws nothing below it.
      if ((k & kCanvas) && !root && !static_cast<Canvas*>(c.get())->enabled()) return;
      if (k & kGroup) {
        auto* g = static_cast<CanvasGroup*>(c.get());
        if (g->enabled()) {
          if (g->ignoreParentGroups) groups = GroupState{};
          groups.alpha *= g->alpha();
          groups.interactable = groups.interactable && g->interactable;
          groups.blocksRaycasts = groups.blocksRaycasts && g->blocksRaycasts;
        }
      }
      hasGraphic = hasGraphic || (k & kGraphic);
    }
    const UiPlacement here = root ? canvas.RootPlacement() : RectTransform::Child(parent, t, rt);
    if (hasGraphic) {
      bool inside = false, tested = false;
      for (const auto& c : go.components()) {
        if (!(KindsOf(*c) & kGraphic)) continue;
        auto* g = static_cast<Graphic*>(c.get());
        // Counted before the filters, parent before children: a parent gets 0, its first child 1,
        // that child's own child 2, the second child 3. Skipped graphics leave gaps, which the
        // sort doesn't mind.
        const int order = depth++;
        if (!g->enabled() || !g->raycastTarget || !groups.blocksRaycasts) continue;
        // Graphics on one object share its rectangle, so one test serves them all.
        if (!tested) {
          inside = Contains(here);
          tested = true;
        }
        if (inside) out.push_back({&go, g, &canvas, canvas.sortingOrder, order, point});
      }
    }
    // Children are walked even when the point misses the parent, since they may extend beyond it.
    for (Transform* child : t.children()) Walk(*child, here, groups, false);
  }
};

}  // namespace

void EventSystem::RaycastAll(Vector2 point, std::vector<RaycastResult>& results) {
  results.clear();
  const std::vector<Canvas*> order = ui_.DrawOrder();
  std::vector<RaycastResult>& hits = hits_;
  // Top first, as drawn.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Canvas& canvas = **it;
    hits.clear();
    Walker w{point, canvas, &worldToScreen, hits};
    // The walk starts at the canvas itself, so groups on objects above it must be gathered
    // beforehand.
    w.Walk(canvas.transform(), UiPlacement{}, GroupsDownTo(canvas.transform().parent()), true);
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
      return a.depth > b.depth;
    });
    results.insert(results.end(), hits.begin(), hits.end());
  }
}

GameObject* EventSystem::RaycastTop(Vector2 point) {
  RaycastAll(point, scratch_);
  return scratch_.empty() ? nullptr : scratch_.front().gameObject;
}

bool EventSystem::IsPointerOverUI(Vector2 point) { return RaycastTop(point) != nullptr; }

bool EventSystem::IsPointerOverUI(int pointerId) {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && IsPointerOverUI(it->second.position);
}

bool EventSystem::PressStartedOverUI(int pointerId) const {
  auto it = pointers_.find(pointerId);
  // `overUiAtPress` keeps its value after release, so `down` has to be checked with it.
  return it != pointers_.end() && it->second.down && it->second.overUiAtPress;
}

Selectable* EventSystem::HandlerAt(Vector2 point) { return HandlerOf(RaycastTop(point)); }

Selectable* EventSystem::HandlerOf(GameObject* top) {
  // The first working selectable from the hit object up takes the event.
  for (Transform* t = top ? &top->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      auto* s = dynamic_cast<Selectable*>(c.get());
      // Interactability isn't asked here: a non-interactable selectable still takes the event and
      // keeps it from selectables above.
      if (s && s->isActiveAndEnabled()) return s;
    }
  }
  return nullptr;
}

void EventSystem::PointerDown(int id, Vector2 position) {
  Pointer& p = pointers_[id];
  // A second press without a release ends the first one, without a click. This must precede the
  // next line, which overwrites the old press position.
  if (Selectable* old = p.press.get()) old->OnPointerUp({id, position, p.pressPosition, {0, 0}});
  p.position = p.pressPosition = position;
  p.down = true;
  GameObject* top = RaycastTop(position);
  p.overUiAtPress = top != nullptr;
  Selectable* s = HandlerOf(top);
  // Remembered even when not interactable, so the release is still matched to it.
  p.press = s;
  if (s && s->IsInteractable()) s->OnPointerDown({id, position, position, {0, 0}});
}

void EventSystem::PointerMove(int id, Vector2 position) {
  Pointer& p = pointers_[id];
  // Delta is the step since the last known position, not since the press: pressed at (10,10),
  // moves to (15,10) and (18,10) report 5 and then 3 across.
  const Vector2 delta = position - p.position;
  p.position = position;
  if (!p.down) return;
  if (Selectable* s = p.press.get(); s && s->IsInteractable()) s->OnDrag({id, position, p.pressPosition, delta});
}

void EventSystem::PointerUp(int id, Vector2 position) {
  Pointer& p = pointers_[id];
  const Vector2 delta = position - p.position;
  p.position = position;
  Selectable* pressed = p.down ? p.press.get() : nullptr;
  const Vector2 pressPosition = p.pressPosition;
  // The press is cleared before the handlers run, so inside them PressStartedOverUI is already
  // false for this pointer.
  p.down = false;
  p.press.reset();
  if (!pressed) return;
  const PointerEventData e{id, position, pressPosition, delta};
  pressed->OnPointerUp(e);
  // A click needs the release over the element that took the press.
  if (HandlerAt(position) == pressed && pressed->IsInteractable()) pressed->OnPointerClick(e);
}

void EventSystem::PointerCancel(int id) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // No new position comes with a cancel, so the last known one is reported.
  if (Selectable* s = it->second.press.get()) s->OnPointerUp({id, it->second.position, it->second.pressPosition, {}});
  it->second.down = false;
  it->second.press.reset();
}

}  // namespace engine
