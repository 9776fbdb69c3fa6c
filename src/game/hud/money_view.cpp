/*
 * Collapses the panel to zero scale at sync start, then tweens it up to scale 1 with a bounce.
 */
#include "game/hud/money_view.h"

#include "engine/tween/tween.h"

void MoneyView::OnSyncStart() {
  if (!_root) return;
  engine::Transform& t = _root->transform();
  t.localScale(engine::Vector3(0, 0, 0));
  engine::Tweens::Scale(t, 1, 1).SetEase(engine::Ease::OutBounce);
}

void MoneyView::Describe(Template::Scripts::DI::Schema<MoneyView>& s) { s.Field("_root", &MoneyView::_root); }
