#pragma once
// A user-interface canvas; a canvas bound to a camera draws through it.
// Screen-space canvases lay out against the screen size (settable; a headless
// run keeps the default) scaled from a portrait reference resolution.
#include <memory>

#include "engine/camera/camera.h"
#include "engine/core/mono_behaviour.h"
#include "engine/core/system_member.h"
#include "engine/core/ref.h"
#include "engine/tween/tween_targets.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

struct UiSystem;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public SystemMember<Canvas, UiSystem, &UiSystem::canvases> {
 public:
  static std::shared_ptr<UiSystem> SystemFor(Engine& e) { return UiSystem::Shared(e); }
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  float planeDistance = 100;
  int sortingOrder = 0;
  // World canvases only: drawn over the scene instead of hidden by what
  // stands in front (a speech bubble behind a wall). Such canvases lie above
  // the depth-tested world canvases, the farther below the nearer.
  bool drawOnTop = false;
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080, 1920};
  // 0 follows the width, 1 the height, between blends them (logarithmically).
  float matchWidthOrHeight = 0.5f;
  float constantScaleFactor = 1;

  // The screen every screen-space canvas of the current engine lays out
  // against, in pixels.
  static Vector2 screenSize();
  static void SetScreenSize(Vector2 pixels);

  // Pixels per canvas unit (1 for world canvases).
  float scaleFactor() const;
  bool isRootCanvas() const;
  // Drawn flat over the screen: an overlay, or a camera canvas without its camera.
  bool drawnAsOverlay() const {
    return renderMode == RenderMode::ScreenSpaceOverlay || (renderMode == RenderMode::ScreenSpaceCamera && !worldCamera);
  }
  // A world canvas drawn over the scene, without the depth test.
  bool drawnOnTop() const { return drawOnTop && renderMode == RenderMode::WorldSpace; }
  // The root canvas's own placement: screen pixels for screen canvases.
  UiPlacement RootPlacement();

  static void Describe(Schema<Canvas>& s) {
    s.Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("drawOnTop", &Canvas::drawOnTop)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("constantScaleFactor", &Canvas::constantScaleFactor);
  }

  // Activation order among the canvases of the engine (ties of sortingOrder:
  // the later one lies on top).
  std::uint64_t activationOrder() const { return order_; }

 protected:
  void OnActivate() override;

 private:
  std::uint64_t order_ = 0;
};

// Opacity and interactivity for an element and everything under it.
// Fade tweens reach a group's alpha.
class CanvasGroup : public BuiltinBehaviour, public IOpacity {
 public:
  float alpha() const { return alpha_; }
  void alpha(float a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
  float GetOpacity() const override { return alpha_; }
  void SetOpacity(float a) override { alpha(a); }
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  static void Describe(Schema<CanvasGroup>& s) {
    s.Field("alpha", &CanvasGroup::alpha_)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  }

 private:
  float alpha_ = 1;
};

// What the groups above an element (and on it) allow.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject& go);
// Applies the enabled groups of one object on top of the state inherited.
GroupState ApplyGroups(const GameObject& go, GroupState inherited);

}  // namespace engine
