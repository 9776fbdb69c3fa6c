/*
 * Drives the real camera from virtual ones. In the camera stage the rig calls ManualUpdate on each
 * brain taking part; the brain chooses a virtual camera, runs its pipeline through UpdateState and
 * writes the result to its own object with Place. When the choice changes, the brain either cuts
 * or mixes the old and new states over time. The rig shares the camera list and the activation
 * counter that settles equal priorities.
 */
#include "engine/camera/virtual_camera.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Gives the rotation that turns +z towards forward. A target at the camera's own position leaves
// no direction, and the result is then no rotation.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0)) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return Quaternion(1, 0, 0, 0);
  const Vector3 f = forward / len;
  Vector3 r = glm::cross(up, f);
  // With up and forward parallel the cross product is zero and cannot be normalised, so the world
  // z axis takes the place of up.
  if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(0, 0, 1), f);  // looking straight up or down
  r = glm::normalize(r);
  const Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: the camera's right, up and forward
  return glm::normalize(glm::quat_cast(m));
}

// Flat at both ends: 0.25 gives 0.15625, 0.5 stays 0.5.
float SmoothStep(float t) { return t * t * (3 - 2 * t); }

}  // namespace

std::shared_ptr<CameraRig> CameraRig::For(Engine& e) {
  return e.ctx<CameraRig>([&e] {
    auto rig = std::make_shared<CameraRig>();
    CameraRig* r = rig.get();
    Engine* engine = &e;
    // Holds plain pointers to the rig and the engine, so this stage must not run once either is
    // gone.
    e.AddStage(Stage::Camera, [r, engine] {
      const float scaled = engine->deltaTime, real = engine->unscaledDeltaTime;
      std::vector<CameraBrain*> copy = r->brains;  // hooks may switch cameras on or off
      for (CameraBrain* b : copy)
        if (b->alive() && b->participating()) b->ManualUpdate(b->ignoreTimeScale ? real : scaled);
    }, StageOrder::kCameraRig);
    return rig;
  });
}

// ---- virtual camera -------------------------------------------------------------

void VirtualCamera::OnActivate() {
  // A camera switched on again counts as the latest one.
  Leave();
  Join();
  // The counter only rises, so a later activation has the higher number and equal priorities still
  // have one winner.
  activation_ = CameraRig::For(Engine::Current())->nextActivation++;
}

// Position, rotation and field of view are set afresh on each run, so changes made by extensions
// do not pile up over frames. The returned reference is to state_, which the next run overwrites.
const CameraState& VirtualCamera::UpdateState(float deltaTime) {
  std::vector<CameraExtension*> extensions;
  for (CameraExtension* x : GetComponents<CameraExtension>())
    if (x->enabled()) extensions.push_back(x);
  auto post = [&](CameraStage stage) {
    for (CameraExtension* x : extensions) {
      // Checked again before each call because an earlier hook may have switched this extension
      // off.
      if (!x->alive() || !x->enabled()) continue;
      try {
        // An exception is logged and the remaining extensions still run.
        x->PostPipelineStageCallback(*this, stage, state_, deltaTime);
      } catch (...) {
        Log::CaughtException(x->componentType().name() + ".PostPipelineStageCallback");
      }
    }
  };
  const Transform& t = transform();
  state_.fieldOfView = fieldOfView;
  // Body.
  if (Transform* target = follow.get())
    state_.rawPosition = target->position() + followOffset;
  else
    state_.rawPosition = t.position();
  post(CameraStage::Body);
  // Aim.
  if (Transform* target = lookAt.get())
    state_.rawOrientation = LookRotation(target->position() - state_.rawPosition);
  else
    state_.rawOrientation = t.rotation();
  post(CameraStage::Aim);
  post(CameraStage::Noise);
  post(CameraStage::Finalize);
  return state_;
}

void CameraPositionLock::PostPipelineStageCallback(VirtualCamera&, CameraStage at, CameraState& state, float) {
  // The hook is called after each stage but acts in one. Locking later than Body moves the camera
  // after its aim may already be worked out.
  if (at != stage) return;
  if (lockX) state.rawPosition.x = position.x;
  if (lockY) state.rawPosition.y = position.y;
  if (lockZ) state.rawPosition.z = position.z;
}

// ---- brain ----------------------------------------------------------------------

float CameraBrain::blendProgress() const {
  // The test for a duration of 0 or less also guards the division below.
  if (!blending_ || blendDuration_ <= 0) return 1;
  return std::clamp(blendElapsed_ / blendDuration_, 0.0f, 1.0f);
}

VirtualCamera* CameraBrain::Choose() const {
  CameraRig* rig = CameraRig::Find(Engine::TryCurrent());
  if (!rig) return nullptr;
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : rig->cameras) {
    if (!v->alive() || !v->participating()) continue;
    // With priorities 10, 10 and 8 and activations 3, 5 and 7, the second camera wins: priority
    // counts first, then the later activation.
    if (!best || v->priority > best->priority ||
        (v->priority == best->priority && v->activation_ > best->activation_))
      best = v;
  }
  return best;
}

void CameraBrain::Place(const CameraState& s) {
  // Remembered as the picture the next blend starts from; until hasState_ is set there is none, so
  // the first camera is a cut.
  current_ = s;
  hasState_ = true;
  Transform& t = transform();
  t.position(s.rawPosition);
  t.rotation(s.rawOrientation);
  if (auto* cam = GetComponent<Camera>()) cam->fieldOfView = s.fieldOfView;
}

void CameraBrain::ManualUpdate(float deltaTime) {
  VirtualCamera* chosen = Choose();
  if (!chosen) {
    // With nothing to film through, the real camera stays where it is. hasState_ remains set, so
    // the next camera can blend from that last picture.
    active_.reset();
    blending_ = false;
    return;
  }
  if (chosen != active_.get()) {
    const bool cut = !hasState_ || defaultBlendStyle == BlendStyle::Cut || defaultBlendTime <= 0;
    if (cut) {
      blending_ = false;
      from_.reset();
    } else {
      // From the outgoing camera while it runs; an interrupted blend goes on
      // from where the picture is now.
      if (blending_) {
        from_.reset();
        fromSnapshot_ = current_;
      } else {
        from_ = active_;
        fromSnapshot_ = current_;
      }
      blending_ = true;
      blendElapsed_ = 0;
      blendDuration_ = defaultBlendTime;
      blendStyle_ = defaultBlendStyle;
      deltaTime = 0;  // the blend starts from the picture of the last frame
    }
    active_ = chosen;
  }
  const CameraState& target = chosen->UpdateState(deltaTime);
  if (!blending_) {
    Place(target);
    return;
  }
  blendElapsed_ += deltaTime;
  if (blendElapsed_ >= blendDuration_) {
    blending_ = false;
    from_.reset();
    Place(target);
    return;
  }
  CameraState from = fromSnapshot_;
  // While the outgoing camera still takes part it keeps moving, and its newest state is saved. If
  // it is switched off mid-blend, that saved state serves as the source and the picture does not
  // jump.
  if (VirtualCamera* live = from_.get(); live && live->participating()) {
    from = live->UpdateState(deltaTime);
    fromSnapshot_ = from;
  }
  // After 0.5 of 2 seconds t is 0.25, which EaseInOut turns into about 0.16; Linear uses it as it
  // is.
  float t = blendElapsed_ / blendDuration_;
  if (blendStyle_ == BlendStyle::EaseInOut) t = SmoothStep(t);
  CameraState s;
  s.rawPosition = from.rawPosition + (target.rawPosition - from.rawPosition) * t;
  s.rawOrientation = glm::normalize(glm::slerp(from.rawOrientation, target.rawOrientation, t));
  s.fieldOfView = from.fieldOfView + (target.fieldOfView - from.fieldOfView) * t;
  Place(s);
}

}  // namespace engine
