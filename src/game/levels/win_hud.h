#pragma once
// The win screen: a background that fades in and the reward panel that
// bounces in (both start hidden in the scene).
#include "engine/core/mono_behaviour.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
}

class WinHUD : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::Image> background;
  engine::Ref<engine::Transform> collectPanel;

  void FadeBackground(float endValue, float duration);
  void ScaleCollectPanel(float endValue, float duration);

  static void Describe(engine::Schema<WinHUD>& s);
};
