#pragma once
// Carries the scene's camera to any component through an `In` field.
#include "engine/camera/camera.h"
#include "engine/ui/canvas.h"
#include "framework/injection/injected_mono.h"

namespace Template::Scripts::DI {

class CameraHandler : public SingleMono {
 public:
  engine::Ref<engine::Camera> Camera;

  static void Describe(Schema<CameraHandler>& s) { s.Get(&CameraHandler::Camera); }
};

// Binds the canvas on its object to the scene's camera.
class InjectCameraInCanvas : public InjectedMono {
 public:
  static void Describe(Schema<InjectCameraInCanvas>& s) {
    s.In(&InjectCameraInCanvas::_cameraHandler).Get(&InjectCameraInCanvas::_canvas);
  }
  void OnSyncStart() override;

 private:
  engine::Ref<CameraHandler> _cameraHandler;
  engine::Ref<engine::Canvas> _canvas;
};

}  // namespace Template::Scripts::DI
