#pragma once
// A placeholder scenes may hold; it does nothing.
#include "engine/core/mono_behaviour.h"

class RestartSceneUtilSystem : public engine::MonoBehaviour {
 public:
  static void Describe(engine::Schema<RestartSceneUtilSystem>&) {}
};
