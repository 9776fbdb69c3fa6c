/*
 * Pays out money when a collider tagged PlayerUnit enters a bag or a coin. A bag hands its reward
 * to its flying text, which does the crediting when it starts, and saves itself as taken; a coin
 * credits the money system directly and then shrinks away. The manager numbers the bags at start,
 * and that number is the key under which a bag's taken state is written and read back.
 */
#include "game/building/money_bag.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/effects/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "game/building/building_saves.h"
#include "game/building/building_sounds.h"
#include "game/hud/flying_text.h"
#include "game/hud/money_system.h"
#include "persistence/pref_keys.h"

void MoneyBag::Awake() {
  _audioSource = GetComponent<engine::AudioSource>();
  if (_audioSource)
    SetUpBuildingSound(*_audioSource, soundsConfig ? soundsConfig->moneyBagTake : engine::AssetPath{},
                       soundsConfig ? soundsConfig->moneyBagTakeVolume : _audioSource->volume, "coin");
}

void MoneyBag::OnTriggerEnter(engine::Collider& other) {
  // The flag goes up on the first touch, so more fighters entering while the model shrinks pay
  // nothing.
  if (moneyTaken || !other.CompareTag("PlayerUnit")) return;
  moneyTaken = true;
  if (_audioSource) _audioSource->Play();
  if (model) engine::Tweens::Scale(model->transform(), 0, scaleDuration).SetEase(engine::Ease::OutBounce);
  for (const auto& p : takeParticles)
    if (p) p->Play();
  if (flyingText) {
    // The text reads the amount when it starts, so it has to be set before the activation; the bag
    // itself adds nothing to the money.
    flyingText->countOfMoney = reward;
    flyingText->gameObject().SetActive(true);
  }
  takeStatus = 1;
  PrefKeys::TakeStatus(ID).Set(1);
}

void MoneyBag::Describe(engine::Schema<MoneyBag>& s) {
  s.Field("reward", &MoneyBag::reward)
      .Field("model", &MoneyBag::model)
      .Field("scaleDuration", &MoneyBag::scaleDuration)
      .Field("takeParticles", &MoneyBag::takeParticles)
      .Field("moneyTaken", &MoneyBag::moneyTaken)
      .Field("ID", &MoneyBag::ID)
      .Field("takeStatus", &MoneyBag::takeStatus)
      .Field("flyingText", &MoneyBag::flyingText)
      .Field("soundsConfig", &MoneyBag::soundsConfig);
}

void MoneyBagManager::Start() {
  _moneyBags.clear();
  for (MoneyBag* b : GetComponentsInChildren<MoneyBag>()) _moneyBags.emplace_back(b);
  for (std::size_t i = 0; i < _moneyBags.size(); ++i) {
    MoneyBag& bag = *_moneyBags[i];
    // The ID follows child order, so moving or inserting a bag shifts the saves: the third bag
    // reads whatever was saved for ID 2.
    bag.ID = static_cast<int>(i);
    bag.takeStatus = PrefKeys::TakeStatus(bag.ID).Get();
    if (bag.takeStatus > 0) _setActiveFalseObjects.emplace_back(&bag.gameObject());
  }
  for (const auto& go : _setActiveFalseObjects)
    if (go) go->SetActive(false);
}

void MoneyBagManager::ClearSave() {
  for (int n = 0; n < PrefKeys::kTakeStatusClearedByEditor; ++n) PrefKeys::TakeStatus(n).Delete();
  BuildingSaves::ClearFamily(PrefKeys::TakeStatus);
}

void MoneyBagManager::Describe(engine::Schema<MoneyBagManager>&) {}

void Money::OnTriggerEnter(engine::Collider& other) {
  if (_collected || !other.CompareTag("PlayerUnit")) return;
  // Set before the shrink, because the coin still exists for timeToScale seconds and a second
  // touch must not pay again.
  _collected = true;
  if (_money) _money->Add(moneyAdd);
  // The tween ends after this call has returned, so it holds a reference it can test before
  // destroying the coin.
  engine::Ref<engine::GameObject> self(&gameObject());
  engine::Tweens::Scale(transform(), 0, timeToScale).OnComplete([self] {
    if (self) engine::Destroy(self.get());
  });
}

void Money::Describe(Template::Scripts::DI::Schema<Money>& s) {
  s.Field("moneyAdd", &Money::moneyAdd).Field("timeToScale", &Money::timeToScale).In(&Money::_money);
}
