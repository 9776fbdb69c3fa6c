#pragma once
// An optional frame-rate cap, set before the scene's first frame.
#include "engine/core/mono_behaviour.h"

class LockFPS : public engine::MonoBehaviour {
 public:
  bool lockFPS = false;
  int fps = 60;

  void Start() override;

  static void Describe(engine::Schema<LockFPS>& s);
};
