/*
 * Takes a hostage from setup through a delayed read of its saved status to its release. A player
 * fighter entering the trigger starts WaitToRescue, which holds until no floor is under attack,
 * then saves the rescue and plays its effects. Two fields keep the rescue single: _rescueBegun
 * covers the wait, and rescueStatus covers a rescue already completed or loaded.
 */
#include "game/building/citizen.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/effects/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "game/building/building_sounds.h"
#include "game/building/dialogue_controller.h"
#include "game/hud/flying_text.h"
#include "game/units/attack_controller.h"
#include "game/units/move_controller_player_unit.h"
#include "persistence/pref_keys.h"

int Citizen::IsRescued = engine::Animator::StringToHash("IsRescued");

std::string Citizen::RescueKey() const { return PrefKeys::Rescue(SaveNumber()).key; }

void Citizen::OnSyncStart() {
  if (_audioSource)
    SetUpBuildingSound(*_audioSource, soundsConfig ? soundsConfig->hostageSave : engine::AssetPath{},
                       soundsConfig ? soundsConfig->hostageSaveVolume : _audioSource->volume, "rescue");
  _attackController = engine::FindObjectOfType<AttackController>();
  _animator = GetComponentInChildren<engine::Animator>();
  ChangeSkin();
}

void Citizen::ChangeSkin() {
  // With three skins, skinId 3 selects index 2, while 0 and 4 return here before anything is
  // changed.
  if (!skinsConfig || skinId < 1 || skinId > static_cast<int>(skinsConfig->skins.size())) return;
  const std::size_t i = static_cast<std::size_t>(skinId - 1);
  const SkinsCollection& skin = skinsConfig->skins[i];
  // The mask shares the skin's index, but the list may be shorter than the skins, hence its own
  // bounds check.
  if (i < masks.size() && masks[i]) masks[i]->SetActive(true);
  if (skinnedMeshRendererMain && skin.skinnedMeshRenderer) skinnedMeshRendererMain->mesh = skin.skinnedMeshRenderer;
  SetMaterial(0, skin.material, 0);
}

void Citizen::SetMaterial(int materialIndex, const std::shared_ptr<const engine::Material>& material,
                          int /*unitLevelIndex*/) {
  // A skin without a material leaves the renderers' current materials in place.
  if (!material) return;
  for (const auto& r : {skinnedMeshRendererMain, meshRendererLeftHand, meshRendererRightHand})
    if (r) r->SetMaterial(materialIndex, *material);
}

engine::Routine Citizen::OnSyncLastCallRoutine() {
  // By now the building has numbered the citizen.
  co_await engine::WaitForSeconds(0.1f);
  // Read before the numbering, SaveNumber would fall back to citizenID and might fetch the state
  // kept under another key.
  rescueStatus = PrefKeys::Rescue(SaveNumber()).Get();
  if (rescueStatus == 1) {
    isRescued = true;
    gameObject().SetActive(false);
  }
}

void Citizen::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag("PlayerUnit") || rescueStatus != 0 || _rescueBegun) return;
  // Set before the routine starts, because rescueStatus stays 0 during the whole wait and a second
  // fighter entering would otherwise begin another rescue.
  _rescueBegun = true;
  StartCoroutine(WaitToRescue());
  if (auto* move = other.GetComponentInParent<MoveControllerPlayerUnit>()) move->isNearOfInteractable = true;
  // Listeners hear of the rescue at first contact, which can be well before WaitToRescue marks the
  // citizen as freed.
  if (_signal) _signal->Fire(OnRescue{.CitizenFloor = citizenFloor});
}

engine::Routine Citizen::WaitToRescue() {
  // The condition is evaluated again on each check, and a missing attack controller counts as no
  // attack, so the routine cannot wait forever on an absent object.
  co_await engine::WaitUntil([this] {
    const AttackController* a = _attackController.get();
    return !a || !(a->floorBottomIsUnderAttack || a->floorMiddleIsUnderAttack || a->floorTopIsUnderAttack);
  });
  rescueStatus = 1;
  // This uses the same SaveNumber as the load, so the next time the citizen is set up it finds 1
  // and hides itself.
  PrefKeys::Rescue(SaveNumber()).Set(1);
  if (rescueParticle) rescueParticle->Play();
  if (tiedHands) tiedHands->SetActive(false);
  if (meshRendererLeftHand) meshRendererLeftHand->gameObject().SetActive(true);
  if (meshRendererRightHand) meshRendererRightHand->gameObject().SetActive(true);
  // The reward flies once, masks or not; the flying text credits on its first showing.
  if (flyingText) {
    // The amount must be in place before the object is activated, since showing it is what pays
    // out the reward.
    flyingText->countOfMoney = reward;
    flyingText->gameObject().SetActive(true);
  }
  for (const auto& mask : masks)
    if (mask) mask->SetActive(false);
  if (_animator) _animator->SetBool(IsRescued, true);
  if (_audioSource) _audioSource->Play();
  if (model) {
    engine::Tweens::Rotate(model->transform(), engine::Vector3(0, -75, 0), rotateSpeed);
    // Minus one loops means without end: the model moves to local y 1.2 in 0.3 seconds, returns in
    // the same time and repeats.
    engine::Tweens::LocalMoveY(model->transform(), 1.2f, 0.3f)
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo);
  }
  isRescued = true;
}

// Repeated signals are harmless, because ShowDialogue ignores calls after the bubble has been
// shown.
void Citizen::OnMoveCameraOnStart(const OnShowCitizenDialogue&) {
  if (!_attackController || !_dialogueController) return;
  const AttackController& a = *_attackController;
  // The middle and top floors' conditions stand alone.
  if ((!isRescued && a.isLastSection && a.citizenRescueStatusBottomReal) || a.citizenRescueStatusMiddleReal ||
      a.citizenRescueStatusTopReal)
    _dialogueController->ShowDialogue();
}

void Citizen::Describe(Template::Scripts::DI::Schema<Citizen>& s) {
  s.Field("flyingText", &Citizen::flyingText)
      .Field("skinId", &Citizen::skinId)
      .Field("reward", &Citizen::reward)
      .Field("isRescued", &Citizen::isRescued)
      .Field("rescueStatus", &Citizen::rescueStatus)
      .Field("citizenID", &Citizen::citizenID)
      .Field("tiedHands", &Citizen::tiedHands)
      .Field("rescueParticle", &Citizen::rescueParticle)
      .Field("model", &Citizen::model)
      .Field("rotateSpeed", &Citizen::rotateSpeed)
      .Field("skinsConfig", &Citizen::skinsConfig)
      .Field("masks", &Citizen::masks)
      .Field("skinnedMeshRendererMain", &Citizen::skinnedMeshRendererMain)
      .Field("meshRendererLeftHand", &Citizen::meshRendererLeftHand)
      .Field("meshRendererRightHand", &Citizen::meshRendererRightHand)
      .Field("soundsConfig", &Citizen::soundsConfig)
      .In(&Citizen::_signal)
      .Get(&Citizen::_dialogueController)
      .Get(&Citizen::_audioSource)
      .Sub<&Citizen::OnMoveCameraOnStart>();
}
