/*
 * Raises the surviving fighter of a merge by one level and plays the feedback.
 * MergeController::MouseUp calls Upgrade on the fighter standing on the target point; the dragged
 * one is removed there, not here. The level goes up before the skin is refreshed, because
 * ChangeSkin reads unitLevel. Config, effect, skin and sound may each be absent, and the level
 * still rises.
 */
#include "game/board/merge.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/effects/particle_system.h"
#include "engine/tween/tween.h"
#include "game/board/skin_manager.h"
#include "game/units/characteristics_ui_controller.h"
#include "game/units/sound_clips.h"
#include "game/units/unit.h"

void Merge::OnSyncStart() {
  if (audioSource && soundsConfig) SetUpSource(*audioSource, soundsConfig->unitMerge, soundsConfig->unitMergeVolume);
}

void Merge::Upgrade() {
  ::Unit* unit = _currentUnit ? _currentUnit.get() : GetComponent<::Unit>();
  if (!unit) return;
  if (mergeConfig) {
    const float time = mergeConfig->animationSpeed;
    // The scale-up may finish after the fighter is gone, so the callback holds a Ref and tests it
    // before scaling back to 1.
    engine::Ref<engine::GameObject> self(&gameObject());
    engine::Tweens::Kill(transform());
    engine::Tweens::Scale(transform(), mergeConfig->scale, time).OnComplete([self, time] {
      if (self) engine::Tweens::Scale(self->transform(), 1.0f, time);
    });
    if (_particleMerge) {
      if (auto* ps = _particleMerge->GetComponent<engine::ParticleSystem>()) ps->Play();
    } else if (particleTransform && mergeConfig->mergeParticle) {
      engine::Transform& anchor = particleTransform->transform();
      // The anchor is scaled only when the effect is created. Later upgrades replay the living
      // effect above, so the factor is not multiplied in again.
      anchor.localScale(anchor.localScale() * mergeConfig->particleScale);
      _particleMerge = engine::Ref<engine::GameObject>(engine::Instantiate(mergeConfig->mergeParticle.get(), &anchor));
    }
  }
  unit->unitLevel += 1;
  unit->SetLevel();
  if (!_characteristicsUIController) _characteristicsUIController = GetComponent<CharacteristicsUIController>();
  if (!_skinManager) _skinManager = GetComponent<SkinManager>();
  if (_characteristicsUIController) _characteristicsUIController->SetCurrentLevelText();
  if (_skinManager) _skinManager->ChangeSkin();
  if (audioSource) audioSource->Play();
}

void Merge::Describe(Template::Scripts::DI::Schema<Merge>& s) {
  s.Field("mergeConfig", &Merge::mergeConfig)
      .Field("particleTransform", &Merge::particleTransform)
      .Field("soundsConfig", &Merge::soundsConfig)
      .Field("audioSource", &Merge::audioSource)
      .Get(&Merge::_currentUnit)
      .Get(&Merge::_characteristicsUIController)
      .Get(&Merge::_skinManager);
}
