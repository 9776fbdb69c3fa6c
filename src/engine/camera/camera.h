#pragma once
// The scene's camera: projection settings. The virtual camera rig and the
// screen conversions build on it.
#include "engine/core/mono_behaviour.h"

namespace engine {

class Camera : public Behaviour {
 public:
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;

  static void Describe(Schema<Camera>& s) {
    s.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane);
  }
};

}  // namespace engine
