/*
 * Shows the balance at sync start and then relies on further UpdateMoneyText calls, which
 * MoneySystem makes after a successful Add or Decrement.
 */
#pragma once
// The heads-up money count, in plain digits.
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"

namespace engine {
class Text;
}
class MoneySystem;

class MoneyText : public Template::Scripts::DI::InjectedMono {
 public:
  engine::Ref<engine::Text> moneyText;

  void OnSyncStart() override { UpdateMoneyText(); }
  void UpdateMoneyText();

  static void Describe(Template::Scripts::DI::Schema<MoneyText>& s);

 private:
  engine::Ref<MoneySystem> _moneySystem;
};
