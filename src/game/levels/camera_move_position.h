#pragma once
// Where the camera object stands while a section is stormed.
#include "engine/core/mono_behaviour.h"

class CameraMovePosition : public engine::MonoBehaviour {
 public:
  static void Describe(engine::Schema<CameraMovePosition>&) {}
};
