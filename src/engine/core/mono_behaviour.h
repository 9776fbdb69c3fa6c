#pragma once
// Script components. The engine calls the hooks at fixed moments of the frame;
// a per-frame hook is visited only for classes that override it. Hooks are
// public so the override can be seen at compile time.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {

class Collider;  // the physics layer's; triggers report the other collider

class MonoBehaviour : public Behaviour {
 public:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Trigger contacts, delivered by the physics layer after each physics step
  // to the scripts that override them.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}

  // Runs the routine at once up to its first wait. Logs an error and returns
  // an empty handle when the object is inactive.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(const Coroutine& routine);
  void StopAllCoroutines();

 private:
  friend class Engine;
  bool awakened_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;
  int hookSlot_[3] = {-1, -1, -1};
  std::vector<std::weak_ptr<RoutineState>> routines_;
};

}  // namespace engine

namespace engine {

// Base of the engine's own enableable components (bodies, colliders,
// animators, cameras, sources...). Their systems learn through these calls when
// a component starts or stops taking part (enabled on an object active in the
// hierarchy of a running scene) and when it goes. They are not scripts.
class BuiltinBehaviour : public Behaviour {
 public:
  bool participating() const { return participating_; }

 protected:
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void OnRemove() {}

 private:
  friend class Engine;
  bool participating_ = false;
};

}  // namespace engine
