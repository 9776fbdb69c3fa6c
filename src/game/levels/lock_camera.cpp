/*
 * Overwrites y and z of the camera position after the rig's Body stage and leaves x alone, which
 * lets the camera still follow sideways.
 */
#include "game/levels/lock_camera.h"

void LockCamera::PostPipelineStageCallback(engine::VirtualCamera&, engine::CameraStage stage,
                                           engine::CameraState& state, float) {
  // Other stages pass through unchanged. With the defaults, a Body result of (5, 3, -7) becomes
  // (5, 10, 10).
  if (stage != engine::CameraStage::Body) return;
  state.rawPosition.y = m_YPosition;
  state.rawPosition.z = m_ZPosition;
}

void LockCamera::Describe(engine::Schema<LockCamera>& s) {
  s.Field("m_ZPosition", &LockCamera::m_ZPosition).Field("m_YPosition", &LockCamera::m_YPosition);
}
