#pragma once
// Base of injected components. Created by the engine, each asks the scene's
// root to fill its marked fields, subscribe its handlers and start it:
// OnSyncStart, OnSyncAfterStart, then the routine OnSyncLastCallRoutine.
#include "engine/core/mono_behaviour.h"
#include "framework/injection/schema.h"

namespace Template::Scripts::DI {

class InjectedMono : public engine::MonoBehaviour {
 public:
  // The creation and destruction hooks belong to injection.
  void Awake() final;
  void OnDestroy() final;

  virtual void OnSyncStart() {}
  virtual void OnSyncAfterStart() {}
  // The default waits one frame and ends.
  virtual engine::Routine OnSyncLastCallRoutine();

  // OnSyncAfterStart, then the last-call routine if the object is active.
  void OnSyncStartInternal();
};

// Offered to `In` fields of every injected component of the scene, wherever it sits.
class SingleMono : public InjectedMono {};

// Services on the root's own object that initialise with it.
class IInitSystem : public Interface {
 public:
  virtual void OnInit() = 0;
};

}  // namespace Template::Scripts::DI
