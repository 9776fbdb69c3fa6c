/*
 * Runs the shop of the board phase: restores the prices, sells fighters and starts the fight.
 * OnSyncStart binds the clicks, loads both prices and the shared decrease from the preferences and
 * lets the buttons grow in. A purchase goes through Buy, which takes the money, signals which
 * template to spawn, then updates and stores the price of that kind. Prices are kept unrounded and
 * are rounded up only when charged or shown.
 */
#include "game/board/gameplay_ui_controller.h"

#include <cmath>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/signals/signals.h"
#include "game/board/save_units.h"
#include "game/board/unit_spawn_controller.h"
#include "game/hud/money_system.h"
#include "game/units/sound_clips.h"
#include "persistence/pref_keys.h"

namespace {

// A stored price that is not a usable number falls back to the configured
// one; a huge one stays at the cap.
float SanePrice(float stored, float fallback, const char* key) {
  // With a configured price of 5, a stored -3 gives 5 and a stored 2e9 gives 1e9.
  if (!std::isfinite(stored) || stored < 0) {
    engine::Log::Warning("GameplayUIController: the stored \"{}\" is not a price; the configured price is used", key);
    stored = fallback;
  }
  // The configured price is tested as well, since it may have just replaced the stored one; if it
  // is unusable too, the price is 0.
  if (!std::isfinite(stored) || stored < 0) return 0;
  return std::min(stored, GameplayUIController::kMaxPrice);
}

}  // namespace

// Rounds up, so 14.28 is charged and shown as 15. The finite test and the cap come before the
// cast, because converting NaN or a value beyond int's range is undefined.
int GameplayUIController::RoundedPrice(float price) {
  if (!std::isfinite(price) || price <= 0) return 0;
  return static_cast<int>(std::ceil(std::min(price, kMaxPrice)));
}

// Adds the click listener unless a persistent call already targets this method on this object;
// with both, one click would buy twice.
void GameplayUIController::BindButton(engine::Button* button, const char* method,
                                      void (GameplayUIController::*action)()) {
  if (!button) return;
  // Content may bind the click itself; otherwise the controller does.
  for (const auto& call : button->onClick.persistentCalls)
    if (call.method == method && call.target.get() == this) return;
  button->onClick.AddListener(engine::Action<>(this, action));
}

void GameplayUIController::OnSyncStart() {
  if (_audioSource) {
    if (soundsConfig) SetUpSource(*_audioSource, soundsConfig->buy, soundsConfig->buyVolume);
    _audioSource->Play();
  }
  BindButton(meleeButton.get(), "BuyMelee", &GameplayUIController::BuyMelee);
  BindButton(shootingButton.get(), "BuyShooting", &GameplayUIController::BuyShooting);
  BindButton(attackButton.get(), "StartFight", &GameplayUIController::StartFight);
  // The buttons start at scale 0, so that the tween at the end of OnSyncStart makes them grow into
  // view.
  for (engine::Button* b : {meleeButton.get(), shootingButton.get(), attackButton.get()})
    if (b) b->transform().localScale(engine::Vector3(0));

  const float meleeStart = shopConfig ? shopConfig->meleePrice : 0;
  const float shootingStart = shopConfig ? shopConfig->shootingPrice : 0;
  _meleePrice = SanePrice(PrefKeys::MeleePrice.Get(meleeStart), meleeStart, PrefKeys::MeleePrice.key.c_str());
  _shootingPrice =
      SanePrice(PrefKeys::ShootingPrice.Get(shootingStart), shootingStart, PrefKeys::ShootingPrice.key.c_str());
  // Replaces whatever value the content field gave. Both kinds share this decrease, so buying one
  // also lowers the next factor of the other.
  _multiplierDecrease = PrefKeys::MultiplierDecrease.Get(PrefKeys::kMultiplierDecreaseDefault);
  if (!std::isfinite(_multiplierDecrease)) {
    engine::Log::Warning("GameplayUIController: the stored \"{}\" is not a number; 0 is used",
                         PrefKeys::MultiplierDecrease.key);
    _multiplierDecrease = 0;
  }

  const int money = _moneySystem ? _moneySystem->PlayerMoney() : 0;
  UpdatePriceText();
  UpdateButtonText();
  UpdateButtonStatusMelee(money);
  UpdateButtonStatusShooting(money);
  ChangeButtonsScale(0.7f, 1, engine::Ease::OutBounce);
}

void GameplayUIController::BuyMelee() { Buy(Kind::Melee); }
void GameplayUIController::BuyShooting() { Buy(Kind::Shooting); }

void GameplayUIController::Buy(Kind kind) {
  if (!_moneySystem || !shopConfig || !spawnConfig) return;
  // A reference, so the change below lands in the member that UpdatePriceText and the button
  // states read.
  float& price = kind == Kind::Melee ? _meleePrice : _shootingPrice;
  const int money = _moneySystem->PlayerMoney();
  // Room on the board is checked before any money is taken, so a full board costs nothing. The
  // unrounded price is enough for the money test: with whole money, 5.5 is refused at 5 and
  // accepted at 6, which is the amount charged.
  if (price > static_cast<float>(money) || !_unitSpawnController || !_unitSpawnController->CanInstantiate()) return;
  if (_audioSource) _audioSource->Play();
  // If the money cannot be taken, no unit is signalled and the price stays.
  if (!_moneySystem->Decrement(RoundedPrice(price))) return;
  if (_signal)
    _signal->Fire(OnBuyUnit{.Unit = kind == Kind::Melee ? spawnConfig->meleeUnitTemplate
                                                        : spawnConfig->shootingUnitTemplate});
  // The factor uses the decrease as it was before this purchase; the step further down affects the
  // next one.
  const float factor = shopConfig->priceMultiplier - _multiplierDecrease;
  price *= factor;
  // Keeps the price within 0 to kMaxPrice before it is shown and stored, even if the factor is
  // negative or the product overflows.
  if (!std::isfinite(price) || price > kMaxPrice) price = kMaxPrice;
  if (price < 0) price = 0;
  const int left = _moneySystem->PlayerMoney();
  UpdatePriceText();
  UpdateButtonStatusMelee(left);
  UpdateButtonStatusShooting(left);
  (kind == Kind::Melee ? PrefKeys::MeleePrice : PrefKeys::ShootingPrice).Set(price);
  // The decrease grows only while the factor just used is at least the minimum. With multiplier
  // 1.2, minimum 1.2, step 0.01 and a decrease of 0, the first purchase takes 10 to 12 and raises
  // the decrease to 0.01; the second uses 1.19, giving 14.28, and leaves the decrease alone.
  if (shopConfig->multiplierMinimum <= factor) {
    _multiplierDecrease += shopConfig->multiplierDecreasePerBuy;
    PrefKeys::MultiplierDecrease.Set(_multiplierDecrease);
  }
}

void GameplayUIController::StartFight() {
  // Buttons are locked first, so no further click can buy or start again while they shrink.
  DisableButtons();
  ChangeButtonsScale(0, 0.7f, engine::Ease::InBack);
  // Saved before the signal, so the save is requested ahead of any reaction to the fight starting.
  if (_saveUnits) _saveUnits->SavePlayerUnits();
  if (_signal) _signal->Fire(OnStartGame{.IsGameStarted = true, .HUDState = false});
}

void GameplayUIController::UpdatePriceText() {
  if (meleePriceText) meleePriceText->text = std::to_string(RoundedPrice(_meleePrice)) + "$";
  if (shootingPriceText) shootingPriceText->text = std::to_string(RoundedPrice(_shootingPrice)) + "$";
}

void GameplayUIController::UpdateButtonText() {
  if (!shopConfig) return;
  if (meleeText) meleeText->text = shopConfig->meleeButtonName;
  if (shootingText) shootingText->text = shopConfig->shootingButtonName;
}

void GameplayUIController::UpdateButtonStatusMelee(int moneyCount) {
  // Compares as Buy does: a price equal to the money leaves the marker off, and the unit can be
  // bought.
  if (inactiveButtonMeleeObject) inactiveButtonMeleeObject->SetActive(_meleePrice > static_cast<float>(moneyCount));
}

void GameplayUIController::UpdateButtonStatusShooting(int moneyCount) {
  if (inactiveButtonShootingObject)
    inactiveButtonShootingObject->SetActive(_shootingPrice > static_cast<float>(moneyCount));
}

void GameplayUIController::ChangeButtonsScale(float endValue, float time, engine::Ease ease) {
  for (engine::Button* b : {meleeButton.get(), shootingButton.get(), attackButton.get()})
    if (b) {
      // Ends a scale tween still running on the button; otherwise the one-second growth and the
      // shrink of an early StartFight would both write the scale.
      engine::Tweens::Kill(b->transform());
      engine::Tweens::Scale(b->transform(), endValue, time).SetEase(ease);
    }
}

void GameplayUIController::DisableButtons() {
  for (engine::Button* b : {attackButton.get(), attackButtonBackground.get(), meleeButton.get(), shootingButton.get()})
    if (b) b->interactable = false;
}

// The three method names match the strings OnSyncStart gives to BindButton; keep them in step, or
// a click bound in content is not recognised.
void GameplayUIController::Describe(Template::Scripts::DI::Schema<GameplayUIController>& s) {
  s.Field("spawnConfig", &GameplayUIController::spawnConfig)
      .Field("shopConfig", &GameplayUIController::shopConfig)
      .Field("meleePriceText", &GameplayUIController::meleePriceText)
      .Field("shootingPriceText", &GameplayUIController::shootingPriceText)
      .Field("meleeText", &GameplayUIController::meleeText)
      .Field("shootingText", &GameplayUIController::shootingText)
      .Field("meleeButton", &GameplayUIController::meleeButton)
      .Field("shootingButton", &GameplayUIController::shootingButton)
      .Field("attackButton", &GameplayUIController::attackButton)
      .Field("attackButtonBackground", &GameplayUIController::attackButtonBackground)
      .Field("inactiveButtonMeleeObject", &GameplayUIController::inactiveButtonMeleeObject)
      .Field("inactiveButtonShootingObject", &GameplayUIController::inactiveButtonShootingObject)
      .Field("_multiplierDecrease", &GameplayUIController::_multiplierDecrease)
      .Field("soundsConfig", &GameplayUIController::soundsConfig)
      .Method("BuyMelee", &GameplayUIController::BuyMelee)
      .Method("BuyShooting", &GameplayUIController::BuyShooting)
      .Method("StartFight", &GameplayUIController::StartFight)
      .In(&GameplayUIController::_moneySystem)
      .In(&GameplayUIController::_signal)
      .In(&GameplayUIController::_saveUnits)
      .Find(&GameplayUIController::_unitSpawnController)
      .Get(&GameplayUIController::_audioSource);
}
