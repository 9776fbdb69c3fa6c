/*
 * Copies the current balance from the money system into the text on request, doing nothing while
 * either reference is unset.
 */
#include "game/hud/money_text.h"

#include <string>

#include "engine/ui/text.h"
#include "game/hud/money_system.h"

void MoneyText::UpdateMoneyText() {
  if (moneyText && _moneySystem) moneyText->text = std::to_string(_moneySystem->PlayerMoney());
}

void MoneyText::Describe(Template::Scripts::DI::Schema<MoneyText>& s) {
  s.Field("moneyText", &MoneyText::moneyText).In(&MoneyText::_moneySystem);
}
