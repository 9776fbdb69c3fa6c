#pragma once
// The board phase's three buttons: buy a melee fighter, buy a shooting
// fighter, fight. Prices grow after each purchase and persist across levels.
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/tween/ease.h"
#include "framework/injection/injected_mono.h"
#include "game/board/configs.h"

namespace engine {
class AudioSource;
class Button;
class Text;
}  // namespace engine
class MoneySystem;
class SaveUnits;
class UnitSpawnController;

class GameplayUIController : public Template::Scripts::DI::InjectedMono {
 public:
  // Prices are kept below this, so a price always rounds up to an int and a
  // damaged stored price cannot make the shop free or overflow.
  static constexpr float kMaxPrice = 1e9f;

  std::shared_ptr<const SpawnConfig> spawnConfig;
  std::shared_ptr<const ShopConfig> shopConfig;
  engine::Ref<engine::Text> meleePriceText;
  engine::Ref<engine::Text> shootingPriceText;
  engine::Ref<engine::Text> meleeText;
  engine::Ref<engine::Text> shootingText;
  engine::Ref<engine::Button> meleeButton;
  engine::Ref<engine::Button> shootingButton;
  engine::Ref<engine::Button> attackButton;
  engine::Ref<engine::Button> attackButtonBackground;
  engine::Ref<engine::GameObject> inactiveButtonMeleeObject;
  engine::Ref<engine::GameObject> inactiveButtonShootingObject;
  float _multiplierDecrease = 0;
  std::shared_ptr<const SoundsConfig> soundsConfig;

  void OnSyncStart() override;
  void BuyMelee();
  void BuyShooting();
  void StartFight();
  void UpdatePriceText();
  void UpdateButtonText();
  void UpdateButtonStatusMelee(int moneyCount);
  void UpdateButtonStatusShooting(int moneyCount);
  void ChangeButtonsScale(float endValue, float time, engine::Ease ease);
  void DisableButtons();

  float meleePrice() const { return _meleePrice; }
  float shootingPrice() const { return _shootingPrice; }
  // The whole number a price is charged and shown as.
  static int RoundedPrice(float price);

  static void Describe(Template::Scripts::DI::Schema<GameplayUIController>& s);

 private:
  enum class Kind { Melee, Shooting };
  void Buy(Kind kind);
  void BindButton(engine::Button* button, const char* method, void (GameplayUIController::*action)());

  engine::Ref<MoneySystem> _moneySystem;
  Template::Scripts::Signal::SignalBus* _signal = nullptr;
  engine::Ref<SaveUnits> _saveUnits;
  engine::Ref<UnitSpawnController> _unitSpawnController;
  engine::Ref<engine::AudioSource> _audioSource;
  float _meleePrice = 0;
  float _shootingPrice = 0;
};
