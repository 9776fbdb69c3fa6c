/*
 * Adds fixed or chosen sums to the player's money, with each button method passing its amount to
 * Give, which does nothing when no MoneySystem is set.
 */
#include "game/levels/cheats.h"

#include "game/hud/money_system.h"

void Cheats::Give(int amount) {
  if (_money) _money->Add(amount);  // Add ignores amounts below 1
}
void Cheats::AddSelectedMoney() { Give(selectedMoney); }
void Cheats::Add1Money() { Give(1); }
void Cheats::Add5Money() { Give(5); }
void Cheats::Add10Money() { Give(10); }
void Cheats::Add100Money() { Give(100); }
void Cheats::Add1000Money() { Give(1000); }

// The method names are plain strings that the compiler doesn't check, so a renamed method needs
// its string looked at too.
void Cheats::Describe(Template::Scripts::DI::Schema<Cheats>& s) {
  s.Field("selectedMoney", &Cheats::selectedMoney)
      .In(&Cheats::_money)
      .Method("AddSelectedMoney", &Cheats::AddSelectedMoney)
      .Method("Add1Money", &Cheats::Add1Money)
      .Method("Add5Money", &Cheats::Add5Money)
      .Method("Add10Money", &Cheats::Add10Money)
      .Method("Add100Money", &Cheats::Add100Money)
      .Method("Add1000Money", &Cheats::Add1000Money);
}
