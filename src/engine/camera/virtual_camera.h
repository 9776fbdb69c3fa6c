#pragma once
// The virtual camera rig. Virtual cameras describe where the real camera
// could be; the brain on the real camera films through the enabled one of
// highest priority (the later started wins a tie) and blends when that
// changes. Each frame a live virtual camera runs its pipeline: Body places it
// (its own position, or its follow target plus an offset), Aim turns it (its
// own rotation, or towards its look-at target), then Noise and Finalize; after
// every stage the extensions on its object may change the state.
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/ref.h"
#include "engine/core/system_member.h"

namespace engine {

enum class CameraStage { Body, Aim, Noise, Finalize };

struct CameraState {
  Vector3 rawPosition{0, 0, 0};
  Quaternion rawOrientation{1, 0, 0, 0};
  float fieldOfView = 60;
};

class VirtualCamera;
class CameraBrain;

// The virtual cameras and brains of one engine; it steps the brains in the
// camera stage. One of the engine's systems, ended with it.
struct CameraRig {
  std::vector<VirtualCamera*> cameras;  // in order of activation
  std::vector<CameraBrain*> brains;
  unsigned long long nextActivation = 1;
  static std::shared_ptr<CameraRig> For(Engine& e);
  static CameraRig* Find(Engine* e) { return e ? e->findCtx<CameraRig>().get() : nullptr; }
};

// A stage hook of a virtual camera: a component on the virtual camera's object.
class CameraExtension : public BuiltinBehaviour {
 public:
  // Called after each stage of the pipeline of the virtual camera it is on.
  virtual void PostPipelineStageCallback(VirtualCamera& vcam, CameraStage stage, CameraState& state,
                                         float deltaTime) = 0;
};

// Pins chosen axes of the camera's position to fixed world values after one
// stage of the pipeline (the body stage unless told otherwise), so a camera
// that follows a target slides along a line or a plane and never leaves it.
class CameraPositionLock : public CameraExtension {
 public:
  bool lockX = false;
  bool lockY = true;
  bool lockZ = true;
  Vector3 position{0, 10, 10};  // the values of the locked axes
  CameraStage stage = CameraStage::Body;

  void PostPipelineStageCallback(VirtualCamera& vcam, CameraStage at, CameraState& state, float deltaTime) override;

  static void Describe(Schema<CameraPositionLock>& s) {
    s.Field("lockX", &CameraPositionLock::lockX)
        .Field("lockY", &CameraPositionLock::lockY)
        .Field("lockZ", &CameraPositionLock::lockZ)
        .Field("position", &CameraPositionLock::position)
        .Field("stage", &CameraPositionLock::stage);
  }
};

class VirtualCamera : public SystemMember<VirtualCamera, CameraRig, &CameraRig::cameras> {
 public:
  static std::shared_ptr<CameraRig> SystemFor(Engine& e) { return CameraRig::For(e); }
  int priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;
  // World offset from the follow target.
  Vector3 followOffset{0, 0, -10};
  float fieldOfView = 60;

  static void Describe(Schema<VirtualCamera>& s) {
    s.Field("priority", &VirtualCamera::priority)
        .Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("followOffset", &VirtualCamera::followOffset)
        .Field("fieldOfView", &VirtualCamera::fieldOfView);
  }

  int Priority() const { return priority; }
  void Priority(int p) { priority = p; }

  // The state of the last pipeline run.
  const CameraState& state() const { return state_; }
  // Runs the pipeline now (the brain does it every frame for live cameras).
  const CameraState& UpdateState(float deltaTime);

 protected:
  void OnActivate() override;

 private:
  friend class CameraBrain;
  CameraState state_;
  unsigned long long activation_ = 0;
};

enum class BlendStyle { Cut, EaseInOut, Linear };

class CameraBrain : public SystemMember<CameraBrain, CameraRig, &CameraRig::brains> {
 public:
  static std::shared_ptr<CameraRig> SystemFor(Engine& e) { return CameraRig::For(e); }
  BlendStyle defaultBlendStyle = BlendStyle::EaseInOut;
  float defaultBlendTime = 2;  // seconds; 0 cuts
  bool ignoreTimeScale = false;

  static void Describe(Schema<CameraBrain>& s) {
    s.Field("defaultBlendStyle", &CameraBrain::defaultBlendStyle)
        .Field("defaultBlendTime", &CameraBrain::defaultBlendTime)
        .Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
  }

  // The virtual camera filmed through (the one blended to while blending).
  VirtualCamera* activeVirtualCamera() const { return active_.get(); }
  bool isBlending() const { return blending_; }
  // Progress of the blend, 0..1 (1 when not blending).
  float blendProgress() const;
  const CameraState& currentState() const { return current_; }

  // Chooses, blends and places the camera; the rig calls it in the camera
  // stage of every frame.
  void ManualUpdate(float deltaTime);

 private:
  VirtualCamera* Choose() const;
  void Place(const CameraState& s);

  Ref<VirtualCamera> active_;
  Ref<VirtualCamera> from_;  // live source of the blend, when it still runs
  CameraState fromSnapshot_;
  CameraState current_;
  bool hasState_ = false;
  bool blending_ = false;
  float blendElapsed_ = 0, blendDuration_ = 0;
  BlendStyle blendStyle_ = BlendStyle::EaseInOut;
};

}  // namespace engine
