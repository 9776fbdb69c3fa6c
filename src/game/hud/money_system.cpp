#include "game/hud/money_system.h"

#include <cstdint>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/player_prefs.h"
#include "game/hud/money_text.h"

namespace {
constexpr std::int64_t kMaxMoney = std::numeric_limits<int>::max();
}

void MoneySystem::PlayerMoney(int value) {
  _playerMoney = value < 0 ? 0 : value;
  engine::PlayerPrefs::SetInt(PlayerMoneyPrefsId, _playerMoney);
}

void MoneySystem::OnInit() { _playerMoney = engine::PlayerPrefs::GetInt(PlayerMoneyPrefsId, 0); }

bool MoneySystem::Add(int money) {
  if (money < 1) return false;
  // A wrapped sum would read as negative and be stored as 0: the purse fills up instead.
  const std::int64_t sum = static_cast<std::int64_t>(_playerMoney) + money;
  PlayerMoney(static_cast<int>(sum > kMaxMoney ? kMaxMoney : sum));
  RefreshText();
  return true;
}

bool MoneySystem::Decrement(int money) {
  // A negative amount would credit money (and can overflow); nobody buys at a negative price.
  if (money < 0 || _playerMoney < money) return false;
  PlayerMoney(_playerMoney - money);
  RefreshText();
  return true;
}

int MoneySystem::CalculateReward() const {
  if (!shopConfig) return 0;
  const std::int64_t reward = static_cast<std::int64_t>(gameObject().scene().buildIndex()) * shopConfig->StartReward;
  if (reward > kMaxMoney) return static_cast<int>(kMaxMoney);
  if (reward < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(reward);
}

void MoneySystem::RefreshText() {
  // A scene without a money text still keeps its money.
  if (_moneyText) _moneyText->UpdateMoneyText();
}

void MoneySystem::Describe(Template::Scripts::DI::Schema<MoneySystem>& s) {
  s.Field("shopConfig", &MoneySystem::shopConfig).Find(&MoneySystem::_moneyText);
}
