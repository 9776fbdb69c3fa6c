#pragma once
// Pins the height and depth the rig computes for a virtual camera, so the
// fight camera slides along the building and never dips into it.
#include "engine/camera/virtual_camera.h"

class LockCamera : public engine::CameraExtension {
 public:
  float m_ZPosition = 10;  // locks the camera's Z position to this value
  float m_YPosition = 10;

  void PostPipelineStageCallback(engine::VirtualCamera& vcam, engine::CameraStage stage, engine::CameraState& state,
                                 float deltaTime) override;

  static void Describe(engine::Schema<LockCamera>& s);
};
