/*
 * Turns a camera's transform and lens settings into view and projection matrices, and maps world
 * points to pixels with them. CameraMatricesFor gathers everything from one camera.
 * WorldToScreenPoint takes only that bundle, so its position and forward must belong to the same
 * camera as its matrices.
 */
#include "engine/render/camera_math.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

glm::mat4 CameraViewMatrix(const glm::vec3& position, const glm::quat& rotation) {
  // A quaternion that has drifted from unit length would not convert to a pure rotation.
  const glm::mat4 world = glm::translate(glm::mat4(1), position) * glm::mat4_cast(glm::normalize(rotation));
  // Flipping z turns the left-handed eye space (looking +z) into OpenGL's.
  return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 CameraViewMatrix(const Transform& t) { return CameraViewMatrix(t.position(), t.rotation()); }

glm::mat4 CameraProjectionMatrix(float fieldOfViewDegrees, float aspect, float nearClip, float farClip) {
  const float fov = glm::clamp(fieldOfViewDegrees, 0.01f, 179.0f);
  // Written as a negated test so that a NaN aspect, as from 0 / 0, also becomes 1.
  if (!(aspect > 0)) aspect = 1;
  nearClip = glm::max(nearClip, 1e-4f);
  // Equal planes would divide by zero in the projection; near 0.1 with far 0 gives far 0.1001.
  farClip = glm::max(farClip, nearClip * 1.001f);
  return glm::perspective(glm::radians(fov), aspect, nearClip, farClip);
}

CameraMatrices CameraMatricesFor(const Camera& camera, float aspect) {
  const Transform& t = camera.transform();
  CameraMatrices m;
  m.position = t.position();
  m.forward = t.forward();
  m.view = CameraViewMatrix(t);
  m.projection = CameraProjectionMatrix(camera.fieldOfView, aspect, camera.nearClipPlane, camera.farClipPlane);
  return m;
}

glm::vec3 WorldToScreenPoint(const CameraMatrices& m, const glm::vec3& world, int width, int height) {
  const glm::vec4 clip = m.viewProjection() * glm::vec4(world, 1);
  const float depth = glm::dot(world - m.position, m.forward);
  // A point level with the camera has no projection, so only its depth is returned.
  if (std::abs(clip.w) < 1e-12f) return {0, 0, depth};
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width), (ndc.y * 0.5f + 0.5f) * static_cast<float>(height),
          depth};
}

}  // namespace engine
