#pragma once
// Markers of the level's screens; they carry no behaviour of their own.
#include "engine/core/mono_behaviour.h"

class FinishView : public engine::MonoBehaviour {
 public:
  static void Describe(engine::Schema<FinishView>&) {}
};

class LooseHUD : public engine::MonoBehaviour {
 public:
  static void Describe(engine::Schema<LooseHUD>&) {}
};

class GameplayHUD : public engine::MonoBehaviour {
 public:
  static void Describe(engine::Schema<GameplayHUD>&) {}
};
