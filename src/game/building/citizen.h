#pragma once
// A hostage held on a floor: freed when a player fighter reaches it, the
// rescue kept under "RESCUE" + citizenID.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_ref.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"
#include "game/board/configs.h"

namespace engine {
class Animator;
class AudioSource;
class MeshRenderer;
class ParticleSystem;
}  // namespace engine
class AttackController;
class DialogueController;
class FlyingText;

class Citizen : public Template::Scripts::DI::InjectedMono {
 public:
  engine::Ref<FlyingText> flyingText;
  int skinId = 0;  // 1-based; outside 1..skins keeps the authored look
  int reward = 5;
  bool isRescued = false;
  int rescueStatus = 0;  // saved: 0 not freed, 1 freed
  int citizenID = 0;
  engine::Ref<engine::GameObject> tiedHands;
  engine::Ref<engine::ParticleSystem> rescueParticle;
  engine::Ref<engine::GameObject> model;
  float rotateSpeed = 0.7f;  // despite its name, the duration of the turn
  int citizenFloor = 0;
  std::shared_ptr<const SkinsConfig> skinsConfig;
  std::vector<engine::Ref<engine::GameObject>> masks;
  engine::Ref<engine::MeshRenderer> skinnedMeshRendererMain;
  engine::Ref<engine::MeshRenderer> meshRendererLeftHand;
  engine::Ref<engine::MeshRenderer> meshRendererRightHand;
  static int IsRescued;  // animator id of "IsRescued"
  std::shared_ptr<const SoundsConfig> soundsConfig;

  // The citizen's place among all citizens of the building, numbered by the
  // enemy building at start; -1 (no building) keys the save by citizenID.
  int saveIndex = -1;

  void ChangeSkin();
  void SetMaterial(int materialIndex, const std::shared_ptr<const engine::Material>& material, int unitLevelIndex);

  void OnSyncStart() override;
  engine::Routine OnSyncLastCallRoutine() override;
  void OnTriggerEnter(engine::Collider& other) override;

  // The preference key of this citizen's saved rescue.
  std::string RescueKey() const;
  bool rescueBegun() const { return _rescueBegun; }

  static void Describe(Template::Scripts::DI::Schema<Citizen>& s);

 protected:
  void OnMoveCameraOnStart(const OnShowCitizenDialogue& signal);
  engine::Routine WaitToRescue();
  int SaveNumber() const { return saveIndex >= 0 ? saveIndex : citizenID; }

  Template::Scripts::Signal::SignalBus* _signal = nullptr;
  engine::Ref<DialogueController> _dialogueController;
  engine::Ref<AttackController> _attackController;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::AudioSource> _audioSource;
  bool _rescueBegun = false;
};
