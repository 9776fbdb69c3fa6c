/*
 * Per-frame work of the components: two feeders copy their settings into a renderer's material,
 * the camera turns a pointer drag into movement over the ground plane, and the frame counter
 * averages over windows of real time. Camera and counter carry private state from one Update to
 * the next; the feeders keep none.
 */
#include "util/components.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"
#include "util/input_extensions.h"

namespace Template::Effects::Shaders {

void RoundMesh::Update() {
  if (!Material || !Center) return;
  engine::Material& m = Material->material;
  m.SetVector("_Center", glm::vec4(Center->localPosition(), 0));
  m.SetVector("_Direction", glm::vec4(Direction, 0));
  m.SetFloat("_Power", Power);
}

void RoundMeshV2::Update() {
  if (!Material || !Center) return;
  engine::Material& m = Material->material;
  m.SetVector("_Center", glm::vec4(Center->localPosition(), 0));
  m.SetFloat("_Power", Power);
  m.SetFloat("_Offset", Offset);
}

}  // namespace Template::Effects::Shaders

namespace Template::Scripts::Utils {

using Template::Scripts::InputHelper::InputNormalized;

void BasicCameraController::Start() { prevPos_ = InputNormalized::GetMousePos(); }

void BasicCameraController::Update() {
  // Starting again from the press point keeps pointer travel between drags from moving the camera.
  if (engine::Input::GetMouseButtonDown(0)) prevPos_ = InputNormalized::GetMousePos();
  if (!engine::Input::GetMouseButton(0)) return;
  const glm::vec2 now = InputNormalized::GetMousePos();
  const glm::vec2 d = now - prevPos_;
  engine::Transform& t = transform();
  engine::Vector3 dir = -(t.right() * d.x) - (t.up() * d.y);
  dir.y = 0;
  // Normalising makes the speed independent of the drag's length; the threshold avoids dividing by
  // a zero length while the pointer rests.
  dir = glm::length(dir) < 0.00001f ? engine::Vector3(0) : glm::normalize(dir);
  t.position(t.position() + dir * Speed * engine::Time::deltaTime());
  prevPos_ = now;
}

void FPSDisplay::Update() {
  elapsed_ += engine::Time::unscaledDeltaTime();
  ++frames_;
  if (elapsed_ < kWindow) return;
  // 30 frames in 0.5 s give 60 fps and 16.7 ms.
  fps_ = static_cast<float>(frames_) / elapsed_;
  reading_ = fmt::format("{:.1f} ms ({:.0f} fps)", 1000.0f / fps_, fps_);
  elapsed_ = 0;
  frames_ = 0;
  if (auto* text = GetComponent<engine::Text>()) text->text = reading_;
}

}  // namespace Template::Scripts::Utils

