#pragma once
// Money lying in the building: a bag pays its reward once and stays taken
// (saved under "TAKE_STATUS" + ID) until the player moves on; a coin pays once
// and is gone.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/mono_behaviour.h"
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"
#include "game/board/configs.h"

namespace engine {
class AudioSource;
class ParticleSystem;
}  // namespace engine
class FlyingText;
class MoneySystem;

class MoneyBag : public engine::MonoBehaviour {
 public:
  int reward = 0;
  engine::Ref<engine::GameObject> model;
  float scaleDuration = 1;
  std::vector<engine::Ref<engine::ParticleSystem>> takeParticles;
  bool moneyTaken = false;
  int ID = 0;  // numbered by the manager at start
  int takeStatus = 0;  // saved: 0 lying, 1 taken
  engine::Ref<FlyingText> flyingText;
  std::shared_ptr<const SoundsConfig> soundsConfig;

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;

  static void Describe(engine::Schema<MoneyBag>& s);

 private:
  engine::Ref<engine::AudioSource> _audioSource;
};

class MoneyBagManager : public engine::MonoBehaviour {
 public:
  void Start() override;
  // Forgets every taken bag (an authoring button).
  void ClearSave();

  const std::vector<engine::Ref<MoneyBag>>& moneyBags() const { return _moneyBags; }

  static void Describe(engine::Schema<MoneyBagManager>& s);

 private:
  std::vector<engine::Ref<MoneyBag>> _moneyBags;
  std::vector<engine::Ref<engine::GameObject>> _setActiveFalseObjects;
};

class Money : public Template::Scripts::DI::InjectedMono {
 public:
  int moneyAdd = 0;
  float timeToScale = 0.15f;

  void OnTriggerEnter(engine::Collider& other) override;

  bool collected() const { return _collected; }

  static void Describe(Template::Scripts::DI::Schema<Money>& s);

 private:
  engine::Ref<MoneySystem> _money;
  bool _collected = false;
};
