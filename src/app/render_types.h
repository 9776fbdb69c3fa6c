#pragma once
// The renderer's and the physics layer's components as content names them.
namespace app {

// Idempotent. A material is spelled {"color": "#rrggbb", "mode": "Opaque"}
// (mode one of Opaque, Cutout, Fade, Transparent; default Opaque) with
// optional "renderQueue", "properties" and "keywords", in place or as a file
// under materials/; meshes are files under meshes/.
void RegisterRenderTypes();

// Bodies, colliders and joints.
void RegisterPhysicsTypes();
void RegisterJointTypes();

// Sound clips (synthesiser recipes under sounds/), the game's mixer
// (mixers/game.json) and audio sources.
void RegisterAudioTypes();

// Animator controllers (animation/) and animators.
void RegisterAnimationTypes();

// Particle systems and trails, with curves and gradients as [time, value] keys.
void RegisterEffectsTypes();

// The utility library's components.
void RegisterUtilTypes();

}  // namespace app
