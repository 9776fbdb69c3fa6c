/*
 * Makes the camera components and their enums known to the asset registry, so content can name
 * them.
 */
#include "engine/camera/register_types.h"

#include "engine/assets/registry.h"
#include "engine/camera/camera.h"
#include "engine/camera/virtual_camera.h"

namespace engine {

void RegisterCameraTypes() {
  using namespace assets;
  // BlendStyle is the first type registered here, so its converter shows that an earlier call has
  // already run.
  if (Converters::Has(typeid(BlendStyle))) return;
  RegisterBuiltinValues();
  RegisterEnum<BlendStyle>({{"Cut", BlendStyle::Cut}, {"EaseInOut", BlendStyle::EaseInOut}, {"Linear", BlendStyle::Linear}});
  RegisterComponent<Camera>();
  RegisterComponent<VirtualCamera>();
  RegisterComponent<CameraBrain>();
  // Gives names to the values of CameraPositionLock's stage field.
  RegisterEnum<CameraStage>({{"Body", CameraStage::Body},
                             {"Aim", CameraStage::Aim},
                             {"Noise", CameraStage::Noise},
                             {"Finalize", CameraStage::Finalize}});
  RegisterComponent<CameraPositionLock>();
}

}  // namespace engine
