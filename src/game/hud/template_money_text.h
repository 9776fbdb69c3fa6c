#pragma once
// A plain interface text that shows the player's money once, when it starts;
// it does not follow later changes (the HUD's MoneyText does).
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"

namespace engine {
class Text;
}
class MoneySystem;

namespace Template::Scripts::UI::Helpers {

class MoneyText : public DI::InjectedMono {
 public:
  void OnSyncStart() override;

  static void Describe(DI::Schema<MoneyText>& s);

 private:
  engine::Ref<::MoneySystem> _money;
  engine::Ref<engine::Text> _text;
};

}  // namespace Template::Scripts::UI::Helpers
