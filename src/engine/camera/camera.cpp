/*
 * Converts points and rays between world, viewport and screen for a perspective camera, and looks
 * up the current engine's cameras. The conversions pass through the camera's local space, where +z
 * is forward, and scale x and y by the tangent of half the field of view and the aspect. The
 * screen versions are built on the viewport ones. Depth travels along in z, so a point survives
 * the trip there and back only if its z is kept.
 */
#include "engine/camera/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"

namespace engine {
namespace {
// The clamp keeps the tangent above zero and finite, as callers divide by it: 90 degrees gives 1,
// while 180 would have no usable value.
float TanHalf(float fovDegrees) { return std::tan(glm::radians(std::clamp(fovDegrees, 1e-3f, 179.0f)) * 0.5f); }
}  // namespace

void Camera::SetScreenSize(int width, int height) { Screen::SetSize(std::max(1, width), std::max(1, height)); }
int Camera::screenWidth() { return Screen::width(); }
int Camera::screenHeight() { return Screen::height(); }

std::shared_ptr<CameraList> CameraList::For(Engine& e) {
  return e.ctx<CameraList>([] { return std::make_shared<CameraList>(); });
}

namespace {
// Null both when there is no current engine and when that engine has no camera list.
const std::vector<Camera*>* CurrentCameras() {
  Engine* e = Engine::TryCurrent();
  auto list = e ? e->findCtx<CameraList>() : nullptr;
  return list ? &list->cameras : nullptr;
}
}  // namespace

Camera* Camera::main() {
  if (const auto* cameras = CurrentCameras())
    for (Camera* cam : *cameras)
      if (cam->gameObject().CompareTag("MainCamera")) return cam;
  return nullptr;
}

// Returns a copy of the list, so a caller can loop over it while cameras start or stop; the
// pointers own nothing.
std::vector<Camera*> Camera::allCameras() {
  const auto* cameras = CurrentCameras();
  return cameras ? *cameras : std::vector<Camera*>{};
}

// The lower bound keeps aspect() from dividing by zero when the rect is empty.
float Camera::pixelWidth() const { return std::max(1e-3f, rect.width * static_cast<float>(Screen::width())); }
float Camera::pixelHeight() const { return std::max(1e-3f, rect.height * static_cast<float>(Screen::height())); }
float Camera::aspect() const { return pixelWidth() / pixelHeight(); }

glm::mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // Camera space of the projection looks down -z, the object's forward is +z.
  glm::mat4 rot = glm::mat4_cast(glm::inverse(t.rotation()));
  glm::mat4 view = rot * glm::translate(glm::mat4(1), -t.position());
  // Flips z last: a point 5 units in front of the camera is at +5 after the view step and ends at
  // -5.
  return glm::scale(glm::mat4(1), Vector3(1, 1, -1)) * view;
}

glm::mat4 Camera::projectionMatrix() const {
  return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Transform& t = transform();
  const Vector3 local = glm::inverse(t.rotation()) * (world - t.position());
  const float th = TanHalf(fieldOfView);
  // Points on the camera plane have no projection; keep them finite.
  const float z = std::abs(local.z) < 1e-6f ? (local.z < 0 ? -1e-6f : 1e-6f) : local.z;
  // With a 90 degree view and aspect 1, local (2, 0, 4) gives nx = 2 / 4 = 0.5, which is 0.75
  // across the viewport.
  const float nx = local.x / (z * th * aspect());
  const float ny = local.y / (z * th);
  // Returns the real depth, not the one adjusted for the division; a negative z means the point is
  // behind the camera.
  return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, local.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  const Transform& t = transform();
  const float th = TanHalf(fieldOfView);
  const float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
  // A depth of 0 gives the camera's own position, whatever x and y are.
  const Vector3 local(nx * v.z * th * aspect(), ny * v.z * th, v.z);
  return t.position() + t.rotation() * local;
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  // With rect.x and rect.width both 0.5 on a screen 800 wide, viewport x 0.5 lands at (0.5 + 0.25)
  // * 800 = 600.
  return {(rect.x + v.x * rect.width) * static_cast<float>(Screen::width()),
          (rect.y + v.y * rect.height) * static_cast<float>(Screen::height()), v.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  return {(s.x / static_cast<float>(Screen::width()) - rect.x) / std::max(rect.width, 1e-6f),
          (s.y / static_cast<float>(Screen::height()) - rect.y) / std::max(rect.height, 1e-6f), s.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& v) const {
  const Transform& t = transform();
  const float th = TanHalf(fieldOfView);
  const Vector3 dirLocal((v.x * 2 - 1) * th * aspect(), (v.y * 2 - 1) * th, 1);
  const Vector3 dir = glm::normalize(t.rotation() * dirLocal);
  Ray r;
  // Uses the unnormalised direction, whose local z is 1, so the origin lies exactly on the near
  // plane. The unit vector would fall short of it away from the centre.
  r.origin = t.position() + t.rotation() * (dirLocal * nearClipPlane);
  r.direction = dir;
  return r;
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine
