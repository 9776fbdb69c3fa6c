/*
 * Writes the player's balance into the text at sync start, and leaves the text alone when either
 * reference is missing.
 */
#include "game/hud/template_money_text.h"

#include <string>

#include "engine/ui/text.h"
#include "game/hud/money_system.h"

namespace Template::Scripts::UI::Helpers {

void MoneyText::OnSyncStart() {
  if (_text && _money) _text->text = std::to_string(_money->PlayerMoney());
}

void MoneyText::Describe(DI::Schema<MoneyText>& s) { s.In(&MoneyText::_money).Get(&MoneyText::_text); }

}  // namespace Template::Scripts::UI::Helpers
