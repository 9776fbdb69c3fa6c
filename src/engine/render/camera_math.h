#pragma once
// View and projection of a camera in the engine's left-handed world (+z
// forward, +y up, +x right), mapped onto OpenGL's clip space.
#include <glm/glm.hpp>

namespace engine {

class Transform;
class Camera;

// World to eye space for OpenGL (right-handed, looking down -z). Scale of the
// camera's transform is ignored.
glm::mat4 CameraViewMatrix(const glm::vec3& position, const glm::quat& rotation);
glm::mat4 CameraViewMatrix(const Transform& t);
// Vertical field of view in degrees; aspect = width / height.
glm::mat4 CameraProjectionMatrix(float fieldOfViewDegrees, float aspect, float nearClip, float farClip);

struct CameraMatrices {
  glm::mat4 view{1}, projection{1};
  glm::vec3 position{0}, forward{0, 0, 1};
  glm::mat4 viewProjection() const { return projection * view; }
};
CameraMatrices CameraMatricesFor(const Camera& camera, float aspect);

// Pixels from the bottom-left corner; z is the distance along the camera's
// forward axis in world units (negative behind the camera).
glm::vec3 WorldToScreenPoint(const CameraMatrices& m, const glm::vec3& world, int width, int height);

}  // namespace engine
