#pragma once
// Small components of the library: material feeders for the bending
// shaders, a gradient record, a drag-to-pan camera and two debug tools.
#include <string>

#include "engine/core/mono_behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/effects/curves.h"
#include "engine/render/mesh_renderer.h"

namespace engine {
class Engine;
class RenderSystem;
}  // namespace engine

namespace Template::Effects::Shaders {

// Feeds the bend centre, direction and power to a renderer's material every
// frame. The material is the one a MeshRenderer draws with, so the change
// shows; an empty reference (or centre) skips the frame.
class RoundMesh : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::Transform> Center;
  engine::Ref<engine::MeshRenderer> Material;
  float Power = 0;
  engine::Vector3 Direction{0, 0, 0};

  void Update() override;

  static void Describe(engine::Schema<RoundMesh>& s) {
    s.Field("Center", &RoundMesh::Center)
        .Field("Material", &RoundMesh::Material)
        .Field("Power", &RoundMesh::Power)
        .Field("Direction", &RoundMesh::Direction);
  }
};

// The same with a scalar offset instead of a direction.
class RoundMeshV2 : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::Transform> Center;
  engine::Ref<engine::MeshRenderer> Material;
  float Power = 0;
  float Offset = 0;

  void Update() override;

  static void Describe(engine::Schema<RoundMeshV2>& s) {
    s.Field("Center", &RoundMeshV2::Center)
        .Field("Material", &RoundMeshV2::Material)
        .Field("Power", &RoundMeshV2::Power)
        .Field("Offset", &RoundMeshV2::Offset);
  }
};

}  // namespace Template::Effects::Shaders

namespace GradientSkybox {

// A configuration record holding one colour gradient (empty: white).
struct GradientObject {
  engine::Gradient gradient;
};

}  // namespace GradientSkybox

namespace Template::Scripts::Utils {

// Pans its object over the ground plane against the pointer's drag.
class BasicCameraController : public engine::MonoBehaviour {
 public:
  float Speed = 1;

  void Start() override;
  void Update() override;

  static void Describe(engine::Schema<BasicCameraController>& s) { s.Field("Speed", &BasicCameraController::Speed); }

 private:
  glm::vec2 prevPos_{0, 0};  // normalised pointer position
};

// Frames per second over half-second windows of real time; the reading goes
// to a Text on the same object when there is one.
class FPSDisplay : public engine::MonoBehaviour {
 public:
  static constexpr float kWindow = 0.5f;

  void Update() override;
  float fps() const { return fps_; }
  const std::string& reading() const { return reading_; }

 private:
  float elapsed_ = 0;
  int frames_ = 0;
  float fps_ = 0;
  std::string reading_;
};

}  // namespace Template::Scripts::Utils

namespace Project::Utils {

// Writes the frame to a PNG through the engine's render system. The app (or
// a test) tells which render system draws an engine's frames and takes it
// back before that system goes away.
class CaptureScreenShot : public engine::MonoBehaviour {
 public:
  std::string fileName = "Screenshot.png";

  static void SetRenderSystem(engine::Engine& engine, engine::RenderSystem* system);

  // Asks for the frame being run to be written to path; false (and a log
  // line) when no render system draws this engine's frames.
  bool Capture(const std::string& path);
  bool Capture() { return Capture(fileName); }

  static void Describe(engine::Schema<CaptureScreenShot>& s) {
    s.Field("fileName", &CaptureScreenShot::fileName).Method("Capture", &CaptureScreenShot::CaptureDefault);
  }

 private:
  void CaptureDefault() { Capture(fileName); }
};

}  // namespace Project::Utils
