#pragma once
// The scene's camera: a perspective projection looking along its object's
// forward (+z), with the conversions between world, viewport and screen.
// Screen points are in pixels from the bottom-left corner; their z is the
// distance in front of the camera along its forward axis.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/ray.h"
#include "engine/core/system_member.h"

namespace engine {

// A part of the screen in normalised coordinates (0..1 from the bottom left).
struct ViewportRect {
  float x = 0, y = 0, width = 1, height = 1;
};

class Camera;

// The cameras of one engine taking part, in the order they started: one of
// the engine's systems.
struct CameraList {
  std::vector<Camera*> cameras;
  static std::shared_ptr<CameraList> For(Engine& e);
};

class Camera : public SystemMember<Camera, CameraList, &CameraList::cameras> {
 public:
  static std::shared_ptr<CameraList> SystemFor(Engine& e) { return CameraList::For(e); }
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  ViewportRect rect;  // viewport on the screen
  int depth = 0;  // drawing order: lower first

  static void Describe(Schema<Camera>& s) {
    s.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("rect", &Camera::rect)
        .Field("depth", &Camera::depth);
  }

  // The screen's size in pixels (engine::Screen: the window sets it,
  // headless runs keep the portrait default).
  static void SetScreenSize(int width, int height);
  static int screenWidth();
  static int screenHeight();

  // The first enabled camera tagged "MainCamera" on an active object, or none.
  static Camera* main();
  // Every camera taking part, in the order they started.
  static std::vector<Camera*> allCameras();

  float pixelWidth() const;
  float pixelHeight() const;
  float aspect() const;

  glm::mat4 worldToCameraMatrix() const;  // right-handed view: looks down -z
  glm::mat4 projectionMatrix() const;     // OpenGL clip space

  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // From the near plane through the screen point.
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;
};

}  // namespace engine
