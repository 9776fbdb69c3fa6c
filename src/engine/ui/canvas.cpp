/*
 * Sorts root canvases for drawing, fits them to the screen or the world, and combines the groups
 * that fade or disable elements. The canvas list and screen size live in a UiSystem reached
 * through its engine; the static screen calls use the current engine's. The screen size feeds
 * scaleFactor, from which RootPlacement derives the canvas size and its mapping to pixels.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <tuple>
#include <unordered_map>

#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
// Starts at 1, so an order of 0 marks a canvas that was never activated.
std::uint64_t nextCanvasOrder = 1;
}

// Defined here because destroying the owned EventSystem needs its complete type.
UiSystem::~UiSystem() = default;

// The engine owns the system: it goes with the engine.
std::shared_ptr<UiSystem> UiSystem::Shared(Engine& engine) {
  return engine.ctx<UiSystem>([&engine] {
    auto system = std::make_shared<UiSystem>();
    system->engine = &engine;
    system->events = std::make_unique<EventSystem>(*system);
    return system;
  });
}

UiSystem& UiSystem::For(Engine& engine) { return *Shared(engine); }

std::vector<Canvas*> UiSystem::DrawOrder() const {
  struct Entry {
    Canvas* canvas;
    // Compared left to right: layer, sortingOrder, nearness, then hierarchy path. An overlay of
    // order 0 therefore still lies above a depth-tested world canvas of order 5.
    std::tuple<int, int, float, std::vector<int>> key;
  };
  std::vector<Entry> entries;
  const Camera* mainCamera = nullptr;
  bool lookedForMain = false;
  for (Canvas* c : canvases) {
    if (!c->isRootCanvas() || !c->isActiveAndEnabled()) continue;
    // Sibling indices from the root: later in the hierarchy lies on top.
    std::vector<int> path;
    // Collected from the canvas upwards, then reversed so comparison starts at the root: {0, 3}
    // sorts before {1}.
    for (const Transform* p = &c->transform(); p; p = p->parent()) path.push_back(p->GetSiblingIndex());
    std::reverse(path.begin(), path.end());
    const int layer = c->drawnAsOverlay() ? 2 : (c->drawnOnTop() ? 1 : 0);
    // Interface draws without writing depth: among canvases of one order the
    // nearer comes later, or a fighter's badge far behind would be drawn over
    // a panel on the camera's plane.
    float nearness = 0;
    if (c->renderMode == RenderMode::WorldSpace) {
      if (!c->worldCamera && !lookedForMain) {
        // Looked up at most once per call; a null result is remembered too.
        mainCamera = Camera::main();
        lookedForMain = true;
      }
      const Camera* cam = c->worldCamera ? c->worldCamera.get() : mainCamera;
      const float d = cam ? glm::distance(cam->transform().position(), c->transform().position()) : 0;
      // Negated so the farther sorts first: distance 10 gives -10, drawn before -3. A NaN would
      // break the strict ordering std::sort relies on, so nearness then stays 0.
      if (std::isfinite(d)) nearness = -d;
    } else if (!c->drawnAsOverlay() && std::isfinite(c->planeDistance)) {
      nearness = -c->planeDistance;
    }
    entries.push_back({c, {layer, c->sortingOrder, nearness, std::move(path)}});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  std::vector<Canvas*> out;
  out.reserve(entries.size());
  for (const Entry& e : entries) out.push_back(e.canvas);
  return out;
}
UiSystem& UiSystem::Current() { return For(Engine::Current()); }

Vector2 Canvas::screenSize() { return UiSystem::Current().screenSize; }

void Canvas::SetScreenSize(Vector2 pixels) {
  // At least one pixel a side keeps the logarithms in scaleFactor finite.
  UiSystem::Current().screenSize = glm::max(pixels, Vector2(1, 1));
}

float Canvas::scaleFactor() const {
  if (renderMode == RenderMode::WorldSpace) return 1;
  if (scaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1;
  const Vector2 screen = UiSystem::Current().screenSize;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  // Blending logarithms lets opposite ratios cancel: 2160 x 960 against 1080 x 1920 gives w = 1
  // and h = -1, so a match of 0.5 yields scale 1, where a plain average of 2 and 0.5 would give
  // 1.25.
  const float w = std::log2(screen.x / referenceResolution.x);
  const float h = std::log2(screen.y / referenceResolution.y);
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(w + (h - w) * m);
}

bool Canvas::isRootCanvas() const {
  const Transform* p = transform().parent();
  return !p || !p->gameObject().GetComponentInParent<Canvas>();
}

UiPlacement Canvas::RootPlacement() {
  UiPlacement out;
  out.canvas = this;
  auto* rt = GetComponent<RectTransform>();
  if (renderMode == RenderMode::WorldSpace) {
    const Vector2 size = rt ? rt->sizeDelta : Vector2(100, 100);
    const Vector2 pivot = rt ? rt->pivot : Vector2(0.5f, 0.5f);
    out.worldSpace = true;
    // The origin is the pivot: size 100 x 100 with a centred pivot spans -50 to 50.
    out.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    return out;
  }
  const Vector2 screen = UiSystem::Current().screenSize;
  const float sf = scaleFactor();
  const Vector2 size = screen / sf;
  out.rect = {-size.x / 2, -size.y / 2, size.x, size.y};
  // glm takes columns, so the last three numbers are the translation. For a 540 x 960 screen at
  // scale 0.5 the canvas is 1080 x 1920, and its corner (-540, -960) maps to pixel (0, 0).
  out.toSpace = glm::mat3(sf, 0, 0, 0, sf, 0, screen.x / 2, screen.y / 2, 1);
  if (rt) {
    // Overwrites the anchors, pivot and size stored on the canvas, since the screen alone decides
    // them.
    rt->anchorMin = rt->anchorMax = rt->pivot = Vector2(0.5f, 0.5f);
    rt->sizeDelta = size;
  }
  // An overlay canvas's world space is the screen: its Transform is driven so
  // positions of its elements read in pixels.
  if (renderMode == RenderMode::ScreenSpaceOverlay) {
    Transform& t = transform();
    t.localRotation(Quaternion(1, 0, 0, 0));
    t.localScale(Vector3(sf, sf, 1));
    t.position(Vector3(screen.x / 2, screen.y / 2, 0));
  }
  return out;
}

void Canvas::OnActivate() {
  Join();
  order_ = nextCanvasOrder++;
}

GroupState ApplyGroups(const GameObject& go, GroupState s) {
  for (const auto& c : go.components()) {
    auto* g = dynamic_cast<CanvasGroup*>(c.get());
    if (!g || !g->enabled()) continue;
    // Drops everything inherited, including from groups earlier on this same object, before this
    // group's own values apply.
    if (g->ignoreParentGroups) s = GroupState{};
    // Alphas multiply, so 0.5 inside 0.5 shows at 0.25; a false flag stays false until a group
    // that ignores its parents resets it.
    s.alpha *= g->alpha();
    s.interactable = s.interactable && g->interactable;
    s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
  }
  return s;
}

GroupState GroupStateOf(const GameObject& go) {
  std::vector<const GameObject*> chain;
  for (const Transform* t = &go.transform(); t; t = t->parent()) chain.push_back(&t->gameObject());
  GroupState s;
  // Applied from the root down, so a reset discards only what lies above it and groups nearer the
  // element still count.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = ApplyGroups(**it, s);
  return s;
}

}  // namespace engine
