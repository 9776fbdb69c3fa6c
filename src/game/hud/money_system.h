#pragma once
// The player's money: never negative, kept under "PlayerMoney" and written on
// every change, loaded once per scene before any component starts.
#include <memory>

#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"
#include "game/board/configs.h"

class MoneyText;

// InjectedMono listed first: with another base first a Sub handler would run with a wrong `this`.
class MoneySystem : public Template::Scripts::DI::InjectedMono, public Template::Scripts::DI::IInitSystem {
 public:
  static constexpr const char* PlayerMoneyPrefsId = "PlayerMoney";

  std::shared_ptr<const ShopConfig> shopConfig;  // only StartReward is read

  int PlayerMoney() const { return _playerMoney; }
  // Stores max(value, 0) and writes it at once; does not refresh the text.
  void PlayerMoney(int value);

  void OnInit() override;
  bool IsPurchasable(int price) const { return _playerMoney >= price; }
  // False for an amount below 1. The sum stops at the largest int.
  bool Add(int money);
  // False when more than is held, or for a negative amount.
  bool Decrement(int money);
  // The level's reward for a win: build index times StartReward.
  int CalculateReward() const;

  static void Describe(Template::Scripts::DI::Schema<MoneySystem>& s);

 private:
  void RefreshText();

  engine::Ref<MoneyText> _moneyText;
  int _playerMoney = 0;
};
