#pragma once
// The level-up of the fighter that absorbs a merge: scale punch, effect,
// characteristics of the new level, sound.
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"
#include "game/board/configs.h"

namespace engine {
class AudioSource;
class ParticleSystem;
}  // namespace engine
class Unit;
class CharacteristicsUIController;
class SkinManager;

class Merge : public Template::Scripts::DI::InjectedMono {
 public:
  std::shared_ptr<const MergeConfig> mergeConfig;
  engine::Ref<engine::GameObject> particleTransform;  // the effect's anchor
  std::shared_ptr<const SoundsConfig> soundsConfig;
  engine::Ref<engine::AudioSource> audioSource;

  void OnSyncStart() override;
  void Upgrade();

  engine::GameObject* particleMerge() const { return _particleMerge.get(); }

  static void Describe(Template::Scripts::DI::Schema<Merge>& s);

 private:
  engine::Ref<::Unit> _currentUnit;
  engine::Ref<CharacteristicsUIController> _characteristicsUIController;
  engine::Ref<SkinManager> _skinManager;
  engine::Ref<engine::GameObject> _particleMerge;
};
