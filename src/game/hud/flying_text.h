#pragma once
// The plus-amount that rises from whatever granted money, crediting it as it
// appears; it flies once and destroys itself.
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"

namespace engine {
class Text;
}
class MoneySystem;
class UIDisabler;

class FlyingText : public Template::Scripts::DI::InjectedMono {
 public:
  float height = 5;     // how far the text rises
  float scaleSize = 1;  // the uniform scale it grows to
  float timeToScale = 0.2f;
  float timeToFade = 1;  // duration of the rise and, again, of the fade
  int countOfMoney = 0;  // written by the owner before it activates the object

  void OnSyncStart() override;

  static void Describe(Template::Scripts::DI::Schema<FlyingText>& s);

 protected:
  engine::Ref<MoneySystem> _moneySystem;
  engine::Ref<UIDisabler> _uiDisabler;
  engine::Ref<engine::Text> _moneyText;
};
