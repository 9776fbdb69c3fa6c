#pragma once
// Script components. The engine calls the hooks at fixed moments of the frame;
// a per-frame hook is visited only for classes that override it. Hooks are
// public so the override can be seen at compile time.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {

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
