#include "game/building/citizen.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/effects/particle_system.h"
#include "engine/render/mesh_renderer.h"
#include "game/building/dialogue_controller.h"
#include "game/hud/flying_text.h"
#include "game/units/attack_controller.h"

int Citizen::IsRescued = engine::Animator::StringToHash("IsRescued");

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
      .Sub(&Citizen::OnMoveCameraOnStart);
}
