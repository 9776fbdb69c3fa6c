#pragma once
// Engine components and asset kinds that content names, registered by the
// app where their folders sit beside the loader: sounds, the mixer, animators,
// effects and the utility library.
namespace app {

// Sound clips (synthesiser recipes under sounds/), the game's mixer
// (mixers/game.json) and audio sources.
void RegisterAudioTypes();

// Animator controllers (animation/) and animators.
void RegisterAnimationTypes();

// Particle systems, trails and lines, with curves and gradients as [time, value] keys.
void RegisterEffectsTypes();

// The utility library's components.
void RegisterUtilTypes();

}  // namespace app
