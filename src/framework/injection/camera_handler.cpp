/*
 * Hands the injected camera to the canvas once injection has run.
 */
#include "framework/injection/camera_handler.h"

namespace Template::Scripts::DI {

void InjectCameraInCanvas::OnSyncStart() { _canvas->worldCamera = _cameraHandler->Camera; }

}  // namespace Template::Scripts::DI
