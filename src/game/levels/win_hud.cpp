/*
 * Starts the win screen's two tweens, the background's alpha and the reward panel's bounce,
 * skipping either one when its reference is empty.
 */
#include "game/levels/win_hud.h"

#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"

void WinHUD::FadeBackground(float endValue, float duration) {
  if (!background) return;
  engine::Ref<engine::Image> image = background;
  // The lambdas hold the image reference instead of this, and check it on each call because the
  // image may vanish mid-fade.
  engine::Tweens::To([image] { return image ? image->alpha() : 0.0f; },
                     [image](float a) {
                       if (image) image->alpha(a);
                     },
                     endValue, duration, image.get());
}

void WinHUD::ScaleCollectPanel(float endValue, float duration) {
  if (collectPanel) engine::Tweens::Scale(*collectPanel, endValue, duration).SetEase(engine::Ease::OutBounce);
}

void WinHUD::Describe(engine::Schema<WinHUD>& s) {
  s.Field("background", &WinHUD::background).Field("collectPanel", &WinHUD::collectPanel);
}
