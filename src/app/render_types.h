#pragma once
// The renderer's and the physics layer's components as content names them.
namespace app {

// Idempotent. A material is spelled {"color": "#rrggbb", "mode": "Opaque"};
// mode is one of Opaque, Cutout, Fade, Transparent (default Opaque).
void RegisterRenderTypes();

// Bodies, colliders and joints.
void RegisterPhysicsTypes();
void RegisterJointTypes();

// Sound clips (synthesiser recipes under sounds/), the game's mixer
// (mixers/game.json) and audio sources.
void RegisterAudioTypes();

// Animator controllers (animation/) and animators.
void RegisterAnimationTypes();

}  // namespace app
