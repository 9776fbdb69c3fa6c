#pragma once
// A user-interface canvas; a canvas bound to a camera draws through it.
#include "engine/camera/camera.h"
#include "engine/core/ref.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  float planeDistance = 100;

  static void Describe(Schema<Canvas>& s) {
    s.Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance);
  }
};

}  // namespace engine
