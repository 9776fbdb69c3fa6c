/*
 * Shows a granted amount, credits it and lets the text rise, fade and destroy itself. OnSyncStart
 * sets off the whole chain: the money is added at once, and the end of the rise starts the fade,
 * whose end destroys the object.
 */
#include "game/hud/flying_text.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "game/building/ui_disabler.h"
#include "game/hud/money_system.h"

void FlyingText::OnSyncStart() {
  if (_moneyText) _moneyText->text = "+" + std::to_string(countOfMoney);
  engine::Transform& t = transform();
  // A missing UIDisabler counts as growth allowed.
  if (!(_uiDisabler && _uiDisabler->disableMoneyGetUI)) engine::Tweens::Scale(t, scaleSize, timeToScale);
  // Out from under its owner, so hiding or destroying the owner leaves it flying.
  t.SetParent(nullptr, true);
  if (_moneySystem) _moneySystem->Add(countOfMoney);
  engine::Ref<FlyingText> self(this);
  // With the defaults the text rises 5 units in 1 second and fades for 1 more, so it is gone after
  // about 2.
  engine::Tweens::Move(t, t.position() + engine::Vector3(0, height, 0), timeToFade).OnComplete([self] {
    if (!self) return;
    engine::Ref<engine::Text> text = self->_moneyText;
    auto destroy = [self] {
      if (self) engine::Destroy(&self->gameObject());
    };
    // With no text there is nothing to fade, so the object goes as soon as the rise ends.
    if (!text) {
      destroy();
      return;
    }
    engine::Tweens::To([text] { return text ? text->alpha() : 0.0f; },
                       [text](float a) {
                         if (text) text->alpha(a);
                       },
                       0, self->timeToFade, text.get())
        .OnComplete(destroy);
  });
}

void FlyingText::Describe(Template::Scripts::DI::Schema<FlyingText>& s) {
  s.Field("height", &FlyingText::height)
      .Field("scaleSize", &FlyingText::scaleSize)
      .Field("timeToScale", &FlyingText::timeToScale)
      .Field("timeToFade", &FlyingText::timeToFade)
      .In(&FlyingText::_moneySystem)
      .Find(&FlyingText::_uiDisabler)
      .GetChild(&FlyingText::_moneyText);
}
