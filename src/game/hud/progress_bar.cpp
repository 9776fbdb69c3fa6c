/*
 * Counts enemy deaths from signals and shows them against the size of the injected enemy list. The
 * bar starts collapsed and pops in on the start-game signal. An enemy death raises the count
 * first, then the fill and the text are both redrawn from it.
 */
#include "game/hud/progress_bar.h"

#include <cstdio>
#include <string>

#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/units/enemy.h"

void ProgressBar::OnSyncStart() {
  if (progressObject) progressObject->transform().localScale(engine::Vector3(0, 0, 0));
  UpdateText();
}

void ProgressBar::UpdateText() {
  if (!progressText) return;
  char count[32];
  // "%g" prints the float without trailing zeros: 3 kills out of 10 read "3/10", not
  // "3.000000/10".
  std::snprintf(count, sizeof count, "%g", static_cast<double>(_countOfDeathEnemies));
  progressText->text = std::string(count) + "/" + std::to_string(_enemies.size());
}

void ProgressBar::UpdateProgressBar() {
  if (!filler) return;
  // A level without enemies reads as done rather than dividing by zero.
  const float goal = _enemies.empty() ? 1.0f : _countOfDeathEnemies / static_cast<float>(_enemies.size());
  // The lambdas hold their own Ref rather than this component, and test it on each call because
  // the tween outlives this method.
  engine::Ref<engine::Image> image = filler;
  engine::Tweens::To([image] { return image ? image->fillAmount() : 0.0f; },
                     [image](float v) {
                       if (image) image->fillAmount(v);
                     },
                     goal, 0.2f, image.get());
}

void ProgressBar::OnStartGame(const ::OnStartGame&) {
  if (progressObject) engine::Tweens::Scale(progressObject->transform(), 1, 1).SetEase(engine::Ease::OutBounce);
}

void ProgressBar::OnUnitDeath(const OnUnitDie& signal) {
  if (!signal.IsEnemyUnit) return;
  _countOfDeathEnemies += 1;
  UpdateProgressBar();
  UpdateText();
}

void ProgressBar::Describe(Template::Scripts::DI::Schema<ProgressBar>& s) {
  s.Field("progressObject", &ProgressBar::progressObject)
      .Field("filler", &ProgressBar::filler)
      .Field("progressText", &ProgressBar::progressText)
      .Find(&ProgressBar::_enemies)
      .Sub<&ProgressBar::OnStartGame>()
      .Sub<&ProgressBar::OnUnitDeath>();
}
