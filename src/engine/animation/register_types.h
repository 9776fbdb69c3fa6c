#pragma once
namespace engine {
// Animator controllers (files under animation/) and animators as content
// names them. Idempotent.
void RegisterAnimationTypes();
}  // namespace engine
